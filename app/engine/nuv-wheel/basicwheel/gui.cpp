/*
 * Builds the wheel's pictures, its prompt line, its SPIN button and its slices from asset records
 * in design pixels. A record gives corner, size and turning point; place() turns these into the
 * display object's fractional anchor and position. Vertical positions are mostly taken from the
 * visible top or bottom edge, so they follow the screen's shape. Slices are made in two steps:
 * slice_container() gives the turned holder, then slice_content() fills it and keeps it. Callers
 * insert the pieces and decide when hidden ones appear.
 */
#include "engine/nuv-wheel/basicwheel/gui.hpp"

#include <filesystem>

#include "parameter.hpp"
#include "platform/render.hpp"
#include "util/functions.hpp"
#include "view/dialog_detail.hpp"

namespace app::engine::nuv_wheel::basicwheel::gui {

namespace {

constexpr const char* kFolder = "assets/bonus/basicwheel/";
constexpr float kSliceWidth = 142;
constexpr float kWheelRadius = 200;
constexpr float kHighlightDistance = 125;  // from the wheel's centre to the highlight's centre
constexpr float kAwardDistance = 144;      // from the wheel's centre to a drawn award figure
constexpr float kAwardSize = 26;
constexpr float kPromptSize = 30;
constexpr float kGeneralTextSize = 36;
constexpr const char* kTitleFont = "arial";  // the configuration's font

std::string file(const char* name) {
  return std::string(kFolder) + name;
}

// Puts an object at its asset's place: the anchor point at corner + anchor.
void place(platform::DisplayObject& o, const Asset& a) {
  // The display wants the anchor as a fraction: 55.2 of 111 gives about 0.497, and a corner at 427
  // puts x at 482.2. A size of 0 falls back to the middle instead of dividing by zero.
  o.anchor_x = a.width > 0 ? a.anchor_x / a.width : 0.5f;
  o.anchor_y = a.height > 0 ? a.anchor_y / a.height : 0.5f;
  o.x = a.x + a.anchor_x;
  o.y = a.y + a.anchor_y;
}

platform::ImagePtr picture(const Asset& a) {
  auto img = platform::display::new_image(nullptr, a.path, a.width, a.height);
  place(*img, a);
  return img;
}

float top() {
  return parameter().game_t;
}

}  // namespace

Asset background_asset() {
  const Parameter& p = parameter();
  return {file("background.png"), 0, 0, p.screen_w, p.screen_h, p.screen_w / 2, p.screen_h / 2};
}
platform::ImagePtr background_image() {
  const Asset a = background_asset();
  auto img = platform::display::new_image(nullptr, a.path, a.width, a.height);
  // Placed directly at the content centre, not through place(), which would put it at half the
  // screen's size from the origin.
  img->x = parameter().center_x;
  img->y = parameter().center_y;
  return img;
}

Asset wheel_base_asset() {
  return {file("wheel_base.png"), 280, top() / 3 + 94, 400, 400, 200, 200};
}
platform::ImagePtr wheel_base_image() {
  return picture(wheel_base_asset());
}

Asset wheel_border_asset() {
  // With top() at 0 this centres on (480, 294), the same point as the wheel base: 241 + 239 and
  // 280 + 200 are both 480.
  return {file("wheel_border.png"), 241, top() / 2.7f + 55, 478, 478, 239, 239};
}
platform::ImagePtr wheel_border_image() {
  return picture(wheel_border_asset());
}

Asset wheel_ticker_asset() {
  // The turning point lies 40 of 107 pixels down, above the picture's middle, so the ticker swings
  // around its upper part.
  return {file("ticker.png"), 444, top() + 9, 81, 107, 40, 40};
}
platform::ImagePtr wheel_ticker_image() {
  return picture(wheel_ticker_asset());
}

Asset wheel_container_asset() {
  // Repeats the wheel base's rectangle. Change both together, or the slices will turn around a
  // point other than the base's centre.
  return {"", 280, top() / 3 + 94, 400, 400, 200, 200};
}
platform::GroupPtr wheel_container_group() {
  const Asset a = wheel_container_asset();
  auto g = platform::display::new_group();
  g->x = a.x + a.anchor_x;
  g->y = a.y + a.anchor_y;
  return g;
}

Asset slice_highlight_asset() {
  // The zero anchor is only a starting value; slice_content() centres the picture and moves it
  // onto the slice's axis.
  return {file("slice_highlight.png"), 0, 0, 142, 175, 0, 0};
}
platform::ImagePtr slice_highlight_image() {
  return picture(slice_highlight_asset());
}

Asset award_coins_asset() {
  return {file("coins.png"), 0, 0, 50, 52, 25, 26};
}
platform::ImagePtr award_coins_image() {
  return picture(award_coins_asset());
}

Asset spin_button_enabled_asset() {
  return {file("spin_enabled.png"), 427, top() / 3 + 240, 111, 111, 55.2f, 55.2f};
}
platform::ImagePtr spin_button_enabled_image() {
  return picture(spin_button_enabled_asset());
}

Asset spin_button_disabled_asset() {
  // Same rectangle as the enabled picture, so swapping the two causes no jump.
  return {file("spin_disabled.png"), 427, top() / 3 + 240, 111, 111, 55.2f, 55.2f};
}
platform::ImagePtr spin_button_disabled_image() {
  return picture(spin_button_disabled_asset());
}

Asset meter_result_asset() {
  // Starts 100 above the visible bottom and is 52 high, which leaves 48 below it.
  return {"", 280, parameter().game_b - 100, 401, 52, 0, 0};
}

// Each call fits from kPromptSize, not from the current size, so a short prompt after a long one
// is large again. If the drawn text is still 410 wide in the 401 box, the last step turns size 30
// into about 29.3.
void MeterResult::show_prompt(const std::string& prompt) const {
  const float room = box->width();
  text->set_size(
      view::dialog::detail::fitted_size(prompt, text->options().font, kPromptSize, room));
  text->set_text(prompt);
  // Glyph widths do not scale exactly with the size: one more step when still a little wide.
  if (const float w = text->drawn_width(); w > room)
    text->set_size(text->options().size * room / w);
  text->x = box->width() / 2;
  text->y = box->height() / 2;
}

void MeterResult::hide_prompt() const {
  text->set_text("");
}

MeterResult meter_result() {
  const Asset a = meter_result_asset();
  MeterResult m;
  m.box = platform::display::new_container(nullptr, a.width, a.height);
  // The record's anchor is 0, 0, so the box is held by its top-left corner.
  place(*m.box, a);
  platform::TextOptions opt;
  opt.size = kPromptSize;
  m.text = platform::display::new_text(m.box.get(), opt);
  m.show_prompt("");
  return m;
}

platform::ButtonPtr spin_button(std::function<void(const platform::TouchEvent&)> on_release) {
  const Asset a = spin_button_enabled_asset();
  platform::ButtonOptions opt;
  opt.id = "spin_button";
  opt.default_file = a.path;
  opt.width = a.width;
  opt.height = a.height;
  opt.left = a.x;
  opt.top = a.y;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  // Starts hidden; the caller shows it when a spin may begin.
  b->visible = false;
  return b;
}

std::shared_ptr<platform::Container> slice_container(int index, int count) {
  // Anchored at the middle of its bottom edge, so the rotation below swings it around the wheel's
  // centre like a clock hand.
  auto holder = platform::display::new_container(nullptr, kSliceWidth, kWheelRadius);
  holder->anchor_x = 0.5f;
  holder->anchor_y = 1;
  // With 8 slices each step is 45 degrees: index 1 stands upright at 0 and index 3 at 90. A count
  // of 0 gives no rotation and avoids the division.
  holder->rotation =
      count > 0 ? 360.f / static_cast<float>(count) * static_cast<float>(index - 1) : 0.f;
  return holder;
}

void SliceContent::show_highlight() const {
  // Both flags are needed, as a visible picture in a hidden holder is not drawn.
  highlight->visible = true;
  holder->visible = true;
}

void SliceContent::show_winner() const {
  holder->alpha = 1;
}

SliceContent slice_content(std::shared_ptr<platform::Container> holder, double award_value,
                           const std::string&) {
  SliceContent s;
  s.highlight = slice_highlight_image();
  // Centred on the slice's axis, kHighlightDistance from the wheel's centre (the holder's
  // anchor point).
  s.highlight->anchor_x = 0.5f;
  s.highlight->anchor_y = 0.5f;
  s.highlight->x = 0;
  // Negative y points from the centre to the rim. The picture is 175 high, so it reaches from 37.5
  // to 212.5 out, and the holder, 200 high, clips the last 12.5.
  s.highlight->y = -kHighlightDistance;
  s.highlight->visible = false;
  holder->insert(s.highlight);
  // The base's artwork carries the figures; a base painted in its place has none, so the
  // slice shows its award itself.
  std::error_code ec;
  // The error_code form does not throw on a file system error; it returns false, and the slice
  // then draws its figure.
  if (!std::filesystem::is_regular_file(platform::resolve_resource_path(wheel_base_asset().path),
                                        ec)) {
    platform::TextOptions opt;
    // The cast drops any fraction: 1250.75 is shown as 1250 credits.
    opt.text = util::functions::commaInteger(static_cast<std::int64_t>(award_value));
    opt.font = parameter().hudFont;
    opt.size = kAwardSize;
    opt.align = platform::TextAlign::Center;
    auto figure = platform::display::new_text(holder.get(), opt);
    figure->anchor_x = 0.5f;
    figure->anchor_y = 0.5f;
    figure->x = 0;
    figure->y = -kAwardDistance;
    figure->name = "slice_award";
  }
  // Moved last, since the inserts above still use the holder.
  s.holder = std::move(holder);
  return s;
}

platform::ImagePtr award_image(const std::string& award_type) {
  // Callers must expect null here and test it before inserting the picture.
  return award_type == "credits" ? award_coins_image() : nullptr;
}

platform::TextPtr general_text(const app::locale::locale_entry& entry, float x, float y,
                               float width, float height, platform::TextAlign align) {
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = kTitleFont;
  opt.size = kGeneralTextSize;
  opt.box_width = width;
  opt.box_height = height;
  opt.align = align;
  auto t = platform::display::new_text(nullptr, opt);
  t->x = x;
  t->y = y;
  t->x_scale = static_cast<float>(entry.scale_x);
  t->y_scale = static_cast<float>(entry.scale_y);
  t->set_color({0.2f, 0.8f, 0.2f, 1});
  return t;
}

float design_to_display_scale_x() {
  // Measured against the 960 wide design: a screen_w of 1200 gives 1.25.
  return parameter().screen_w / 960.f;
}
float design_to_display_scale_y() {
  return parameter().screen_h / 640.f;
}

}  // namespace app::engine::nuv_wheel::basicwheel::gui
