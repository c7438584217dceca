#pragma once
// What the family's reels and symbols read of the slot scene's main object.

#include <functional>
#include <optional>

#include "engine/slot_core/record.hpp"
#include "engine/slot_core/symbol.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace lib {

struct SlotMain {
  generic_5x5::Config* config = nullptr;
  const slot_core::GameRecord* game = nullptr;
  std::optional<slot_core::Results> result;  // the last reply's results
  std::function<void()> reel_complete;       // each reel calls it once when it stops
  // Hands a winning safe, with its reel's group, to the "Pick a Win" collection.
  std::function<void(slot_core::Symbol& symbol, platform::Group& reel_view)> collect_safe;
};

}  // namespace lib
}  // namespace app::engine::drovel_slot
