/*
 * Builds a row of digit sprites and writes numbers or short texts into it, right-aligned. setValue
 * first blanks the row, then splits the text into code points and gives each one a sprite of its
 * own.
 */
#include "view/led.hpp"

#include <algorithm>
#include <string>

#include "assets/gui.hpp"

namespace app::view::led {

namespace {

constexpr float kSpacing = 18;
constexpr int kMaxDigits = 64;

// The characters of a UTF-8 text, one string per code point.
std::vector<std::string> characters(std::string_view text) {
  // An invalid lead byte counts as one character, and a sequence cut off by the end of the text is
  // taken as far as it goes, so the loop advances by at least one byte.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 1;
    len = std::min(len, text.size() - i);
    out.emplace_back(text.substr(i, len));
    i += len;
  }
  return out;
}

bool has_glyph(const std::string& c) {
  return c == "," || (c.size() == 1 && c[0] >= '0' && c[0] <= '9');
}

}  // namespace

RowPtr init(int n) {
  n = std::clamp(n, 1, kMaxDigits);
  auto row = std::make_shared<Row>();
  row->name = "led_row";
  for (int i = 0; i < n; ++i) {
    auto digit = assets::gui::general::led_sprite(kSpacing * static_cast<float>(i), 0);
    digit->set_sequence("off");
    digit->play();
    row->insert(digit);
    row->digits.push_back(std::move(digit));
  }
  return row;
}

void Row::setValue(std::int64_t value) {
  setValue(std::to_string(value));
}

void Row::setValue(std::string_view text) {
  for (auto& d : digits) {
    d->set_sequence("off");
    d->play();
  }
  const std::vector<std::string> chars = characters(text);
  if (chars.size() > digits.size()) return;
  // The five characters of 1,234 in a row of 8 start at index 3; indices 0 to 2 stay off.
  const std::size_t first = digits.size() - chars.size();
  for (std::size_t i = 0; i < chars.size(); ++i) {
    auto& d = digits[first + i];
    d->set_sequence(has_glyph(chars[i]) ? chars[i] : "off");
    d->play();
  }
}

}  // namespace app::view::led
