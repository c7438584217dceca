#pragma once
// The motion of one reel without its pictures: a ring of entries that winds up, runs down
// through its strip at a speed law of the engine's choosing and stops with a chosen strip
// position on a chosen slot. A symbol host (`Reel`) shows the entries.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace app::engine::slot_core {

// How a spin's speed develops, in points per frame.
struct SpeedLaw {
  double start = 0;         // the first frame's speed; below 0 the column first moves up
  double max = 0;           // the top speed
  double acceleration = 0;  // speed gained per second of elapsed time, before the factor 10
};

// The order in which strip entries enter the reel at the top.
enum class Feed {
  Forward,   // rising strip positions: a stop s shows s+1, s, s-1 from the top
  Backward,  // falling strip positions: a stop s shows s-1, s, s+1 from the top
};

// Where a reel's ring entries rest and run, relative to the reel's centre, top to bottom.
struct ReelTrack {
  std::vector<float> slot_y;  // a hidden slot above, one per window row, a hidden slot below
  float exit = 300;           // an entry whose y passes this leaves at the bottom ...
  float enter = 435;          // ... and comes back at -enter plus its overshoot
  int stop_slot = 2;          // the 0-based slot the stopping entry lands on
};

class ReelMotion {
 public:
  // Told that ring entry `entry` left at the bottom and came back at `y` for `strip_position`.
  using Entered = std::function<void(int entry, int strip_position, float y)>;

  // A reel at rest over a strip of `strip_length` entries (at least the ring's size), every
  // entry on its slot with strip position 0.
  ReelMotion(int strip_length, int target_count, ReelTrack track, Feed feed = Feed::Forward);

  // Starts a spin under `law` that stops on the 1-based strip position `target` once
  // `target_count` entries have entered.
  void start(int target, const SpeedLaw& law);
  // One frame at the time `now_ms`; nothing unless active. Entries move in ring order and
  // `entered` hears of each that came back. Returns the stopping entry on the frame the target
  // crosses the stop line (the reel is then at rest); later entries of one frame win.
  std::optional<int> advance(double now_ms, const Entered& entered);
  // Ends the spin on ring entry `k`: every entry back on a slot, `k` on `stop_slot`. Gives the
  // walk from `k` round the ring as (entry, slot) pairs.
  std::vector<std::pair<int, int>> settle(int k);
  // The strip position `n` steps after `reel_index`, wrapped into 1 ... reel_length.
  int next_index(int n) const;
  // The ring's size: window rows plus the two hidden slots.
  int entry_count() const { return static_cast<int>(track.slot_y.size()); }

  ReelTrack track;
  Feed feed = Feed::Forward;
  int reel_length = 0;
  int target_count = 0;
  int target_index = 0;
  int target_queue = 0;
  int reel_index = 0;  // strip position of the entry that entered last
  double speed = 0;
  double speed_max = 0;
  double acceleration = 0;
  double time_run = 0;
  double time_delta = 0;
  static constexpr double time_fps = 1000;
  std::vector<float> entry_y;       // per ring entry, top to bottom while moving
  std::vector<int> entry_position;  // per ring entry: its 1-based strip position, 0 on a fresh reel
  bool active = false;

 private:
  bool first_frame_ = false;
};

}  // namespace app::engine::slot_core
