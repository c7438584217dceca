/*
 * Makes the display objects of one slot title: reel-screen backgrounds, line-number strips, still,
 * blurred and animated symbols, win banners, and the buttons of the console and the banners. Image
 * files come from the title's own folder, and symbol sizes from its art records, with fallbacks
 * when an index has none. Objects are created with no parent group given, so the caller inserts
 * them where they belong. Buttons also come back inert: the caller has to enable them before they
 * show a single face and take touches.
 */
#include "engine/wistrel-slot/meadowslots/gui.hpp"

#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/graphics/sheets.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::meadowslots::gui {

namespace {

namespace button = lib::button;
namespace text = wl::text;

constexpr platform::Color kLabel{1, 1, 1, 1};

// Label, x, y and font_size are matched by index: entry 0 is the top line at y -3, entry 1 the
// bottom line at y 20. A further line means extending all four together.
text::Spec two_lines(const char* top, float top_size, const char* bottom, float bottom_size) {
  text::Spec s;
  s.label = {top, bottom};
  s.x = {0, 0};
  s.y = {-3, 20};
  s.font_size = {top_size, bottom_size};
  s.font = kFont;
  s.font_color = kLabel;
  return s;
}

// Works on its own copy, so the caller's spec keeps its sizes for the idle and disabled faces.
// SPIN at 30 over HOLD FOR AUTO at 15 becomes 29 over 14 while pressed.
text::Spec smaller(text::Spec s) {
  for (float& size : s.font_size) size -= 1;
  return s;
}

// The order default, pressed, disabled has to match the Layer values, since button::new_ pairs
// faces with layers by index.
std::array<std::optional<button::Background>, 3> faces(const std::string& stem, float w, float h) {
  return {button::Background{"/assets/console/" + stem + "-default.png", w, h},
          button::Background{"/assets/console/" + stem + "-pressed.png", w, h},
          button::Background{"/assets/console/" + stem + "-disabled.png", w, h}};
}

// A button of the console at (x, y), labelled when given a spec.
ButtonPtr console_button(const wl::Config& c, const std::string& stem, float w, float h, float x,
                         float y, const std::optional<text::Spec>& label, Handler release,
                         Handler press = {}) {
  // Without a label all three entries stay empty and the faces show their images alone, as for the
  // bet and payline buttons.
  std::array<std::optional<text::Spec>, 3> labels;
  if (label) labels = {*label, smaller(*label), *label};
  auto b =
      button::new_(c.game_path, faces(stem, w, h), labels, std::move(release), std::move(press));
  b->view->x = x;
  b->view->y = y;
  return b;
}

}  // namespace

// k_ is the screen height relative to 640: 1 at 640, 1.2 at 768. It is read once here, so a later
// change of the parameters does not reach it.
Gui::Gui(const wl::Config& config) : config_(config), k_(parameter().screen_h / 640.f) {}

platform::ImagePtr Gui::image(const std::string& relative, float x, float y, float w,
                              float h) const {
  auto img = platform::display::new_image(nullptr, config_.title_file(relative), w, h);
  img->x = x;
  img->y = y;
  return img;
}

// [SECTION] slot ----------------------------------------------------------------------------

platform::ImagePtr Gui::slot_background_image(float x, float y) {
  const Parameter& p = parameter();
  return image("image/ui/background.jpg", x, y, p.screen_w, p.screen_h);
}

platform::ImagePtr Gui::slot_background_freespin_image(float x, float y) {
  const Parameter& p = parameter();
  return image("image/ui/background-freespin.jpg", x, y, p.screen_w, p.screen_h);
}

std::string Gui::slot_reel_mask() {
  return config_.title_file("image/ui/background-mask.png");
}

namespace {

// Puts two images of 70 by 520 in one group so that they scale and move as one. Only the height
// follows k: the strip is 56 wide either way, but 416 high at k 1 and 499.2 at k 1.2.
platform::GroupPtr numbers(const wl::Config& c, const char* column, const char* digits, float x,
                           float y, float k) {
  auto group = platform::display::new_group(nullptr);
  for (const char* file : {column, digits}) {
    auto img = platform::display::new_image(nullptr, c.title_file(file), 70, 520);
    group->insert(img);
  }
  group->x_scale = 0.8f;
  group->y_scale = 0.8f * k;
  group->x = x;
  group->y = y;
  return group;
}

}  // namespace

// With game_r 960 the x is about -738.5 + 358 = -380.5.
platform::GroupPtr Gui::reelline_left_numbers() {
  return numbers(config_, "assets/slot/reelline-left.png", "assets/slot/reellinetext-left.png",
                 -parameter().game_r / 1.3f + 358, -55, k_);
}

// Mirrors the left strip in x. Its y also depends on k_: -39 at k_ 1 and -51 at k_ 1.2, while the
// left strip stays at -55.
platform::GroupPtr Gui::reelline_right_numbers() {
  return numbers(config_, "assets/slot/reelline-right.png", "assets/slot/reellinetext-right.png",
                 parameter().game_r / 1.3f - 358, -39 - (60 * k_ - 60), k_);
}

// The index only selects the art record that gives the size; the file name selects the picture. An
// index without a record still yields an image, at 133 by 100.
platform::ObjectPtr Gui::symbol_image(int index, const std::string& file, float x, float y) {
  const wl::TitleSymbol* art = config_.art(index);
  return image("image/symbols/" + file, x, y, art ? art->width : 133, art ? art->height : 100);
}

// Uses the same size rule as symbol_image, so swapping the still picture for the blurred one keeps
// the symbol's box.
platform::ObjectPtr Gui::symbol_image_blur(int index, const std::string& file, float x, float y) {
  const wl::TitleSymbol* art = config_.art(index);
  return image("image/symbols/blur/" + file, x, y, art ? art->width : 133, art ? art->height : 100);
}

platform::SpriteSequence Gui::symbol_sequence(const wl::Config& config,
                                              const wl::TitleSymbol& art) {
  platform::SpriteSequence loop;
  loop.name = "loop";
  loop.start = 1;
  // A record with frame_count 0 still gets one frame, so the sequence is never empty.
  loop.count = std::max(1, art.frame_count);
  // Fewer than 15 frames run for a fixed 600; from 15 on the config's value applies.
  loop.time = art.frame_count < 15 ? 600 : config.SYMBOL_ANIMATE_SPEED;
  loop.loop_count = art.loop.value_or(0);
  return loop;
}

// Prefers a named sheet from the frame table and otherwise cuts the image into an even grid of the
// record's width and height. The sequence takes its frame count from the art record in both cases,
// so a named sheet needs at least that many frames.
platform::SpritePtr Gui::symbol_sprite(int index, const std::string& file, float x, float y,
                                       int stage) {
  const wl::TitleSymbol* art = config_.art(index);
  // Stands in for a missing record; it has to outlive `a`, which may refer to it.
  const wl::TitleSymbol fallback;
  const wl::TitleSymbol& a = art ? *art : fallback;
  // Sequential symbols have a sheet per stage: stages 1 to 4 give entries 0 to 3, and stage 7 is
  // clamped to entry 3. Clamping comes before the cast, so stage 0 gives entry 0 and does not wrap
  // to a huge unsigned number. Other symbols use entry 0.
  const std::size_t pick =
      a.sequential() ? static_cast<std::size_t>(std::clamp(stage, 1, 4) - 1) : 0;
  const std::string sheet_name = pick < a.sheet_options.size() ? a.sheet_options[pick] : "";
  const std::string path = config_.title_file("image/sprites/" + file);
  platform::SheetPtr sheet;
  if (const graphics::Sheet* frames = graphics::find(sheet_name))
    sheet = graphics::image_sheet(*frames, path);
  else
    sheet = platform::ImageSheet::grid(path, a.width, a.height, std::max(1, a.frame_count));
  auto sprite = platform::display::new_sprite(nullptr, sheet, {symbol_sequence(config_, a)});
  sprite->x_scale = 0.8f;
  sprite->y_scale = 0.8f;
  sprite->x = x;
  sprite->y = y;
  return sprite;
}

// [SECTION] banners -------------------------------------------------------------------------

platform::ObjectPtr Gui::banner_background(float x, float y) {
  // The 45 is taken off in the parent's coordinates and is not scaled; the image itself shows at
  // 448 by 272.
  auto img = image("image/ui/background-banner.png", x, y - 45, 560, 340);
  img->x_scale = img->y_scale = 0.8f;
  return img;
}

platform::ObjectPtr Gui::big_win_banner_background(float x, float y) {
  auto img = image("image/ui/background-banner-big_win.png", x, y - 45, 947, 550);
  img->x_scale = img->y_scale = 0.65f;
  return img;
}

// The kind chooses both the lines and the group's position, and the lines are placed relative to
// the group: the count of a freespin_begin banner lies at y 240 + 50 = 290. An unknown kind gives
// an empty group at (0, 0), not an error.
platform::GroupPtr Gui::banner_info(const std::string& kind, const wl::BannerInfo& info) {
  auto group = platform::display::new_group(nullptr);
  struct Line {
    std::string text;
    float y, size;
  };
  // An absent count becomes an empty text, so its line stays in the list but shows no number.
  const auto value = [](const std::optional<std::int64_t>& v) {
    return v ? std::to_string(*v) : std::string();
  };
  std::vector<Line> lines;
  platform::Point at{0, 0};
  if (kind == "freespin_begin" || kind == "freespin_more") {
    lines = {{kind == "freespin_begin" ? "YOU WON" : "YOU WON ADDITIONAL", -30, 25},
             {"FREE SPINS!", 10, 25},
             {value(info.freespin_count), 50, 25}};
    at = {480, 240};
  } else if (kind == "freespin_end") {
    lines = {
        {"CONGRATULATIONS!", -30, 25}, {"YOU HAVE WON", 10, 25}, {value(info.coin_count), 50, 25}};
    at = {480, 240};
  } else if (kind == "bigwin") {
    lines = {{"BIG WIN!", 0, 40},
             {"CONGRATULATIONS!", 40, 25},
             {"YOU HAVE WON", 65, 25},
             {value(info.coin_count), 110, 40}};
    at = {480, 200};
  }
  for (const Line& l : lines)
    group->insert(text::create(l.text, 0, l.y, kFont, l.size, kLabel, {}));
  group->x = at.x;
  group->y = at.y;
  return group;
}

wl::SkinButton Gui::banner_button(const char* label, float y, wl::Release release) {
  std::array<std::optional<button::Background>, 3> faces;
  const char* states[3] = {"default", "pressed", "disabled"};
  for (std::size_t i = 0; i < 3; ++i)
    faces[i] = button::Background{std::string("/assets/slot/banner_button-") + states[i] + ".png",
                                  112, 68};
  const text::Spec spec = text::single(label, 0, 0, kFont, 13, kLabel);
  auto b = button::new_(config_.game_path, faces, {spec, smaller(spec), spec},
                        [release = std::move(release)](const platform::TouchEvent&) {
                          if (release) release();
                        });
  b->view->x = 480;
  b->view->y = y;
  // The returned function holds the button's lasting reference, as the touch listener has only a
  // weak one. Dropping it would leave a picture that no longer reacts, so keep it as long as the
  // view is in use.
  return {b->view, [b](bool flag) { button::enable(*b, flag); }};
}

wl::SkinButton Gui::start_button(wl::Release release) {
  return banner_button("START", 340, std::move(release));
}
wl::SkinButton Gui::continue_button(wl::Release release) {
  return banner_button("CONTINUE", 340, std::move(release));
}
wl::SkinButton Gui::collect_button(wl::Release release) {
  return banner_button("COLLECT", 365, std::move(release));
}

// [SECTION] console -------------------------------------------------------------------------

platform::ImagePtr Gui::bet_line_background(float x, float y) {
  return image("assets/console/bet_line-background.png", x, y, 129, 72);
}

platform::ImagePtr Gui::payline_background(float x, float y) {
  return image("assets/console/payline-background.png", x, y, 133, 69);
}

ButtonPtr Gui::bet_button(float x, float y, Handler release) {
  return console_button(config_, "bet-button", 70, 71, x, y, std::nullopt, std::move(release));
}

ButtonPtr Gui::payline_button(float x, float y, Handler release) {
  return console_button(config_, "payline-button", 70, 71, x, y, std::nullopt, std::move(release));
}

ButtonPtr Gui::bet_max_button(float x, float y, Handler release) {
  return console_button(config_, "bet_max-button", 70, 77, x, y, two_lines("MAX", 24, "BET", 15),
                        std::move(release));
}

// Takes both handlers because the console times a hold from the press on; the other console
// buttons act on release alone.
ButtonPtr Gui::play_button(float x, float y, Handler release, Handler press) {
  return console_button(config_, "spin-button", 167, 77, x, y,
                        two_lines("SPIN", 30, "HOLD FOR AUTO", 15), std::move(release),
                        std::move(press));
}

ButtonPtr Gui::auto_button(float x, float y, Handler release) {
  return console_button(config_, "spin_auto-button", 167, 77, x, y,
                        two_lines("AUTO", 30, "PRESS TO STOP", 15), std::move(release));
}

// The pressed image has its own size and sits 10 lower, so its label gets its own place instead of
// going through smaller(). There is no disabled face: a disabled gamble button shows an empty
// layer.
ButtonPtr Gui::gamble_button(float x, float y, Handler release) {
  text::Spec idle = text::single("GAMBLE", 15, -35, kFont, 20, kLabel, -15.f);
  text::Spec pressed = text::single("GAMBLE", 20, -20, kFont, 20, kLabel);
  auto b = button::new_(
      config_.game_path,
      {button::Background{"/assets/console/gamble-button-default.png", 170, 146},
       button::Background{"/assets/console/gamble-button-pressed.png", 178, 128, 0, 10},
       std::nullopt},
      {idle, pressed, std::nullopt}, std::move(release));
  b->view->x = x;
  b->view->y = y;
  // The hit ellipse is measured in the view's local points, so it shrinks too, from 102 by 85 to
  // 81.6 by 68 in the parent's points.
  b->view->x_scale = b->view->y_scale = 0.8f;
  return b;
}

}  // namespace app::engine::wistrel_slot::meadowslots::gui
