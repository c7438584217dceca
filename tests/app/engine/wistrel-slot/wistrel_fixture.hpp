#pragma once
// The animated slot scene over the in-process network (see support/slot_scene_fixture.hpp) with
// the meadowslots pack: a four-row title and `/slot_play`.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "engine/wistrel-slot/meadowslots/lib/console.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/slot_scene_fixture.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace wistrel_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace ws = app::engine::wistrel_slot;
using ws::main::MainObject;

inline constexpr const char* kScene = "engine.wistrel-slot.main";
inline constexpr double kCloseMs = test_support::kRecordedCloseMs;
inline constexpr int kCells = 20;

// The art names of the title, in its order.
inline std::vector<std::string> art_names() {
  std::vector<std::string> out;
  const auto config = ws::meadowslots::config::build(960);
  for (const auto& s : config->symbol) out.push_back(s.name);
  return out;
}

// A meadowslots record: strips of 12 over its 11 symbols, 20 lines through the four rows.
inline json game_record(const std::string& index = "meadowslots") {
  json syms = json::array();
  const auto names = art_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    syms.push_back({{"id", names[i]}, {"display", names[i] == "wild" ? "Wild" : names[i]}});
  return {{"id", 3},
          {"index", index},
          {"type", "slot"},
          {"line_count", 20},
          {"reel_column_count", 5},
          {"reel_row_count", 4},
          {"reel_list", test_support::reel_strips(12, 5, 11)},
          {"payline_list", test_support::window_lines(20, 4)},
          {"symbol_list", syms}};
}

// A spin's `results` over the 20 cells: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0,
                    std::int64_t bet = 200) {
  json r = test_support::spin_results(credits, session, win, bet, kCells);
  if (win > 0) {
    r["payline_win_list"] = {{"0", {win, 1, 3}}};
    r["payline_win"] = win;
  }
  return r;
}

inline std::string reply(const json& r) {
  return test_support::spin_reply(r);
}

inline const test_support::SlotSceneSetup<MainObject> kSetup{
    kScene,
    "bv-wistrel-scene",
    "dev-wistrel",
    "/slot_play",
    "engine.wistrel-slot.view.game_event",
    &ws::main::register_scene,
    &ws::main::running,
    [] { return game_record(); },
    [](std::int64_t credits) { return results(credits); }};

class WistrelTest : public test_support::SlotSceneTest<MainObject> {
 protected:
  WistrelTest() : SlotSceneTest(kSetup) {}

  ws::meadowslots::lib::console::Console& console() const {
    return dynamic_cast<ws::meadowslots::lib::console::Console&>(*slot()->console);
  }
  const platform::DisplayObject& spin_button() const { return *console().play_button->view; }

  void tap_spin() override { tap(spin_button()); }
  // Advances in steps of 10 ms until `done` holds or `ms` passed.
  bool run_for(const std::function<bool()>& done, double ms = 10000) {
    for (double t = 0; t < ms; t += 10) {
      if (done()) return true;
      advance(10);
    }
    return done();
  }
  bool locked() const { return !console().play_button->enabled; }
  // The text a LED shows.
  static std::string led_text(const ws::meadowslots::lib::led::Led& led) {
    return led.bet_total_text->text();
  }
};

}  // namespace wistrel_test
