/*
 * Fills the skin table that this title's pack() takes over unchanged, so the sequence times
 * written here are the ones in the finished configuration.
 */
#include "engine/korvane-keno/tesskeno/gui.hpp"

namespace app::engine::korvane_keno::tesskeno {

Skin gui() {
  Skin s;
  s.logo = {"logo.png", 168, 36};
  s.ticket = {"ticket/ticket.png", 162, 320};
  s.spot_miss = {"card/spot-miss.png", 54, 54};
  s.ball_default = {"launcher/ball-default.png", 64, 64};
  s.ball_match = {"card/spot-hit.png", 64, 64};
  // A pattern, not a file name: `%d` must be replaced by a number before loading, as in the
  // special decoration below.
  s.ball_special = {"launcher/ball-special-%d.png", 64, 64};
  s.special_sprite = SheetRow{"pan-fire.png", 150, 80, 5, 750, 80, {{"once", 100, 0, {}}}};
  // Six columns of 152 take 912 of 914 pixels and three rows take 456 of 458, which gives the 18
  // frames.
  s.ball_match_decoration = {"card/spot-hit-animation.png", 152, 152, 18, 914, 458,
                             {{"once", 1000, 1, {}}}};
  s.ball_special_decoration = {
      "launcher/ball-special-%d-decoration.png", 100, 160, 27, 900, 480, {{"loop", 1000, 0, {}}}};
  s.pick_marker = {"ticket/pick-marker.png", 202,   62, 24, 608, 498,
                   {{"loop", 2500, 0, {}}},  0.95f, 5};
  s.pan = true;
  s.message_text = {-2, 4};
  s.split_header = {-25, -38};
  s.split_header_width = 100;
  s.split_header_size = 20;
  s.split_labels = {18, 19, 20};
  s.split_label_x = -10;
  s.split_label_size = 16;
  s.split_value_size = 20;
  return s;
}

}  // namespace app::engine::korvane_keno::tesskeno
