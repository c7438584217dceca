/*
 * Makes the gamble's visible parts from the sheet table and the title's image folder. Sprites go
 * from a sheet name to its table entry, then to its frame data, and come back null if either is
 * missing. Buttons are built by the two button modules and only placed here; the caller inserts
 * and enables them. The configuration is held by reference, so it must outlive this object and
 * have its folder set before a picture is made.
 */
#include "engine/wistrel-slot/grimparty/gamble/gui.hpp"

#include <cmath>

#include "engine/wistrel-slot/grimparty/graphics/sheets.hpp"
#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "parameter.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::gui {

namespace {

namespace text = wistrel_slot::lib::text;
namespace base = grimparty::lib::button;

constexpr double kFrameMs = 60;
constexpr float kChoiceW = 204, kChoiceH = 169;
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kRed{0.93f, 0.12f, 0.12f, 1};
constexpr platform::Color kBlue{0.2f, 0.42f, 1, 1};
constexpr text::ColorEffects kEmboss{{0, 0, 0, 1}, {0, 0, 0, 1}};

text::Spec label(const std::string& s, const char* font, float size, platform::Color color,
                 text::ColorEffects effects) {
  text::Spec spec = text::single(s, 0, 0, font, size, color);
  spec.color_effects = effects;
  return spec;
}

}  // namespace

// The result must match the order of the faces in the card sheets. An empty string also gives 4,
// so a caller with no suit yet has to hide the face itself.
int suit_frame(const std::string& suite) {
  if (suite == "c") return 1;
  if (suite == "d") return 2;
  if (suite == "h") return 3;
  return 4;
}

platform::ImagePtr Gui::background_image(float x, float y) const {
  // The configuration's own settings table comes first; the global one stands in when none is set.
  const Parameter& p = config_.nuv ? *config_.nuv : parameter();
  auto img = platform::display::new_image(nullptr, config_.file("gamble/image/background.png"),
                                          p.screen_w, p.screen_h);
  img->x = x;
  img->y = y;
  return img;
}

platform::SpritePtr Gui::get_sprite(const std::string& sheet, float x, float y, int loop_count,
                                    platform::SpriteDirection direction,
                                    std::optional<double> speed) const {
  const config::SheetEntry* entry = config_.sheet(sheet);
  const graphics::Sheet* frames = entry ? graphics::find(entry->sheet_options) : nullptr;
  if (!frames) return nullptr;
  platform::SpriteSequence seq;
  seq.name = "loop";
  seq.start = 1;
  seq.count = entry->frame_count;
  // The time covers the whole sequence, not one frame. The 19-frame logo takes 60 * 19 = 1140 ms;
  // with a speed of 10 it takes 50 * 19 = 950 ms. A speed of 60 or more would leave no positive
  // duration.
  seq.time = std::round((speed ? kFrameMs - *speed : kFrameMs) * entry->frame_count);
  seq.loop_count = loop_count;
  seq.direction = direction;
  auto sprite = platform::display::new_sprite(
      nullptr, graphics::image_sheet(*frames, config_.file("gamble/image/" + entry->filename)),
      {seq});
  sprite->x = x;
  sprite->y = y;
  return sprite;
}

platform::SpritePtr Gui::cards_sprite(float x, float y, const std::string& sheet) const {
  auto sprite = get_sprite(sheet, x, y, 1, platform::SpriteDirection::Forward);
  if (!sprite) return nullptr;
  // The sheet's frames are separate faces, not steps of a movement, so the sprite is held still
  // and set_card picks the frame.
  sprite->pause();
  sprite->set_frame(1);
  return sprite;
}

void Gui::set_card(platform::Sprite& sprite, const std::string& suite) {
  sprite.set_frame(suit_frame(suite));
}

base::ButtonPtr Gui::back_button(float x, float y, base::Handler release) const {
  const char* face = grimparty::gui::kDisplayFont;
  auto b = base::new_(
      config_.game_path, {},
      {label("BACK", face, 30, kWhite, kEmboss), label("BACK", face, 29, kWhite, kEmboss),
       label("BACK", face, 30, kWhite, kEmboss)},
      std::move(release));
  b->view->x = x;
  b->view->y = y;
  return b;
}

lib::button::ChoiceButtonPtr Gui::play_button(float x, float y, const std::string& key,
                                              ChoiceRelease release,
                                              const std::string& caption) const {
  // For the key "red" the default look becomes "/gamble/image/play_red-button-default.png", which
  // the button code receives together with the title folder.
  const std::string stem = "/gamble/image/play_" + key + "-button-";
  const auto image = [&](const char* look) {
    return base::Background{stem + look + ".png", kChoiceW, kChoiceH};
  };
  // A key other than "red" gets the blue caption, so the black choice is written in blue.
  const platform::Color color = key == "red" ? kRed : kBlue;
  const text::Spec l = label(caption, grimparty::gui::kBodyFont, 30, color, {});
  auto b = lib::button::new_(
      config_.game_path, {image("default"), image("light"), image("pressed"), image("disabled")},
      {l, l, l}, [key, release = std::move(release)](const platform::TouchEvent&) {
        if (release) release(key);
      });
  b->button->view->x = x;
  b->button->view->y = y;
  return b;
}

std::shared_ptr<platform::EmbossedText> Gui::create_text(const std::string& s, float x, float y,
                                                         const std::string& font, float size,
                                                         platform::Color color,
                                                         const text::ColorEffects& effects) {
  return text::create(s, x, y, font, size, color, effects);
}

}  // namespace app::engine::wistrel_slot::grimparty::gamble::gui
