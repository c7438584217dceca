#pragma once
// One row of the keno ticket: a hit count and the prize it pays at the current bet.

#include <cstdint>

#include "assets/gui.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_keno::lib {

class PickRow {
 public:
  // Builds the row for `id` hits at its base place (x, y).
  PickRow(const Config& c, int index, int id, float x, float y, float width, float height,
          float font_size);

  // Shows the prize, or "--" for 0.
  void update_payout(std::int64_t value);
  // Places the row for a ticket of `count` rows: the row for `count` hits on top.
  void update_position(int count);
  // The prize shown ("--" or the amount with commas).
  std::string payout() const;

  const int index, id;
  const float x, y, width, height;
  platform::GroupPtr view;
  assets::gui::ShadowTextPtr number_text;
  platform::TextPtr payout_text_1, payout_text_2;  // shadow, face

 private:
  const Config& c_;
};

// A whole number with "," between groups of three digits.
std::string format_comma(std::int64_t value);

}  // namespace app::engine::korvane_keno::lib
