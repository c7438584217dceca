/*
 * Builds the pictures, dice and characters of the board from the title's `board/image/` files. A
 * path is resolved through the configuration, a parentless image or sprite is made and placed, and
 * the board art and dice are then rescaled to the game's width. Sprites come back with their
 * sequences defined but not started; the caller chooses one by name and plays it.
 */
#include "engine/drovel-slot/board/gui.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "parameter.hpp"

namespace app::engine::drovel_slot::board::gui {

namespace {

// Gives an empty string when the configuration has no usable path.
std::string board_file(const generic_5x5::Config& c, const std::string& relative) {
  const auto p = c.title_file("board/image/" + relative);
  return p ? p->string() : std::string();
}

platform::ImagePtr image(const std::string& path, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

platform::SpritePtr sheet_sprite(const std::string& path, float x, float y, int fw, int fh,
                                 int frames, int sw, int sh,
                                 std::vector<platform::SpriteSequence> sequences) {
  auto sheet = platform::ImageSheet::grid(path, fw, fh, frames, sw, sh);
  auto s = platform::display::new_sprite(nullptr, sheet, std::move(sequences));
  s->x = x;
  s->y = y;
  return s;
}

// A 450 x 510 sheet holds 3 x 3 cells of 150 x 170, of which eight are used. At 500 ms a round,
// each frame lasts 62.5 ms.
platform::SpritePtr character(const generic_5x5::Config& c, const char* file, const char* sequence,
                              float x, float y) {
  platform::SpriteSequence seq;
  seq.name = sequence;
  seq.start = 1;
  seq.count = 8;
  seq.time = 500;
  seq.loop_count = 0;
  return sheet_sprite(board_file(c, file), x, y, 150, 170, 8, 450, 510, {seq});
}

}  // namespace

// A width of exactly 1000 already takes 0.7. Board, multipliers and dice share this scale, so a
// change here must suit all three.
Offset offset(float game_r) {
  return {game_r < 1000 ? 0.8f : 0.7f, 0.7f};
}

platform::ImagePtr background_image(const generic_5x5::Config& c, float x, float y) {
  return image(board_file(c, "background.png"), x, y, c.nuv->screen_w, c.nuv->screen_h);
}

platform::ImagePtr board_image(const generic_5x5::Config& c, float x, float y) {
  auto img = image(board_file(c, "board.png"), x, y, c.nuv->screen_w, c.nuv->screen_h);
  const Offset o = offset(c.nuv->game_r);
  img->x_scale = o.x;
  img->y_scale = o.y;
  return img;
}

// Has the size and scale of board_image, so that both layers line up when placed at the same
// point. Board 2 reads board-2-multiplier.png.
platform::ImagePtr multiplier_image(const generic_5x5::Config& c, float x, float y, int board) {
  auto img = image(board_file(c, "board-" + std::to_string(board) + "-multiplier.png"), x, y,
                   c.nuv->screen_w, c.nuv->screen_h);
  const Offset o = offset(c.nuv->game_r);
  img->x_scale = o.x;
  img->y_scale = o.y;
  return img;
}

// Height is tested first: above 640 the width no longer matters and x stays 0.81. On lower screens
// a `game_r` of 980 gives 0.83 and a shift of 5 to the left, 960 gives 0.78, and 1000 or more
// keeps the defaults.
platform::ImagePtr background_parade(const generic_5x5::Config& c, float x, float y) {
  auto img = image(board_file(c, "background-parade.png"), x, y, 564, 277);
  const Parameter& p = *c.nuv;
  img->x_scale = 0.81f;
  img->y_scale = 0.78f;
  if (p.screen_h > 640) {
    img->y_scale = 0.88f;
  } else if (p.game_r > 960 && p.game_r < 1000) {
    img->x -= 5;
    img->x_scale = 0.83f;
  } else if (p.game_r <= 960) {
    img->x_scale = 0.78f;
  }
  return img;
}

platform::ImagePtr character_image(const generic_5x5::Config& c, float x, float y,
                                   const std::string& name) {
  return image(board_file(c, name + ".png"), x, y, 130, 147);
}

platform::SpritePtr robber_sprite(const generic_5x5::Config& c, float x, float y) {
  return character(c, "robber.png", "idle", x, y);
}
platform::SpritePtr robber_run_sprite(const generic_5x5::Config& c, float x, float y) {
  return character(c, "robber-run.png", "run", x, y);
}
platform::SpritePtr copper_sprite(const generic_5x5::Config& c, float x, float y) {
  return character(c, "copper.png", "idle", x, y);
}
platform::SpritePtr copper_run_sprite(const generic_5x5::Config& c, float x, float y) {
  return character(c, "copper-run.png", "run", x, y);
}

platform::SpritePtr dice_sprite(const generic_5x5::Config& c, float x, float y,
                                const std::string& colour) {
  std::vector<platform::SpriteSequence> sequences;
  for (int n = 1; n <= 6; ++n) {
    platform::SpriteSequence s;
    s.name = "dice" + std::to_string(n);
    s.start = 1;
    s.count = n;
    // The time grows with the face, 100 ms for each frame after the first: "dice3" takes 200 ms
    // and "dice1" takes 0.
    s.time = (n - 1) * 100.0;
    s.loop_count = 1;
    sequences.push_back(s);
  }
  platform::SpriteSequence loop;
  loop.name = "loop";
  loop.start = 1;
  loop.count = 6;
  loop.time = 500;
  loop.loop_count = 0;
  sequences.push_back(loop);
  // Six frames of 103 fill 618 of the sheet's 620 pixels.
  auto s = sheet_sprite(board_file(c, "dice/" + colour + "/" + colour + "-dice-animation.png"), x,
                        y, 103, 114, 6, 620, 114, std::move(sequences));
  const Offset o = offset(c.nuv->game_r);
  s->x_scale = o.x;
  s->y_scale = o.y;
  return s;
}

// The sheet holds 5 columns and 4 rows, which makes the 20 frames of 50 ms each.
platform::SpritePtr jail_fight_sprite(const generic_5x5::Config& c, float x, float y) {
  platform::SpriteSequence once;
  once.name = "once";
  once.start = 1;
  once.count = 20;
  once.time = 1000;
  once.loop_count = 1;
  return sheet_sprite(board_file(c, "fight.png"), x, y, 224, 208, 20, 1130, 840, {once});
}

}  // namespace app::engine::drovel_slot::board::gui
