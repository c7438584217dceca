/*
 * Builds a display as a group holding an optional background and one text, whose place is worked
 * out once, at construction, from the kind and the screen's left edge. Later calls change only
 * that text or take the group off its parent.
 */
#include "engine/wistrel-slot/meadowslots/lib/led.hpp"

#include "parameter.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::led {

namespace {

constexpr platform::Color kFill{1, 228 / 255.f, 0, 1};

}  // namespace

platform::Point text_position(const std::string& kind, float game_l) {
  if (kind == "bet_line") return {3, 0};
  if (kind == "payline") return {2, 3};
  if (kind == "bet_total") return {12, 17};
  if (kind == "win") return {6, 17};
  // Both coordinates shift with the left edge: a game_l of -160 gives (100, about 27.5), and 0
  // gives (0, 13).
  if (kind == "freespin") return {-game_l / 1.6f, 13 - game_l / 11};
  if (kind == "freespin_total_win") return {0, 13};
  return {0, 5};
}

Led::Led(const wl::LedSpec& spec, const Style& style)
    : type(spec.kind),
      x(spec.x),
      y(spec.y),
      width(spec.width),
      height(spec.height),
      led_count(spec.digits) {
  view_ = platform::display::new_group(nullptr);
  view_->x = x;
  view_->y = y;
  // The background goes in before the text so that the digits are drawn over it.
  if (style.backgrounds && (type == "bet_line" || type == "payline") && spec.background) {
    background_image = spec.background(0, 0);
    if (background_image) view_->insert(background_image);
  }
  const platform::Point at = style.offset(type, parameter().game_l);
  led_x = at.x;
  led_y = at.y;
  // The text starts blank until the first set; a font size of zero or less becomes 25.
  bet_total_text = wl::text::create("", led_x, led_y, style.font,
                                    spec.font_size > 0 ? spec.font_size : 25, kFill, style.effects);
  view_->insert(bet_total_text);
}

void Led::set(std::int64_t value) {
  bet_total_text->set_text(std::to_string(value));
}

void Led::clear() {
  bet_total_text->set_text("");
}

void Led::remove() {
  view_->remove_self();
}

std::unique_ptr<Led> new_(const wl::LedSpec& spec, const Style& style) {
  return std::make_unique<Led>(spec, style);
}

}  // namespace app::engine::wistrel_slot::meadowslots::lib::led
