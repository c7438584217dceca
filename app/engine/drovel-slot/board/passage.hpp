#pragma once
// One character walking the board: its standing and running sprites (scaled 0.7, facing right)
// on the square it stands on, and the step to the next square of the ring.

#include <string>

#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace board {

inline constexpr int kSquares = 18;
inline constexpr float kCharacterScale = 0.7f;
inline constexpr double kStepSlideMs = 100;

// Where the ring lies: the start square's point and the step lengths.
struct Track {
  float start_x = 0, start_y = 0;
  float step_x = 0, step_y = 0;
  bool short_fifteen = false;  // the step onto square 15 is 7 points shorter
};

// The ring on a screen of right edge `game_r` and height `screen_h`.
Track track(float game_r, float screen_h);

class Passage {
 public:
  // A character ("robber" or "cop") standing on the start square in `parent`, its standing
  // sprite playing.
  Passage(platform::Group& parent, const generic_5x5::Config& c, std::string character,
          const Track& track);
  ~Passage();
  Passage(const Passage&) = delete;
  Passage& operator=(const Passage&) = delete;

  // Shows and plays the standing sprite; hides the running one back on its first frame.
  void idle();
  // Hides the standing sprite back on its first frame; shows and plays the running one.
  void run();
  // One square forward: both sprites slide there in 100 ms; they face left from square 7 and
  // right again from square 16.
  void move();

  std::string character;
  int position_count = 0;  // the square it stands on, 0 ... 17
  float starting_x = 0, starting_y = 0;
  Track track;
  platform::SpritePtr character_sprite, character_run_sprite;
  float x = 0, y = 0;  // where it stands (or is going)
};

}  // namespace board
}  // namespace app::engine::drovel_slot
