/*
 * Supplies the flintkeno pictures, sprite sheets and text placements as plain data, which pack()
 * stores as the title's skin.
 */
#include "engine/korvane-keno/flintkeno/gui.hpp"

namespace app::engine::korvane_keno::flintkeno {

Skin gui() {
  Skin s;
  s.logo = {"logo.png", 168, 81};
  s.ticket = {"ticket/ticket.png", 162, 298};
  s.spot_miss = {"card/spot-miss.png", 52, 48};
  s.ball_default = {"launcher/ball-default.png", 48, 48};
  s.ball_match = {"launcher/ball-match.png", 48, 48};
  s.ball_special = {"launcher/ball-special-%d.png", 45, 45};
  // The sheet must hold the frames: 2736 / 342 = 8 across and 1800 / 600 = 3 down give 24 cells
  // for the 22 frames. Ball plays the creature by the sequence name "once", so that name must
  // stay.
  s.special_sprite = SheetRow{"flint.png", 342, 600, 22, 2736, 1800, {{"once", 500, 1, {}}}};
  s.ball_match_decoration = {
      "launcher/ball-match-decoration.png", 100, 100, 24, 500, 500, {{"loop", 1000, 0, {}}}, 0.9f};
  s.ball_special_decoration = {"launcher/ball-special-%d-decoration.png",
                               100,
                               160,
                               27,
                               900,
                               480,
                               {{"loop", 1000, 0, {}}},
                               0.7f,
                               22};
  s.pick_marker = {"ticket/pick-marker.png", 200,   60, 23, 1600, 180,
                   {{"loop", 2500, 0, {}}},  0.95f, 2};
  s.ball_fire = SheetRow{"launcher/ball-fire.png", 75, 75, 49, 975, 300, {{"loop", 100, 0, {}}}};
  // The 1000 equals kExplosionMs in ball.cpp, after which Ball removes the explosion, so change
  // the two together.
  s.ball_explode =
      SheetRow{"launcher/ball-explode.png", 200, 200, 16, 800, 800, {{"once", 1000, 0, {}}}};
  s.message_text = {0, 3};
  s.split_header = {0, -28};
  s.split_header_width = 100;
  s.split_header_size = 22;
  s.split_labels = {20, 19, 18};
  s.split_label_x = -15;
  s.split_label_size = 18;
  s.split_value_size = 18;
  return s;
}

}  // namespace app::engine::korvane_keno::flintkeno
