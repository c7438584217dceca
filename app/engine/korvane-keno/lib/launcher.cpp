/*
 * Runs one draw: picks a tune, builds a ball for each spot and gives each its start time, then
 * passes landed balls on to the scene. Balls are built with a reference to the launcher and stay
 * in `ball_list` until `reset`, which belongs between two draws because `launch` only appends.
 * `launch_channel` holds the tune's channel, with 0 meaning that none is playing.
 */
#include "engine/korvane-keno/lib/launcher.hpp"

#include "parameter.hpp"

namespace app::engine::korvane_keno::lib {

Launcher::Launcher(Config& c, std::function<void(Ball&)> ball_complete,
                   platform::Lifetime& lifetime, platform::Group& scene_view,
                   platform::Group& game_view, float x, float y, platform::SpritePtr special_sprite)
    : config(c),
      lifetime(lifetime),
      scene_view(scene_view),
      game_view(game_view),
      special_sprite(std::move(special_sprite)),
      ball_complete_(std::move(ball_complete)) {
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  device = skin::launcher_device(c, 0, parameter().game_b - 768);
  view->insert(device.default_);
  view->insert(device.special);
  device.special->visible = false;
}

// The balls refer to this launcher, so they are destroyed while its members still exist.
Launcher::~Launcher() {
  complete();
  ball_list.clear();
}

bool Launcher::is_special(int index) const {
  for (const SpecialBall& s : config.game.special_list)
    if (s.index == index) return true;
  return false;
}

// Adds up the delays of the balls before `index`. With delays of 200 and 1000 and ball 2 special,
// ball 3 is due at 200 + 1000 = 1200, and ball 1 at 0.
double Launcher::due_time(int index) const {
  double t = 0;
  for (int i = 1; i < index; ++i)
    t += is_special(i) ? config.t->launcher.special_delay : config.t->launcher.default_delay;
  return t;
}

void Launcher::launch(const std::vector<Spot*>& spots) {
  const auto& music = config.audio.launcher_music;
  // The distribution includes its upper bound, hence the - 1. The chosen entry may be null, and
  // the draw then runs without a tune.
  const auto& tune = music[std::uniform_int_distribution<std::size_t>(0, music.size() - 1)(random)];
  if (tune) {
    platform::audio::PlayOptions opt;
    opt.loops = platform::audio::kLoopForever;
    launch_channel = platform::audio::play(tune, opt);
  }
  device.default_->visible = true;
  device.special->visible = false;
  const Title::Launcher& l = config.t->launcher;
  double due = 0;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const bool special = is_special(index);
    auto ball = std::make_unique<Ball>(*this, config, index,
                                       special ? BallType::Special : BallType::Default, spots[i], 0,
                                       l.start_position, l.ball_width, l.ball_height);
    view->insert(ball->view);
    const double delay = special ? l.special_delay : l.default_delay;
    // The ball's own machine comes first and the other one second, so the two swap for a special
    // ball.
    if (special)
      ball->launch_init(device.special, device.default_, delay, due, special_sprite);
    else
      ball->launch_init(device.default_, device.special, delay, due, special_sprite);
    due += delay;
    ball_list.push_back(std::move(ball));
  }
  if (config.audio.pan_sizzle) {
    auto sizzle = config.audio.pan_sizzle;
    platform::timer::perform_with_delay(
        l.pan_sizzle_at, [sizzle](const platform::TimerEvent&) { play_sound(sizzle); }, 1,
        &lifetime);
  }
}

void Launcher::ball_complete(Ball& ball) {
  // Compares with the configured count, not the list's size, so `spots` must hold `ball_count`
  // entries for the tune to end here.
  if (ball.index == config.game.ball_count) complete();
  if (ball_complete_) ball_complete_(ball);
}

void Launcher::complete() {
  if (launch_channel > 0) platform::audio::stop(launch_channel);
  // Clearing the channel makes a second call harmless, as when the destructor follows a finished
  // draw.
  launch_channel = 0;
}

void Launcher::reset() {
  ball_list.clear();
}

}  // namespace app::engine::korvane_keno::lib
