#pragma once
// One reel of the animated titles: `slot_core::ReelMotion` under this engine's speed law shown
// by a column of symbols. While it runs, each symbol that leaves at the bottom comes back at the
// top as the next strip entry; when the stop has come round the column is laid out afresh, each
// symbol easing up into its slot, with one landing sound per visible row.

#include <functional>
#include <memory>
#include <vector>

#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"
#include "engine/slot_core/reel_motion.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/lib/symbol.hpp"

namespace app::engine::wistrel_slot::lib {

// The speed law of every reel: a wind-up at -15, +150 points per frame a second, capped at 43.
inline constexpr slot_core::SpeedLaw kSpeedLaw{-15, 43, 15};
// The strip entries each reel lets pass before its stop, reels 1 to 5.
inline constexpr int kTargetCount[5] = {11, 17, 22, 27, 32};
// How far below its slot a landing symbol starts, and how long it eases up.
inline constexpr float kLandingDrop = 35;
inline constexpr double kLandingMs = 230;

// How a window of `rows` rows shows the strip around its stop.
constexpr slot_core::WindowLayout layout_of(int rows) {
  return rows == 4 ? slot_core::WindowLayout::FourRows : slot_core::WindowLayout::Descending;
}

// The 1-based strip entries a reel stopped on the 1-based `target` shows, slot by slot from the
// hidden one above the window to the hidden one below.
std::vector<int> stopped_entries(int rows, int length, int target);

class Reel {
 public:
  // Reel `id` (1-based) over `strip` at (x, y) in `parent`, in its opening layout: slot s shows
  // strip entry s.
  Reel(const Config& config, Skin& skin, const slot_core::GameRecord& game, platform::Group& parent,
       int id, std::vector<int> strip, float x, float y, int target_count);
  ~Reel();
  Reel(const Reel&) = delete;
  Reel& operator=(const Reel&) = delete;

  // Starts a spin towards the 1-based strip position `target`.
  void play(int target);
  // One frame; nothing unless the reel moves.
  void update();
  // Animates the symbols of the window cells flagged in `cells`.
  void play_payline_win(const std::vector<std::uint8_t>& cells);
  // The same for a scatter win above 0.
  void play_scatter_win(const slot_core::Results& result);
  // Every animated symbol back to its still picture.
  void stop_play_win();

  platform::GroupPtr view;
  int id = 0;
  std::vector<int> reel_list;
  slot_core::ReelMotion motion;
  std::vector<std::unique_ptr<Symbol>> symbol_list;    // one per slot, top to bottom
  std::function<void()> reel_complete;                 // once per spin, after the landing
  std::function<void(const TitleSymbol* art)> landed;  // once per visible row at the landing

 private:
  std::unique_ptr<Symbol> make(int strip_position, float y, int reel_index);
  void complete(int k);
  const Config& config_;
  Skin& skin_;
  const slot_core::GameRecord& game_;
};

}  // namespace app::engine::wistrel_slot::lib
