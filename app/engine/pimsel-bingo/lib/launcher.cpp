/*
 * Runs the draw: an intro of letters, then numbered balls dropped into tubes while the big ball in
 * the window shows each one. launch starts a chain of one-shot timers, each step sending one ball
 * through launch_one; a landed ball comes back through ball_complete to the host, and the last one
 * of the reply also ends the play. ball_index, column_index and the two positions carry over
 * between balls, so launch_extra goes on where the draw stopped, provided no reset came between.
 */
#include "engine/pimsel-bingo/lib/launcher.hpp"

#include "engine/pimsel-bingo/lib/host.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
#include "platform/audio.hpp"

namespace app::engine::pimsel_bingo::lib {

Launcher::~Launcher() {
  destroy();
}

platform::GroupPtr Launcher::init(float x, float y) {
  const partyhall::Config& c = main_.config();
  group = platform::display::new_group();
  group->name = "launcher";
  group->x = x;
  group->y = y;
  group->set_mask(partyhall::gui::bingo_mask(c), c.screen_width, c.screen_height);
  extraball_button =
      partyhall::gui::extraball_button(c.balldraw.position.x, c.balldraw.position.y, 100, 100);
  group->insert(extraball_button);
  return group;
}

void Launcher::big_ball(BallKind kind, int value, const std::string& letter, Leave leave) {
  if (balldraw) {
    // A big ball that stayed leaves; one still on its way is taken off at once.
    if (balldraw->group && !balldraw->group->removed()) {
      // Any ball not yet removed is sent out, arrived or not. Letting go of its group first keeps
      // the BallDraw destructor from removing it in mid-exit.
      balldraw->transition_out();
      balldraw->group.reset();
    }
    balldraw.reset();
  }
  balldraw = std::make_unique<BallDraw>(main_.config(), *group, kind, ball_index, value, letter);
  balldraw->transition_init(leave);
}

void Launcher::intro_init() {
  intro_index = 0;
  intro_step();
  const auto& l = main_.config().launcher;
  // The first letter has already dropped, so with five letters ticks 1 to 4 bring the rest and
  // tick 5 plays the closing sound. intro_count must be at least the number of letters for that
  // tick to come.
  intro_timer = platform::timer::perform_with_delay(
      l.intro_time, [this](const platform::TimerEvent&) { intro_step(); }, l.intro_count,
      &main_.timers());
}

void Launcher::intro_step() {
  const partyhall::Config& c = main_.config();
  intro_index += 1;
  const auto letters = static_cast<int>(c.launcher.intro_list.size());
  if (intro_index <= letters) {
    platform::audio::play(c.audio.ball_drop);
    big_ball(BallKind::Letter, 0, c.launcher.intro_list[static_cast<std::size_t>(intro_index - 1)],
             intro_index < letters ? Leave::AfterArriving : Leave::Stay);
    return;
  }
  platform::audio::play(c.audio.win_mid);
  intro_end();
}

void Launcher::intro_end() {
  if (intro_timer) platform::timer::cancel(intro_timer);
  intro_timer = 0;
}

void Launcher::open_tube() {
  const auto& l = main_.config().launcher;
  // With no tube left the old source and target stay in force, and further balls go on stacking
  // from there.
  if (column_index < 1 || column_index > static_cast<int>(l.position.size())) return;
  position_source = l.position[static_cast<std::size_t>(column_index - 1)];
  position_target = {position_source.x + l.target_position.x,
                     position_source.y + l.target_position.y};
  column_index += 1;
}

void Launcher::launch() {
  // A game may start during the intro, whose next letter would otherwise push the drawn number out
  // of the window.
  intro_end();
  ball_index = 1;
  column_index = 1;
  open_tube();
  launch_chain();
}

void Launcher::launch_chain() {
  launch_timer = 0;
  if (ball_index > main_.result().draw_count) return;
  platform::audio::play(main_.config().audio.ball_drop);
  launch_one();
  // Checked again because launch_one has moved ball_index on; after the last ball no timer is left
  // waiting.
  if (ball_index > main_.result().draw_count) return;
  launch_timer = platform::timer::perform_with_delay(
      main_.config().launcher.launch_delay, [this](const platform::TimerEvent&) { launch_chain(); },
      1, &main_.timers());
}

void Launcher::launch_extra() {
  platform::audio::play(main_.config().audio.ball_droplong);
  launch_one();
}

void Launcher::launch_one() {
  const partyhall::Config& c = main_.config();
  const Result& r = main_.result();
  const GameRecord& g = main_.game();
  if (ball_index < 1 || ball_index > static_cast<int>(r.draw_list.size())) return;
  const int value = r.draw_list[static_cast<std::size_t>(ball_index - 1)];
  // The last ball of the regular draw and every extra ball stay in the window; the earlier ones
  // pass through.
  const bool passes = main_.mode() == Mode::Play && ball_index < g.draw_count;
  big_ball(BallKind::Number, value, "", passes ? Leave::AfterArriving : Leave::Stay);
  auto ball =
      std::make_unique<Ball>(c, *group, ball_index, value, position_source.x, position_source.y);
  ball->launch(position_target.x, position_target.y, main_.timers(),
               [this](const Ball& landed) { ball_complete(landed); });
  ball_list.push_back(std::move(ball));
  position_target.x += c.launcher.target_offset.x;
  position_target.y += c.launcher.target_offset.y;
  ball_index += 1;
  // With 30 balls and 3 columns a tube takes 10: after ball 10 the index is 11, and 10 % 10 == 0
  // opens the next tube for ball 11. The test on per_tube avoids a modulo by zero.
  const int per_tube = g.draw_count / std::max(1, c.launcher.column_count);
  if (per_tube > 0 && (ball_index - 1) % per_tube == 0) open_tube();
}

void Launcher::ball_complete(const Ball& ball) {
  // Read before the host gets the ball, so nothing below depends on the ball still existing.
  const int index = ball.index;
  main_.ball_complete(ball);
  if (index == main_.result().draw_count) main_.play_complete();
}

void Launcher::reset() {
  if (launch_timer) platform::timer::cancel(launch_timer);
  launch_timer = 0;
  // Destroying the balls cancels their landings, so none reports after a reset. The big ball in
  // the window is left as it is.
  ball_list.clear();
  ball_index = 0;
  column_index = 0;
}

void Launcher::extraball_on() {
  // One listener at a time: a second would start two plays with one tap.
  if (extraball_listener || !extraball_button) return;
  extraball_listener =
      extraball_button->add_tap_listener(main_.timers().guard([this](const platform::TapEvent&) {
        main_.set_mode(Mode::PlayExtraball);
        main_.play();
        return true;
      }));
}

void Launcher::extraball_off() {
  if (extraball_listener && extraball_button) extraball_button->remove_listener(extraball_listener);
  extraball_listener = 0;
}

void Launcher::destroy() {
  intro_end();
  reset();
  extraball_off();
  balldraw.reset();
  if (group) group->remove_self();
  group.reset();
}

}  // namespace app::engine::pimsel_bingo::lib
