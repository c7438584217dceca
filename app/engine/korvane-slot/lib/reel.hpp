#pragma once
// One reel: a ring of five symbols (three in the window, one hidden above and below) that
// winds up, runs down through its strip and stops with the server's stop in the middle row.

#include <array>
#include <memory>
#include <vector>

#include "engine/korvane-slot/lib/symbol.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_slot::lib {

struct SlotMain;

class Reel {
 public:
  // Builds reel `id` (1 ... 5) at (x, y) in `parent` with its fresh layout: ring entry i shows
  // strip entry i (1-based) at slot point i. The strip must hold at least 5 entries.
  Reel(SlotMain& main, platform::Group& parent, int id, std::vector<int> strip, float x, float y,
       int target_count);
  ~Reel();
  Reel(const Reel&) = delete;
  Reel& operator=(const Reel&) = delete;

  // Starts a spin that stops on the 1-based strip position `t`.
  void play(int t);
  // One frame of motion at the platform's time; nothing unless the reel is active.
  void update();
  // Stops the reel with ring entry `k` (0-based) in the middle row.
  void complete(int k);
  // Animates the window's winning symbols of the current result.
  void play_complete();
  // The strip position `n` steps after `reel_index`, wrapped into 1 ... reel_length.
  int next_index(int n) const;

  std::shared_ptr<platform::Group> view;
  int id = 0;
  std::vector<int> reel_list;
  int reel_length = 0;
  float x = 0, y = 0;
  int target_count = 0;
  int target_index = 0;
  int target_queue = 0;
  int reel_index = 0;
  double speed = 0;
  double speed_max = 0;
  double acceleration = 0;
  double time_run = 0;
  double time_delta = 0;
  static constexpr double time_fps = 1000;
  std::array<platform::Point, 5> position_list{};
  static constexpr int symbol_count = 5;
  std::array<std::unique_ptr<Symbol>, 5> symbol_list;  // top to bottom while moving
  bool active = false;

 private:
  std::unique_ptr<Symbol> make_symbol(int strip_position, float sy, int from_index);
  SlotMain& main_;
  bool first_frame_ = false;
};

}  // namespace app::engine::korvane_slot::lib
