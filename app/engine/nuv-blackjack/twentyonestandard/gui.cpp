/*
 * Builds the blackjack table's display pieces, each call giving a new object that has no parent
 * yet. Most pictures go through one helper, which sizes and places them; their files come from the
 * title's folder, except the two display backgrounds, which use shared assets. A button and its
 * disabled picture take name and size from the same two functions, so they stay matched. No state
 * is kept between calls, and the caller owns what it gets.
 */
#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"

#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "parameter.hpp"

namespace app::engine::nuv_blackjack::twentyonestandard::gui {

namespace {

platform::ImagePtr image(const std::string& path, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

}  // namespace

// These words are parts of file names and also serve as button ids, so changing one means renaming
// the pictures too. There is no default case, which lets a compiler warn when a new button is left
// out.
std::string button_file_name(ButtonName name) {
  switch (name) {
    case ButtonName::deal:
      return "deal";
    case ButtonName::hit:
      return "hit";
    case ButtonName::stand:
      return "stand";
    case ButtonName::double_:
      return "double";
    case ButtonName::split:
      return "split";
    case ButtonName::insurance:
      return "insurance";
    case ButtonName::bet_increase:
      return "bet_increase";
    case ButtonName::bet_decrease:
      return "bet_decrease";
  }
  return "deal";
}

platform::Point button_size(ButtonName name) {
  const bool wide = name == ButtonName::deal || name == ButtonName::insurance;
  return {wide ? 126.f : 86.f, 86.f};
}

platform::TextPtr general_text(const Config& c, const locale::locale_entry& entry, float x, float y,
                               float width, float height, platform::TextAlign align, float size) {
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = c.font;
  opt.size = size;
  opt.box_width = width;
  opt.box_height = height;
  opt.align = align;
  auto t = platform::display::new_text(nullptr, opt);
  t->set_color({1, 1, 1, 1});
  t->x = x;
  t->y = y;
  // The scale is applied to the finished text object, on top of its font size and box: a box 100
  // wide with scale_x 0.9 covers 90.
  t->x_scale = static_cast<float>(entry.scale_x);
  t->y_scale = static_cast<float>(entry.scale_y);
  return t;
}

platform::ImagePtr blackjack_background_image(const Config& c, float x, float y) {
  const Parameter& p = parameter();
  return image(c.file("background-brimvalecasino.png"), x, y, p.screen_w, p.screen_h);
}

platform::ImagePtr hud_background(const Config& c, float x, float y) {
  return image(c.file("console/background-brimvalecasino.png"), x, y, parameter().screen_w, 98);
}

platform::ImagePtr bet_total_background(float x, float y) {
  return image("assets/console/bet_total-background.png", x, y, 97, 69);
}

platform::ImagePtr win_background(float x, float y) {
  return image("assets/console/win-background.png", x, y, 131, 69);
}

platform::ButtonPtr button(const Config& c, ButtonName name, float left, float top,
                           Handler on_release) {
  // For Deal this gives "console/deal-button-", completed below to
  // "console/deal-button-default.png" and "console/deal-button-pressed.png".
  const std::string stem = "console/" + button_file_name(name) + "-button-";
  const platform::Point size = button_size(name);
  platform::ButtonOptions opt;
  opt.id = button_file_name(name);
  opt.default_file = c.file(stem + "default.png");
  opt.over_file = c.file(stem + "pressed.png");
  opt.width = size.x;
  opt.height = size.y;
  opt.left = left;
  opt.top = top;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  return b;
}

platform::ImagePtr button_disabled(const Config& c, ButtonName name, float x, float y) {
  const platform::Point size = button_size(name);
  return image(c.file("console/" + button_file_name(name) + "-button-disabled.png"), x, y, size.x,
               size.y);
}

platform::ImagePtr deck(const Config& c, const std::optional<game_core::CardFace>& face, float x,
                        float y) {
  // The back is stored as "0.png" beside the faces, so a hidden card needs no separate path.
  return image(c.file("deck/" + (face ? face->stem() : std::string("0")) + ".png"), x, y, 70, 110);
}

platform::ImagePtr count_holder_large(const Config& c, int number, float x, float y) {
  return image(c.file("hand_output/large/count-holder-large-" + std::to_string(number) + ".png"), x,
               y, 70, 70);
}

platform::ImagePtr textbox(const Config& c, const std::string& colour, float x, float y) {
  return image(c.file("hand_output/textbox-" + colour + ".png"), x, y, 135, 40);
}

platform::ImagePtr chip(const Config& c, int denomination, float x, float y) {
  return image(c.file("chip-" + std::to_string(denomination) + ".png"), x, y, 60, 46);
}

platform::GroupPtr chip_view(const Config& c, std::int64_t value, float x, float y) {
  auto stack = platform::display::new_group(nullptr);
  stack->x = x;
  stack->y = y;
  // A negative value counts as 0 and gives an empty group, never null.
  std::int64_t left = std::max<std::int64_t>(0, value);
  float height = 0;
  for (const int d : kChipDenominations) {
    // Largest first, with the remainder passed on: 630 gives one chip each of 500, 100, 25 and 5,
    // and the final 1 finds nothing left. Because the last denomination is 1, every whole value
    // comes out exactly.
    const std::int64_t count = left / d;
    left %= d;
    if (count == 0) continue;
    // An extra step of 4 separates denominations, while equal chips lie 4 apart. For 630 the chips
    // stand at -4, -12, -20 and -28; for 1000 the two chips stand at -4 and -8. Later chips are
    // inserted over earlier ones.
    height -= 4;
    for (std::int64_t k = 0; k < count; ++k) {
      stack->insert(chip(c, d, 0, height));
      height -= 4;
    }
  }
  return stack;
}

}  // namespace app::engine::nuv_blackjack::twentyonestandard::gui
