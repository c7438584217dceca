/*
 * Walks a character round a ring of 18 squares: six steps out along x, three along y, six back and
 * three back. track() turns the screen's size into a start point and step lengths, and the
 * constructor keeps a copy. move() advances the square count and the target point and slides both
 * sprites there, while idle() and run() choose which of the two is seen.
 */
#include "engine/drovel-slot/board/passage.hpp"

#include "engine/drovel-slot/board/gui.hpp"
#include "platform/transition.hpp"

namespace app::engine::drovel_slot::board {

// The x offsets depend on width bands; exactly 1000, and 1045 upward, get none. At 960 by 640, a
// is 10, so the start is (-325, -170) and the steps are about 109.35 and 109.
Track track(float game_r, float screen_h) {
  const float s = screen_h / 640;
  const float a = game_r <= 960 ? 10.f : 0.f;
  const float k = game_r > 960 && game_r < 1000 ? 10.f : 0.f;
  const float m = game_r > 1000 && game_r < 1045 ? 3.5f : 0.f;
  Track t;
  t.start_x = 705 - game_r - 7 * a - 6 * k;
  t.start_y = -170 - (90 * s - 90);
  t.step_x = game_r / 9.2f + a / 2 + 7 * k / 9 - m;
  t.step_y = 108 * s + 1;
  t.short_fifteen = game_r > 1030;
  return t;
}

Passage::Passage(platform::Group& parent, const generic_5x5::Config& c, std::string who,
                 const Track& t)
    : character(std::move(who)),
      starting_x(t.start_x),
      starting_y(t.start_y),
      track(t),
      x(t.start_x),
      y(t.start_y) {
  // Tests the member because `who` has already been moved from. A name other than "robber" gets
  // the copper's sprites.
  const bool robber = character == "robber";
  character_sprite = robber ? gui::robber_sprite(c, x, y) : gui::copper_sprite(c, x, y);
  character_run_sprite = robber ? gui::robber_run_sprite(c, x, y) : gui::copper_run_sprite(c, x, y);
  for (auto* s : {&character_sprite, &character_run_sprite}) {
    (*s)->x_scale = kCharacterScale;
    (*s)->y_scale = kCharacterScale;
    parent.insert(*s);
  }
  character_run_sprite->visible = false;
  character_sprite->play();
}

Passage::~Passage() {
  if (character_sprite) character_sprite->remove_self();
  if (character_run_sprite) character_run_sprite->remove_self();
}

void Passage::idle() {
  character_sprite->visible = true;
  character_sprite->play();
  character_run_sprite->visible = false;
  character_run_sprite->set_sequence("run");
}

void Passage::run() {
  character_sprite->visible = false;
  character_sprite->set_sequence("idle");
  character_run_sprite->visible = true;
  character_run_sprite->play();
}

void Passage::move() {
  position_count += 1;
  const int n = position_count;
  if (n <= 6) {
    x += track.step_x;
  } else if (n <= 9) {
    y += track.step_y;
  } else if (n <= 15) {
    // The shorter step leaves x 7 points past the start column on squares 15 to 17; the return to
    // square 0 removes the difference.
    x -= track.step_x - (n == 15 && track.short_fifteen ? 7.f : 0.f);
  } else {
    y -= track.step_y;
  }
  if (n == 7 || n == 16) {
    const float face = n == 7 ? -kCharacterScale : kCharacterScale;
    character_sprite->x_scale = face;
    character_run_sprite->x_scale = face;
  }
  if (position_count == kSquares) {
    position_count = 0;
    // Back on the start square exactly, whatever the steps added up to.
    x = starting_x;
    y = starting_y;
  }
  // The hidden sprite slides too, so idle() and run() can swap them without a jump.
  for (auto* s : {&character_sprite, &character_run_sprite}) {
    platform::TweenParams slide;
    slide.x = x;
    slide.y = y;
    slide.time = kStepSlideMs;
    platform::transition::to(*s, slide);
  }
}

}  // namespace app::engine::drovel_slot::board
