#pragma once
// The animated slot scene over the in-process network with the meadowslots pack: a session
// record with a player and a four-row title, the queue's dialogs and banners replaced by
// recorders that close 100 ms after they open, and `/slot_play` answered from a list the test
// fills.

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
#include "support/test_folder.hpp"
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
inline constexpr double kCloseMs = 100;  // how long a recorded dialog stays open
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
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 12; ++i) s.push_back((i * 5 + k) % 11);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 20; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 4) * 5 + k);
    lines.push_back(l);
  }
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
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

// A spin's `results`: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0,
                    std::int64_t bet = 200) {
  json zeros = json::array();
  for (int i = 0; i < kCells; ++i) zeros.push_back(0);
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
    r["payline_win_list"] = {{"0", {win, 1, 3}}};
    r["payline_win"] = win;
    r["payline_win_reel"][5] = 1;
  }
  return r;
}

inline std::string reply(const json& r) {
  return json{{"code", "success"}, {"results", r}}.dump();
}

class WistrelTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-wistrel-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-wistrel";
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.level = 3;
    data->player.facebook_reward = 1;
    data->player.lineBetChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    data->game = game_record();
    app::view::dialog::load();
    ws::main::register_scene();
    for (const char* name : {"engine.wistrel-slot.view.game_event", "level_up", "gem_result",
                             "hilo", "boost_result", "email_award"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        shown_at.push_back(now());
        auto close = r.close;
        platform::timer::perform_with_delay(kCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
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
  MainObject* slot() const { return ws::main::running(); }
  ws::meadowslots::lib::console::Console& console() const {
    return dynamic_cast<ws::meadowslots::lib::console::Console&>(*slot()->console);
  }
  const platform::DisplayObject& spin_button() const { return *console().play_button->view; }

  void answer(const json& r) { replies.push_back(http::Reply::answer(reply(r))); }
  void tap_spin() { tap(spin_button()); }
  // A spin from the console to its completion and 2.5 s of queue.
  void spin_to_end() {
    tap_spin();
    advance(2500);
  }
  // Advances in steps of 10 ms until `done` holds or `ms` passed.
  bool run_for(const std::function<bool()>& done, double ms = 10000) {
    for (double t = 0; t < ms; t += 10) {
      if (done()) return true;
      advance(10);
    }
    return done();
  }
  bool locked() const { return !console().play_button->enabled; }
  std::size_t spins_sent() { return net().requests_to("/slot_play").size(); }
  json spin_body(std::size_t i) { return json::parse(net().requests_to("/slot_play").at(i).body); }
  // The text a LED shows.
  static std::string led_text(const ws::meadowslots::lib::led::Led& led) {
    return led.bet_total_text->text();
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown_items;
  std::vector<double> shown_at;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace wistrel_test
