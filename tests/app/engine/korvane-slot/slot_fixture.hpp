#pragma once
// The slot scene over the in-process network (see support/slot_scene_fixture.hpp) with a
// five-reel title and `/slot_play`.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/payline.hpp"
#include "game_config.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/led_digits.hpp"
#include "support/slot_scene_fixture.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace slot_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
using app::engine::korvane_slot::main::MainObject;

inline constexpr const char* kScene = "engine.korvane-slot.main";
inline constexpr double kCloseMs = test_support::kRecordedCloseMs;

// A bayrunner record: strips of 10 over the title's 13 symbols, 25 lines through the window.
inline json game_record(const std::string& index = "bayrunner", int symbols = 13) {
  // The title's own symbol names where it has an art table, as the title check wants them.
  const auto config = app::engine::korvane_slot::generic_5x5::build(960);
  const auto& art = config->symbol_list;
  const auto table = art.find(index);
  json syms = json::array();
  for (int i = 0; i < symbols; ++i)
    syms.push_back({{"id", table != art.end() && i < static_cast<int>(table->second.size())
                               ? table->second[static_cast<std::size_t>(i)].name
                               : "s" + std::to_string(i)},
                    {"display", "Sym" + std::to_string(i)},
                    {"distribution", {1, 1, 1, 1, 1}}});
  return {{"id", 7},
          {"index", index},
          {"type", "slot"},
          {"line_count", 25},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", test_support::reel_strips(10, 3, symbols)},
          {"payline_list", test_support::window_lines(25, 3)},
          {"symbol_list", syms}};
}

// A spin's `results`: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0,
                    std::int64_t bet = 250) {
  return test_support::spin_results(credits, session, win, bet, 15);
}

inline std::string reply(const json& r) {
  return test_support::spin_reply(r);
}

// The digits an LED field shows, left to right.
using test_support::shown;

inline const test_support::SlotSceneSetup<MainObject> kSetup{
    kScene,
    "bv-slot-scene",
    "dev-slot",
    "/slot_play",
    "view.game_event",
    &app::engine::korvane_slot::main::register_scene,
    &app::engine::korvane_slot::main::running,
    [] { return game_record(); },
    [](std::int64_t credits) { return results(credits); }};

class SlotTest : public test_support::CoreConsoleSlotTest<MainObject> {
 protected:
  SlotTest() : CoreConsoleSlotTest(kSetup) {}
};

}  // namespace slot_test
