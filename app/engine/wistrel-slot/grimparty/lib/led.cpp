/*
 * Gives the shared number display this title's text positions and body face, through one style
 * that `new_` passes along.
 */
#include "engine/wistrel-slot/grimparty/lib/led.hpp"

#include "engine/wistrel-slot/grimparty/gui.hpp"

namespace app::engine::wistrel_slot::grimparty::lib::led {

// An unlisted kind gets (0, 0). Only "freespin" depends on the screen: a left edge of -80 gives x
// = 40 + 50 = 90.
platform::Point text_position(const std::string& kind, float game_l) {
  if (kind == "bet_line") return {12, -2};
  if (kind == "payline") return {2, -2};
  if (kind == "bet_total") return {12, 12};
  if (kind == "win") return {6, 12};
  if (kind == "freespin") return {40 - game_l / 1.6f, 12};
  if (kind == "freespin_total_win") return {0, 8};
  return {0, 0};
}

const meadowslots::lib::led::Style& style() {
  static const meadowslots::lib::led::Style s{text_position, gui::kBodyFont, {}, false};
  return s;
}

std::unique_ptr<Led> new_(const wl::LedSpec& spec) {
  return meadowslots::lib::led::new_(spec, style());
}

}  // namespace app::engine::wistrel_slot::grimparty::lib::led
