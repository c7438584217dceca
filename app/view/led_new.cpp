/*
 * Builds a number field out of digit sprites and shows whole numbers in it. new_ looks up the
 * kind's layout, inserts the background first and the digits over it, running leftwards from the
 * units place. set then writes digit i of the number into sprite i, which gives right alignment
 * without any shifting.
 */
#include "view/led_new.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "util/functions.hpp"

namespace app::view::led_new {

namespace {

// More places than a 64-bit number has digits are never needed.
constexpr int kMaxDigits = 19;

struct KindLayout {
  std::string_view kind;
  float led_x, led_y;
  float background_x, background_y;
  bool freespin;  // x values are offsets from screen_w / 2
};

constexpr std::array<KindLayout, 5> kLayouts{{
    {"bet_line", 20, 12, 0, 0, false},
    {"payline", 12, 12, 0, 0, false},
    {"bet_total", 28, 12, 0, 0, false},
    {"win", 46, 12, 0, 0, false},
    {"freespin", -461, 12, -477, 0, true},
}};

const KindLayout* layout_of(std::string_view kind) {
  for (const auto& l : kLayouts)
    if (l.kind == kind) return &l;
  return nullptr;
}

}  // namespace

LedPtr new_(const std::string& kind, int led_count, float x, float y, float width, float height,
            const Background& background) {
  auto led = std::make_shared<led_widget>();
  led->type = kind;
  led->x = x;
  led->y = y;
  led->width = width;
  led->height = height;
  led->led_count = std::clamp(led_count, 1, kMaxDigits);
  led->view = platform::display::new_group();
  led->view->name = "led_" + kind;
  led->view->x = x;
  led->view->y = y;
  // A kind without a layout skips this block, so its background function is not called.
  if (const KindLayout* l = layout_of(kind)) {
    // With a screen_w of 960, the freespin digits start at 480 - 461 = 19 and the background sits
    // at 480 - 477 = 3.
    const float shift = l->freespin ? parameter().screen_w / 2 : 0;
    led->led_x = l->led_x + shift;
    led->led_y = l->led_y;
    if (background) {
      led->background_image = background(l->background_x + shift, l->background_y);
      if (led->background_image) led->view->insert(led->background_image);
    }
  }
  for (int i = 0; i < led->led_count; ++i) {
    auto digit = assets::gui::general::led_sprite(
        led->led_x - kDigitSpacing * static_cast<float>(i), led->led_y);
    digit->set_sequence("off");
    led->view->insert(digit);
    led->led_list.push_back(std::move(digit));
  }
  return led;
}

void led_widget::set(std::int64_t value) {
  // Cleared first, so a shorter number leaves no old digits on its left and one too long for the
  // field leaves it blank.
  clear();
  const std::vector<int> digits = util::functions::base10_to_list(value);
  if (digits.size() > led_list.size()) return;
  for (std::size_t i = 0; i < digits.size(); ++i)
    led_list[i]->set_sequence(std::to_string(digits[i]));
}

void led_widget::clear() {
  for (auto& digit : led_list) digit->set_sequence("off");
}

void led_widget::remove() {
  if (view) view->remove_self();
}

}  // namespace app::view::led_new
