/*
 * Builds the skin table that pack() stores as `t.skin`. Both launcher sheets must be set here,
 * because pack() dereferences them to overwrite their sequence times from the launcher delays; the
 * times written here for those two do not last.
 */
#include "engine/korvane-keno/orbitkeno/gui.hpp"

namespace app::engine::korvane_keno::orbitkeno {

Skin gui() {
  // Frame 1 comes again after frame 9, so a pass ends on the picture it began with.
  const std::vector<int> machine_frames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  Skin s;
  s.logo = {"logo.png", 203, 129};
  s.ticket = {"ticket/ticket.png", 204, 336};
  s.spot_miss = {"card/spot-miss.png", 52, 48};
  s.ball_default = {"launcher/ball-default.png", 64, 64};
  s.ball_match = {"launcher/ball-match.png", 64, 64};
  s.ball_special = {"launcher/ball-special.png", 64, 64};
  s.win_alert_sprite =
      SheetRow{"orbit_ball-win.png", 220, 125, 96, 1320, 2000, {{"loop", 2000, 0, {}}}};
  s.launcher_default =
      SheetRow{"launcher/launcher-default.png",
               300,
               300,
               9,
               1500,
               600,
               {{"once", 200, 1, machine_frames}, {"loop", 400, 0, machine_frames}}};
  s.launcher_special =
      SheetRow{"launcher/launcher-orbit.png", 475, 300, 22, 1900, 1800, {{"once", 1000, 1, {}}}};
  // Cells of 100 by 100 cut the 1500 by 200 sheet into 15 columns and 2 rows; 29 of the 30 cells
  // are frames.
  s.ball_match_decoration = {
      "launcher/ball-match-decoration.png", 100, 100, 29, 1500, 200, {{"loop", 1000, 0, {}}}};
  s.ball_special_decoration = {
      "launcher/ball-special-decoration.png", 100, 100, 29, 1500, 200, {{"loop", 1000, 0, {}}}};
  s.pick_marker = {"ticket/pick-marker.png", 247, 65, 24, 247, 1560, {{"loop", 2500, 0, {}}}};
  s.message_text = {0, 2};
  return s;
}

}  // namespace app::engine::korvane_keno::orbitkeno
