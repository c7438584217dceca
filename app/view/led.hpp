#pragma once
// The older LED row: n digit sprites left to right that can show digits and commas.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace app::view::led {

// A row of LED glyphs, 18 points apart from x 0, all at y 0.
class Row : public platform::Group {
 public:
  std::vector<platform::SpritePtr> digits;  // left to right

  // Shows the number's decimal text right-aligned; a text longer than the row leaves it blank.
  void setValue(std::int64_t value);
  // Shows the text (digits and commas) right-aligned; a text of more characters than the row
  // leaves it blank, and a character without a glyph shows as "off".
  void setValue(std::string_view text);
};

using RowPtr = std::shared_ptr<Row>;

// Makes a row of `n` glyphs (at least 1), each on "off" and playing.
RowPtr init(int n);

}  // namespace app::view::led
