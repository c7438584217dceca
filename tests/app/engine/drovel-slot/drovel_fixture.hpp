/*
 * Builds a playable game record and default spin replies for the board-bonus scene, and gives the
 * tests a base class that enters the scene with them. The record is generated from the scene's own
 * art table, so its symbols match the pictures in name and order. The setup object ties the
 * scene's registration, its running instance, the spin path and the default replies together for
 * the shared slot fixture. A test calls enter(), with its own record if need be, then queues its
 * replies and spins; window_of() reads the reels once they have stopped.
 */
#pragma once
// The board-bonus scene over the in-process network (see support/slot_scene_fixture.hpp) with
// one of the family's titles (strips of 10 over its symbols, 20 lines) and `/drovel_slot_play`.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/reel.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/led_digits.hpp"
#include "support/slot_scene_fixture.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace drovel_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace cfg = app::engine::drovel_slot::generic_5x5;
using app::engine::drovel_slot::main::MainObject;
using test_support::sounds_played;

inline constexpr const char* kScene = "engine.drovel-slot.main";
inline constexpr double kCloseMs = test_support::kRecordedCloseMs;
inline constexpr std::int64_t kStake = 200;  // 10 x 20 lines

// Strip entry i of reel k shows symbol (i * 3 + k) % symbols, unless `strip` is given.
inline json game_record(const std::string& index = "nightheist", json strip = nullptr) {
  const auto config = cfg::build(960);
  const auto& art = config->symbol_list.at(index);
  const int symbols = static_cast<int>(art.size());
  json strips = test_support::reel_strips(10, 3, symbols);
  // A given strip goes on all the reels, so one stop number shows the same entries on each of
  // them.
  if (!strip.is_null())
    for (auto& s : strips) s = strip;
  json syms = json::array();
  for (int i = 0; i < symbols; ++i) {
    json s = {{"id", art[static_cast<std::size_t>(i)].name},
              {"display", "Sym" + std::to_string(i)},
              {"distribution", {1, 1, 1, 1, 1}}};
    // A board symbol gets three boards of 18 cells valued b * 100 + q, so a value names its own
    // place: 205 is board 2, cell 5.
    if (art[static_cast<std::size_t>(i)].board) {
      json boards = json::array();
      for (int b = 1; b <= 3; ++b) {
        json board = json::array();
        for (int q = 0; q < 18; ++q) board.push_back(b * 100 + q);
        boards.push_back(board);
      }
      s["game_boards"] = boards;
    }
    syms.push_back(s);
  }
  // jollyorchard takes a list of strip sets, so its strips are wrapped once more; nightheist takes
  // the strips bare.
  return {{"id", index == "nightheist" ? 6 : 5},
          {"index", index},
          {"type", "slot"},
          {"line_count", 20},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", index == "jollyorchard" ? json::array({strips}) : strips},
          {"payline_list", test_support::window_lines(20, 3)},
          {"symbol_list", syms}};
}

// One zero for each cell of the window, 5 reels by 3 rows.
inline json zeros15() {
  json z = json::array();
  for (int i = 0; i < 15; ++i) z.push_back(0);
  return z;
}

// A spin's `results`: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0) {
  return test_support::spin_results(credits, session, win, kStake, 15);
}

inline std::string reply(const json& r) {
  return test_support::spin_reply(r);
}

// The values go in by position. The lambdas are needed because game_record and results have
// default arguments, which a pointer to them would lose.
inline const test_support::SlotSceneSetup<MainObject> kSetup{
    kScene,
    "bv-drovel-scene",
    "dev-drovel",
    "/drovel_slot_play",
    "view.game_event",
    &app::engine::drovel_slot::main::register_scene,
    &app::engine::drovel_slot::main::running,
    [] { return game_record(); },
    [](std::int64_t credits) { return results(credits); }};

class DrovelTest : public test_support::CoreConsoleSlotTest<MainObject> {
 protected:
  DrovelTest() : CoreConsoleSlotTest(kSetup) {}

  // Hides the base's enter() so that the record is in place before the scene reads it; the default
  // builds a new record for each call.
  void enter(const json& record = game_record()) {
    data->game = record;
    CoreConsoleSlotTest::enter();
  }
  // The 0-based strip positions reel `k` (0-based) shows in its window after a spin, top down.
  std::vector<int> window_of(int k) const {
    std::vector<std::pair<float, int>> rows;
    // Index 0 marks the hidden symbol outside the window, so it is skipped. reel_index counts from
    // 1, hence the minus one; sorting by y then gives the order from the top. Stop 0 on a strip of
    // 5 gives 4, 0, 1.
    for (const auto& s : slot()->reel_list[static_cast<std::size_t>(k)]->symbol_list)
      if (s->identity_index > 0) rows.emplace_back(s->y, s->reel_index - 1);
    std::sort(rows.begin(), rows.end());
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
  }
};

}  // namespace drovel_test
