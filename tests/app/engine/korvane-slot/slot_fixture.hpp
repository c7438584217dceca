#pragma once
// The slot scene over the in-process network: a session record with a player and a five-reel
// title, the scene registered, the queue's dialogs and banners replaced by recorders that close
// 100 ms after they open, and `/slot_play` answered from a list the test fills.

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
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
#include "support/test_folder.hpp"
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
inline constexpr double kCloseMs = 100;  // how long a recorded dialog stays open

// A bayrunner record: strips of 10 over the title's 13 symbols, 25 lines through the window.
inline json game_record(const std::string& index = "bayrunner", int symbols = 13) {
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 10; ++i) s.push_back((i * 3 + k) % symbols);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 25; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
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
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

// A spin's `results`: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0,
                    std::int64_t bet = 250) {
  json zeros = json::array();
  for (int i = 0; i < 15; ++i) zeros.push_back(0);
  json r = {{"reel_spin", {1, 2, 3, 4, 5}},
            {"win", win},
            {"bet", bet},
            {"awards", json::array()},
            {"freespin_session", session},
            {"freespin_award", session == 2 || session == 3 ? 5 : 0},
            {"freespin_index", session == 0 ? 0 : 3},
            {"freespin_win", session == 4 ? 900 : 0},
            {"payline_win_list", json::object()},
            {"payline_win_reel", zeros},
            {"scatter_win_reel", zeros},
            {"scatter_win", 0},
            {"player", {{"credits", credits}}}};
  if (win > 0) {
    r["payline_win_list"] = {{"0", {win, 2, 3}}};
    r["payline_win_reel"][5] = 1;
  }
  return r;
}

inline std::string reply(const json& r) {
  return json{{"code", "success"}, {"results", r}}.dump();
}

// The digits an LED field shows, left to right.
using test_support::shown;

class SlotTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-slot-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-slot";
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.level = 3;
    data->player.facebook_reward = 1;  // the end banner without its share variant
    data->player.lineBetChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    data->game = game_record();
    app::view::dialog::load();
    for (const char* name :
         {"view.game_event", "level_up", "gem_result", "hilo", "boost_result", "email_award"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        shown_at.push_back(now());
        auto close = r.close;
        platform::timer::perform_with_delay(kCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    app::engine::korvane_slot::main::register_scene();
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    net().route("POST", "/slot_play", test_support::queued_replies(replies, [this] {
                  return http::Reply::answer(reply(results(data->player.credits)));
                }));
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  void enter() {
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(slot()) << dump();
  }
  MainObject* slot() const { return app::engine::korvane_slot::main::running(); }
  app::engine::slot_core::Console& console() const { return *slot()->console; }

  void answer(const json& r) { replies.push_back(http::Reply::answer(reply(r))); }
  void tap_spin() { tap(*console().play_button); }
  // Holds the spin button until automatic play starts, then lets go: one spin, AUTO on.
  void hold_spin() {
    const int touch = press(*console().play_button);
    advance(1000);
    release(touch);
  }
  // A spin from the console to its completion and 2 s of queue.
  void spin_to_end() {
    tap_spin();
    advance(2500);
  }
  bool locked() const { return !console().play_button->enabled(); }
  bool bar_enabled() const { return slot()->hud_view->store_button->button->enabled(); }
  std::size_t spins_sent() { return net().requests_to("/slot_play").size(); }
  json spin_body(std::size_t i) { return json::parse(net().requests_to("/slot_play").at(i).body); }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown_items;
  std::vector<double> shown_at;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace slot_test
