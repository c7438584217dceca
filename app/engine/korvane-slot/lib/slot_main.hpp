#pragma once
// What the default engine's reel hooks read of the slot scene's main object.

#include <functional>
#include <optional>

#include "engine/slot_core/record.hpp"

namespace app::engine::korvane_slot {
namespace generic_5x5 {
struct Config;
}
namespace lib {

struct SlotMain {
  generic_5x5::Config* config = nullptr;
  const slot_core::GameRecord* game = nullptr;
  int bonus_symbol = 0;     // 1-based art entry of the bonus symbol; 0: the title has none
  bool bonus_valid = true;  // the bonus chain of this spin is unbroken
  std::optional<slot_core::Results> result;  // the last reply's results
  std::function<void()> reel_complete;       // each reel calls it once when it stops
};

}  // namespace lib
}  // namespace app::engine::korvane_slot
