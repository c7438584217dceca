/*
 * Moves a ring of entries down past a centre line and feeds strip positions in at the top. `start`
 * sets the counters back so that the target enters as the last counted entry, `advance` moves the
 * ring by one frame, and `settle` puts it on its resting slots. `advance` leaves the reel active,
 * so its caller must pass the returned entry to `settle`.
 */
#include "engine/slot_core/reel_motion.hpp"

namespace app::engine::slot_core {

ReelMotion::ReelMotion(int strip_length, int target_count_, ReelTrack track_, Feed feed_)
    : track(std::move(track_)),
      feed(feed_),
      reel_length(strip_length),
      target_count(target_count_) {
  entry_y = track.slot_y;
  entry_position.assign(track.slot_y.size(), 0);
}

int ReelMotion::next_index(int n) const {
  int i = reel_index + n;
  // One wrap is enough only while n stays within one strip length, so `start` reduces target_count
  // modulo the strip.
  if (i < 1) i += reel_length;
  if (i > reel_length) i -= reel_length;
  return i;
}

void ReelMotion::start(int target, const SpeedLaw& law) {
  target_index = target;
  target_queue = target_count;
  time_run = 0;
  first_frame_ = true;
  speed = law.start;
  speed_max = law.max;
  acceleration = law.acceleration;
  // The target is the target_count-th entry to come in.
  reel_index = target;
  // Forward on 30 entries, target 4 and target_count 20 start at 4 + 10 = 14; twenty steps later
  // the index wraps to 4.
  reel_index = feed == Feed::Forward
                   ? next_index(((-target_count) % reel_length + reel_length) % reel_length)
                   : next_index(target_count % reel_length);
  active = true;
}

std::optional<int> ReelMotion::advance(double now_ms, const Entered& entered) {
  if (!active) return std::nullopt;
  if (first_frame_) {
    time_run = now_ms;
    first_frame_ = false;
  }
  time_delta = (now_ms - time_run) / time_fps;
  time_run = now_ms;
  speed += acceleration * time_delta * 10;
  if (speed > speed_max) speed = speed_max;

  const int step = feed == Feed::Forward ? 1 : -1;
  std::optional<int> stop;
  for (int k = 0; k < entry_count(); ++k) {
    const auto e = static_cast<std::size_t>(k);
    const float ny = entry_y[e] + static_cast<float>(speed);
    entry_y[e] = ny;
    // True on the frame an entry passes y 0 from above. A negative speed cannot match, and
    // target_queue holds off an entry still showing the target from the last spin.
    if (entry_position[e] == target_index && ny >= 0 && ny < speed && target_queue <= 0) stop = k;
    if (ny > track.exit) {
      reel_index = next_index(step);
      target_queue -= 1;
      entry_y[e] = -track.enter + (ny - track.exit);
      entry_position[e] = reel_index;
      if (entered) entered(k, reel_index, entry_y[e]);
    }
  }
  return stop;
}

std::vector<std::pair<int, int>> ReelMotion::settle(int k) {
  active = false;
  const int n = entry_count();
  std::vector<std::pair<int, int>> walk;
  walk.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int entry = (k + i) % n;
    const int slot = (track.stop_slot + i) % n;
    entry_y[static_cast<std::size_t>(entry)] = track.slot_y[static_cast<std::size_t>(slot)];
    walk.emplace_back(entry, slot);
  }
  return walk;
}

}  // namespace app::engine::slot_core
