/*
 * Builds the card overlay's parts and returns them with no parent, leaving placement in the
 * display tree to the caller. A sprite is made by looking up its name in the gamble's table,
 * cutting its image with the matching sheet and giving it a single timed sequence; card faces
 * reuse that path and then pick a frame. The skin keeps references to both configurations, which
 * must outlive it: the gamble's supplies image paths, the running one serves the buttons shared
 * with the title.
 */
#include "engine/wistrel-slot/meadowslots/gamble/gui.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/meadowslots/graphics/sheets.hpp"
#include "engine/wistrel-slot/meadowslots/gui.hpp"
#include "parameter.hpp"
#include "util/json.hpp"

namespace app::engine::wistrel_slot::meadowslots::gamble::gui {

namespace {

using Json = nlohmann::json;
namespace text = wistrel_slot::lib::text;
namespace button = lib::button;

constexpr platform::Color kLabel{1, 1, 1, 1};

}  // namespace

int card_frame(const Json& card_face) {
  const Json& suite = util::json::field(card_face, "suite");
  const auto index = util::json::get_whole(card_face, "index", 1, 13);
  // This check must precede `get_ref`, which throws when the value is not a string.
  if (!suite.is_string() || !index) return 1;
  const std::string& s = suite.get_ref<const std::string&>();
  const int offset = s == "s" ? 39 : s == "c" ? 26 : s == "h" ? 13 : 0;
  // Index 1 is the ace and sorts last in its suit, while 2 to 13 move down by one. The ace of
  // hearts is 13 + 13 = 26, the two of spades 1 + 39 = 40.
  const int rank = *index - 1 <= 0 ? 13 : static_cast<int>(*index) - 1;
  return rank + offset;
}

Gui::Gui(const config::Config& gamble, const wistrel_slot::lib::Config& running)
    : gamble_(gamble), running_(running) {}

platform::ImagePtr Gui::background_image(float x, float y) const {
  const Parameter& p = parameter();
  auto img = platform::display::new_image(nullptr, gamble_.image_file("background.jpg"), p.screen_w,
                                          p.screen_h);
  img->x = x;
  img->y = y;
  return img;
}

std::string Gui::cards_mask() const {
  return gamble_.image_file("gamble_cards_mask.png");
}

platform::SpriteSequence Gui::sequence(const config::Entry& entry, int loops, Direction direction,
                                       int speed_up) {
  platform::SpriteSequence s;
  s.name = "loop";
  s.start = 1;
  s.count = entry.frame_count;
  // The time covers one whole pass, not one frame: 10 frames take 600 ms at speed_up 0 and 400 ms
  // at 20. Keep speed_up below 60, or the time falls to zero or less.
  s.time = std::round(static_cast<double>(60 - speed_up) * entry.frame_count);
  s.loop_count = loops;
  s.direction = direction == Direction::Bounce ? platform::SpriteDirection::Bounce
                                               : platform::SpriteDirection::Forward;
  return s;
}

platform::SpritePtr Gui::get_sprite(std::string_view name, float x, float y, int loops,
                                    Direction direction, int speed_up) const {
  const config::Entry* entry = config::find(name);
  // An unknown name gets a one-frame entry instead of a null dereference. It is a named local
  // because `e` only refers to it, and it has to live until the sprite is made.
  const config::Entry fallback{name, "", "", 1};
  const config::Entry& e = entry ? *entry : fallback;
  const std::string path = gamble_.image_file(e.filename);
  platform::SheetPtr sheet;
  // The sheet stays null when no module has that name, and the sprite is still requested with it.
  if (const graphics::Sheet* frames = graphics::find(e.sheet_options))
    sheet = graphics::image_sheet(*frames, path);
  auto sprite =
      platform::display::new_sprite(nullptr, sheet, {sequence(e, loops, direction, speed_up)});
  sprite->x = x;
  sprite->y = y;
  return sprite;
}

platform::SpritePtr Gui::cards_sprite(float x, float y, const Json& card_face) const {
  auto sprite = get_sprite("cards", x, y, 1);
  // The sprite carries the full 52-frame sequence, so the face holds only while nobody plays it.
  sprite->set_frame(card_frame(card_face));
  return sprite;
}

button::ButtonPtr Gui::back_button(float x, float y, button::Handler release) const {
  std::array<std::optional<button::Background>, 3> faces;
  const char* states[3] = {"default", "pressed", "disabled"};
  for (std::size_t i = 0; i < 3; ++i)
    faces[i] =
        button::Background{std::string("/gamble/image/back-button-") + states[i] + ".png", 198, 77};
  // Labels follow the same order as the faces: default, pressed, disabled. The pressed one is a
  // point smaller, 23 against 24, and the disabled state reuses the idle label.
  const text::Spec idle = text::single("BACK", 0, 3, kFont, 24, kLabel);
  const text::Spec pressed = text::single("BACK", 0, 3, kFont, 23, kLabel);
  auto b = button::new_(running_.game_path, faces, {idle, pressed, idle}, std::move(release));
  b->view->x = x;
  b->view->y = y;
  return b;
}

button::ButtonPtr Gui::gamble_button(float x, float y, button::Handler release) const {
  // The console's GAMBLE, with its art and labels and its 0.8 scale.
  return meadowslots::gui::Gui(running_).gamble_button(x, y, std::move(release));
}

platform::ButtonPtr Gui::card_button(float left, float top, std::function<void()> release) const {
  platform::ButtonOptions o;
  o.default_file = gamble_.image_file("card-button-default.png");
  o.over_file = gamble_.image_file("card-button-pressed.png");
  o.left = left;
  o.top = top;
  auto b = platform::widget::new_button(nullptr, o);
  // The button owns the handler and drops the touch event. An empty handler is tested for because
  // calling an empty std::function throws.
  b->on_release = [release = std::move(release)](const platform::TouchEvent&) {
    if (release) release();
  };
  return b;
}

std::shared_ptr<platform::EmbossedText> Gui::create_text(const std::string& s, float x, float y,
                                                         float size, platform::Color fill,
                                                         float rotation) const {
  auto t = text::create(s, x, y, kFont, size, fill, {});
  // The text is created upright and turned afterwards, since `create` is given no angle.
  t->rotation = rotation;
  return t;
}

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::gui
