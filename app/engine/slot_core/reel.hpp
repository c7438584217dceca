#pragma once
// One reel on screen: the motion of `ReelMotion` shown by a ring of symbols. A fresh reel shows
// strip entry i (1-based) on slot i; a spin ends with the stop in the middle row. The engine
// hears of each window symbol as the reel stops (its sounds) and says which cells won.

#include <functional>
#include <memory>
#include <vector>

#include "engine/slot_core/reel_motion.hpp"
#include "engine/slot_core/symbol.hpp"
#include "platform/display.hpp"

namespace app::engine::slot_core {

// What the engine does around a reel's stop and win.
struct ReelHooks {
  std::function<void(Symbol&)> symbol_stopped;  // each window symbol, middle row first, then down
  std::function<void()> stopped;                // once per spin, after its symbols
  std::function<bool(int cell)> winning_cell;   // whether a window cell (1-based) won
};

class Reel : public ReelMotion {
 public:
  // Builds reel `id` at (x, y) in `parent` with its fresh layout; the strip holds at least as
  // many entries as the track has slots.
  Reel(platform::Group& parent, int id, std::vector<int> strip, float x, float y, int target_count,
       ReelTrack track, SpeedLaw law, SymbolArt art, ReelHooks hooks, Feed feed = Feed::Forward);
  ~Reel();
  Reel(const Reel&) = delete;
  Reel& operator=(const Reel&) = delete;

  // Starts a spin that stops on the 1-based strip position `t`.
  void play(int t);
  // One frame of motion at the platform's time; nothing unless the reel is active.
  void update();
  // Stops the reel with ring entry `k` (0-based) on the stop slot and tells the hooks.
  void complete(int k);
  // Animates the window symbols whose cells won; each at most once.
  void play_complete();

  std::shared_ptr<platform::Group> view;
  int id = 0;
  std::vector<int> reel_list;
  float x = 0, y = 0;
  SpeedLaw law;
  std::vector<std::unique_ptr<Symbol>> symbol_list;  // one per ring entry

 private:
  std::unique_ptr<Symbol> make_symbol(int strip_position, float sy, int from_index);
  SymbolArt art_;
  ReelHooks hooks_;
};

}  // namespace app::engine::slot_core
