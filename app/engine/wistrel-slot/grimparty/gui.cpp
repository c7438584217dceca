/*
 * Makes the pictures, number columns, symbol sprites, banners and buttons of the slot screen and
 * hands them back to the caller. Plain pictures pass through image(), which resolves the path in
 * the title's folder and sets the position; buttons join faces and labels, in the order default,
 * pressed, disabled, through button::new_ and are then positioned. Symbol sprites take their
 * frames from graphics::find() or fall back to a still picture. The height factor is fixed at
 * construction, while the screen sizes are read on each call.
 */
#include "engine/wistrel-slot/grimparty/gui.hpp"

#include <algorithm>

#include "engine/wistrel-slot/grimparty/graphics/sheets.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::grimparty::gui {

namespace {

namespace button = lib::button;
namespace text = lib::text;

constexpr platform::Color kLabel{1, 1, 1, 1};
// Both effect colours are the same opaque black, so the letters get a dark rim on both sides
// instead of a light and a dark one.
constexpr text::ColorEffects kEmboss{{0, 0, 0, 1}, {0, 0, 0, 1}};

text::Spec one_line(const char* label, float size, float y = 0,
                    std::optional<float> rotate = std::nullopt) {
  text::Spec s = text::single(label, 0, y, kDisplayFont, size, kLabel, rotate);
  s.color_effects = kEmboss;
  return s;
}

// The lists run in parallel: entry 0 of label, x, y and font_size is the top line and entry 1 the
// bottom one, so a change to one list must keep all four the same length.
text::Spec two_lines(const char* top, float top_size, const char* bottom, float bottom_size) {
  text::Spec s;
  s.label = {top, bottom};
  s.x = {0, 0};
  s.y = {-3, 20};
  s.font_size = {top_size, bottom_size};
  s.font = kDisplayFont;
  s.font_color = kLabel;
  s.color_effects = kEmboss;
  return s;
}

// The pressed look of a label: each line a point smaller.
text::Spec smaller(text::Spec s) {
  // Only the sizes change, so a pressed label keeps its lines' positions unless the caller moves
  // them, as bet_max_button() does.
  for (float& size : s.font_size) size -= 1;
  return s;
}

// The array order is what gives a picture its state: default, pressed, disabled. A stem therefore
// needs all three files beside each other.
std::array<std::optional<button::Background>, 3> faces(const std::string& stem, float w, float h) {
  return {button::Background{stem + "-default.png", w, h},
          button::Background{stem + "-pressed.png", w, h},
          button::Background{stem + "-disabled.png", w, h}};
}

// Moves the button's view and returns the same pointer, so a factory can build and position in one
// expression. The button must not be null.
ButtonPtr placed(ButtonPtr b, float x, float y) {
  b->view->x = x;
  b->view->y = y;
  return b;
}

}  // namespace

// Config is kept by reference and must outlive the Gui. The factor is 1 on a screen 640 high and
// 1.2 on one 768 high; a later change of screen_h does not reach k_.
Gui::Gui(const wl::Config& config) : config_(config), k_(parameter().screen_h / 640.f) {}

platform::ImagePtr Gui::image(const std::string& relative, float x, float y, float w,
                              float h) const {
  // Paths here are relative, without a leading slash, and go through title_file(); button faces
  // start with a slash and are passed to button::new_ together with game_path.
  auto img = platform::display::new_image(nullptr, config_.title_file(relative), w, h);
  img->x = x;
  img->y = y;
  return img;
}

// [SECTION] slot ----------------------------------------------------------------------------

platform::ImagePtr Gui::slot_background_image(float x, float y) {
  const Parameter& p = parameter();
  return image("image/ui/background.png", x, y, p.screen_w, p.screen_h);
}

platform::ImagePtr Gui::slot_background_freespin_image(float x, float y) {
  const Parameter& p = parameter();
  return image("image/ui/background-freespin.png", x, y, p.screen_w, p.screen_h);
}

// Returns the path of the mask, not an image, so loading it is up to the caller.
std::string Gui::slot_reel_mask() {
  return config_.title_file("image/ui/background-mask.png");
}

// A wider screen pushes the column outwards and a taller one lifts it: with game_r 480 and k 1 it
// stands at about (-14.2, -28), and with k 1.2 at y -32.
platform::Point Gui::left_numbers_at(float game_r, float k) {
  return {-game_r / 1.3f + 355, -28 - 20 * (k - 1)};
}

// Nearly mirrors the left column in x, about 15.2 for game_r 480, but it rises three times as fast
// with k: y goes from -61 at k 1 to -73 at k 1.2.
platform::Point Gui::right_numbers_at(float game_r, float k) {
  return {game_r / 1.3f - 354, -61 - 60 * (k - 1)};
}

namespace {

platform::GroupPtr numbers(const wl::Config& c, const char* file, platform::Point at, float k) {
  auto group = platform::display::new_group(nullptr);
  group->insert(platform::display::new_image(nullptr, c.title_file(file)));
  group->x_scale = 0.8f;
  // Only the height follows the screen: at k 1.2 the column is scaled 0.8 across and 0.96 down, in
  // step with the y offset computed from the same k.
  group->y_scale = 0.8f * k;
  group->x = at.x;
  group->y = at.y;
  return group;
}

}  // namespace

platform::GroupPtr Gui::reelline_left_numbers() {
  return numbers(config_, "assets/slot/reellinetext-left.png",
                 left_numbers_at(parameter().game_r, k_), k_);
}

platform::GroupPtr Gui::reelline_right_numbers() {
  return numbers(config_, "assets/slot/reellinetext-right.png",
                 right_numbers_at(parameter().game_r, k_), k_);
}

platform::ObjectPtr Gui::symbol_image(int index, const std::string& file, float x, float y) {
  // An index without an art entry still gets a picture, at 128 by 128.
  const wl::TitleSymbol* art = config_.art(index);
  return image("image/symbols/" + file, x, y, art ? art->width : 128, art ? art->height : 128);
}

platform::ObjectPtr Gui::symbol_image_blur(int index, const std::string& file, float x, float y) {
  // Takes the same art size as symbol_image(), so the blurred and the sharp picture of a symbol
  // cover the same area when swapped.
  const wl::TitleSymbol* art = config_.art(index);
  return image("image/symbols/blur/" + file, x, y, art ? art->width : 128, art ? art->height : 128);
}

platform::SpriteSequence Gui::symbol_sequence(const wl::Config& config,
                                              const wl::TitleSymbol& art) {
  platform::SpriteSequence loop;
  loop.name = "loop";
  loop.start = 1;
  // The count comes from the art entry, not from the sheet table, so the two must agree. An entry
  // with no frames still gets a sequence of one.
  loop.count = std::max(1, art.frame_count);
  // Short loops of up to 14 frames take a fixed 600 for a pass; from 15 frames on the configured
  // speed applies.
  loop.time = art.frame_count < 15 ? 600 : config.SYMBOL_ANIMATE_SPEED;
  loop.loop_count = art.loop.value_or(0);
  return loop;
}

platform::SpritePtr Gui::symbol_sprite(int index, const std::string& file, float x, float y,
                                       int /*stage*/) {
  const wl::TitleSymbol* art = config_.art(index);
  // The default entry stands in when the index has no art. It is a named local because a is a
  // reference that must stay valid until the sprite is made.
  const wl::TitleSymbol fallback;
  const wl::TitleSymbol& a = art ? *art : fallback;
  const std::string sheet_name = a.sheet_options.empty() ? "" : a.sheet_options.front();
  platform::SheetPtr sheet;
  platform::SpriteSequence sequence = symbol_sequence(config_, a);
  float scale = 0.8f;
  // The same file name is looked up in two folders: image/sprites for an animated sheet,
  // image/symbols for the still.
  if (const graphics::Sheet* frames = graphics::find(sheet_name)) {
    sheet = graphics::image_sheet(*frames, config_.title_file("image/sprites/" + file));
  } else {
    // No frame data: the still picture stands, at its own size.
    sheet = platform::ImageSheet::grid(config_.title_file("image/symbols/" + file), a.width,
                                       a.height, 1);
    // The still's grid has a single frame, so a longer count from the art entry would run past it.
    sequence.count = 1;
    scale = 1;
  }
  auto sprite = platform::display::new_sprite(nullptr, sheet, {sequence});
  sprite->x_scale = scale;
  sprite->y_scale = scale;
  sprite->x = x;
  sprite->y = y;
  return sprite;
}

// [SECTION] banners -------------------------------------------------------------------------

platform::ObjectPtr Gui::banner_background(float x, float y) {
  // The picture stands 45 above the y asked for; big_win_banner_background() uses the same lift,
  // so the two line up.
  return image("image/ui/background-banner.png", x, y - 45, 767, 501);
}

platform::ObjectPtr Gui::big_win_banner_background(float x, float y) {
  auto img = image("image/ui/background-banner-big_win.png", x, y - 45, 947, 550);
  // Brings 947 by 550 down to about 616 by 358, smaller than the ordinary banner despite the
  // larger source picture.
  img->x_scale = img->y_scale = 0.65f;
  return img;
}

platform::GroupPtr Gui::banner_info(const std::string& kind, const wl::BannerInfo& info) {
  auto group = platform::display::new_group(nullptr);
  struct Line {
    std::string text;
    float y, size;
  };
  // A missing count becomes an empty text; its line is still inserted, and the others keep their
  // places.
  const auto value = [](const std::optional<std::int64_t>& v) {
    return v ? std::to_string(*v) : std::string();
  };
  constexpr const char* kTimesThree = "ALL WINNNINGS ARE MULTIPLIED BY 3!";
  std::vector<Line> lines;
  if (kind == "freespin_begin") {
    lines = {{"YOU WON FREE SPINS!", -30, 25},
             {value(info.freespin_count), 10, 25},
             {kTimesThree, 50, 25}};
  } else if (kind == "freespin_more") {
    lines = {{"YOU WON ADDITIONAL FREE SPINS!", -30, 25},
             {value(info.freespin_count), 10, 25},
             {kTimesThree, 50, 25}};
  } else if (kind == "freespin_end") {
    lines = {
        {"CONGRATULATIONS!", -30, 25}, {"YOU HAVE WON", 10, 25}, {value(info.coin_count), 50, 25}};
  } else if (kind == "bigwin") {
    lines = {{"BIG WIN!", 0, 40},
             {"CONGRATULATIONS!", 40, 25},
             {"YOU HAVE WON", 60, 25},
             {value(info.coin_count), 90, 40}};
  } else {
    // An unknown kind yields an empty group, never null, and leaves it without the position set
    // below.
    return group;
  }
  for (const Line& l : lines)
    group->insert(text::create(l.text, 0, l.y, kDisplayFont, l.size, kLabel, kEmboss));
  // The lines' y values are relative to this point: a line at -30 lands at 190 in the parent's
  // coordinates.
  group->x = 480;
  group->y = 220;
  return group;
}

wl::SkinButton Gui::banner_button(const char* stem, float w, float h, const char* label, float size,
                                  float pressed_size, float scale, wl::Release release) {
  const text::Spec spec = one_line(label, size);
  const text::Spec pressed = one_line(label, pressed_size);
  // The disabled label reuses the default one, so only the face tells the two states apart.
  auto b = button::new_(config_.game_path, faces(std::string("/assets/slot/") + stem, w, h),
                        {spec, pressed, spec},
                        [release = std::move(release)](const platform::TouchEvent&) {
                          // The skin's release takes no touch event, so the event is dropped here;
                          // with an empty release the tap does nothing.
                          if (release) release();
                        });
  b->view->x = 480;
  b->view->y = 355;
  b->view->x_scale = b->view->y_scale = scale;
  // The caller receives just the view and a switch. The switch captures its own copy of the button
  // pointer, because enabling works on the button and not on its view.
  return {b->view, [b](bool flag) { button::enable(*b, flag); }};
}

wl::SkinButton Gui::start_button(wl::Release release) {
  return banner_button("banner_button2", 164, 82, "START", 23, 22, 1, std::move(release));
}
wl::SkinButton Gui::continue_button(wl::Release release) {
  return banner_button("banner_button2", 164, 82, "CONTINUE", 23, 22, 1, std::move(release));
}
wl::SkinButton Gui::collect_button(wl::Release release) {
  // Drawn from a 227 by 71 face at scale 0.8, which makes it about 182 by 57; START and CONTINUE
  // stay at full size.
  return banner_button("banner_button1", 227, 71, "COLLECT", 30, 28, 0.8f, std::move(release));
}

// [SECTION] console -------------------------------------------------------------------------

platform::ImagePtr Gui::bet_line_background(float x, float y) {
  return image("assets/console/bet_line-background.png", x, y, 129, 72);
}

platform::ImagePtr Gui::payline_background(float x, float y) {
  return image("assets/console/payline-background.png", x, y, 133, 69);
}

ButtonPtr Gui::bet_button(float x, float y, Handler release) {
  // The empty braces mean no label in any state; payline_button() does the same.
  return placed(button::new_(config_.game_path, faces("/assets/console/bet-button", 70, 71), {},
                             std::move(release)),
                x, y);
}

ButtonPtr Gui::payline_button(float x, float y, Handler release) {
  return placed(button::new_(config_.game_path, faces("/assets/console/payline-button", 70, 71), {},
                             std::move(release)),
                x, y);
}

ButtonPtr Gui::bet_max_button(float x, float y, Handler release) {
  const text::Spec idle = two_lines("MAX", 24, "BET", 15);
  text::Spec pressed = smaller(idle);
  // The shorter bottom line also moves 3 to the left while pressed; the top line stays at x 0.
  pressed.x = {0, -3};
  // Here the faces are the empty part: the button consists of its label alone.
  return placed(button::new_(config_.game_path, {}, {idle, pressed, idle}, std::move(release)), x,
                y);
}

namespace {

// SPIN and AUTO: one picture on every layer; only the label shrinks when pressed.
ButtonPtr spin_like(const wl::Config& c, const text::Spec& label, Handler release,
                    Handler press = {}) {
  // One face serves all three layers, so a pressed SPIN shows only in its label, going from 30 and
  // 15 to 29 and 14.
  const button::Background face{"/assets/console/play-button-default.png", 165.2f, 88.6f, 1, 6.5f};
  return button::new_(c.game_path, {face, face, face}, {label, smaller(label), label},
                      std::move(release), std::move(press));
}

}  // namespace

ButtonPtr Gui::play_button(float x, float y, Handler release, Handler press) {
  // SPIN is the one console button that also passes a press handler, called apart from release;
  // AUTO leaves it at the empty default.
  return placed(spin_like(config_, two_lines("SPIN", 30, "HOLD FOR AUTO", 15), std::move(release),
                          std::move(press)),
                x, y);
}

ButtonPtr Gui::auto_button(float x, float y, Handler release) {
  return placed(spin_like(config_, two_lines("AUTO", 30, "PRESS TO STOP", 15), std::move(release)),
                x, y);
}

ButtonPtr Gui::gamble_button(float x, float y, Handler release) {
  auto b = button::new_(
      config_.game_path,
      {button::Background{"/assets/console/gamble-button-default.png", 186, 82},
       button::Background{"/assets/console/gamble-button-pressed.png", 186, 82}, std::nullopt},
      {one_line("GAMBLE", 25, -3, -8.f), one_line("GAMBLE", 24, -3, -8.f), std::nullopt},
      std::move(release));
  // The 186 by 82 face shows at about 149 by 66. Scaling the view shrinks the label with it, so
  // its sizes 25 and 24 are given before scaling.
  b->view->x_scale = b->view->y_scale = 0.8f;
  return placed(std::move(b), x, y);
}

}  // namespace app::engine::wistrel_slot::grimparty::gui
