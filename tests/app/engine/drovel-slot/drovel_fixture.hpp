#pragma once
// The board-bonus scene over the in-process network: a session record with a player and one of
// the family's titles (strips of 10 over its symbols, 20 lines), the scene registered, the queue's
// dialogs and banners replaced by recorders that close 100 ms after they open, and
// `/drovel_slot_play` answered from a list the test fills.

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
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
#include "support/test_folder.hpp"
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

inline constexpr const char* kScene = "engine.drovel-slot.main";
inline constexpr double kCloseMs = 100;
inline constexpr std::int64_t kStake = 200;  // 10 x 20 lines

// Strip entry i of reel k shows symbol (i * 3 + k) % symbols, unless `strip` is given.
inline json game_record(const std::string& index = "nightheist", json strip = nullptr) {
  const auto config = cfg::build(960);
  const auto& art = config->symbol_list.at(index);
  const int symbols = static_cast<int>(art.size());
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 10; ++i) s.push_back((i * 3 + k) % symbols);
    strips.push_back(strip.is_null() ? s : strip);
  }
  json lines = json::array();
  for (int n = 0; n < 20; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  for (int i = 0; i < symbols; ++i) {
    json s = {{"id", art[static_cast<std::size_t>(i)].name},
              {"display", "Sym" + std::to_string(i)},
              {"distribution", {1, 1, 1, 1, 1}}};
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
  return {{"id", index == "nightheist" ? 6 : 5},
          {"index", index},
          {"type", "slot"},
          {"line_count", 20},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", index == "jollyorchard" ? json::array({strips}) : strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

inline json zeros15() {
  json z = json::array();
  for (int i = 0; i < 15; ++i) z.push_back(0);
  return z;
}

// A spin's `results`: no win, no session, the player's credits as given.
inline json results(std::int64_t credits, int session = 0, std::int64_t win = 0) {
  json r = {{"reel_spin", {1, 2, 3, 4, 5}},
            {"win", win},
            {"bet", kStake},
            {"awards", json::array()},
            {"freespin_session", session},
            {"freespin_award", session == 2 || session == 3 ? 5 : 0},
            {"freespin_index", session == 0 ? 0 : 3},
            {"freespin_win", session == 4 ? 900 : 0},
            {"payline_win_list", json::object()},
            {"payline_win_reel", zeros15()},
            {"scatter_win_reel", zeros15()},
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

inline std::vector<std::string> sounds_played() {
  std::vector<std::string> out;
  for (const auto& r : platform::audio::log())
    if (r.call == "play") out.push_back(r.sound.substr(r.sound.rfind('/') + 1));
  return out;
}

class DrovelTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-drovel-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-drovel";
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.level = 3;
    data->player.facebook_reward = 1;
    data->player.lineBetChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    data->game = game_record();
    app::view::dialog::load();
    for (const char* name :
         {"view.game_event", "level_up", "gem_result", "hilo", "boost_result", "email_award"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        auto close = r.close;
        platform::timer::perform_with_delay(kCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    app::engine::drovel_slot::main::register_scene();
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    net().route("POST", "/drovel_slot_play", test_support::queued_replies(replies, [this] {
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

  void enter(const json& record = game_record()) {
    data->game = record;
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(slot()) << dump();
  }
  MainObject* slot() const { return app::engine::drovel_slot::main::running(); }
  app::engine::slot_core::Console& console() const { return *slot()->console; }

  void answer(const json& r) { replies.push_back(http::Reply::answer(reply(r))); }
  void tap_spin() { tap(*console().play_button); }
  void hold_spin() {
    const int touch = press(*console().play_button);
    advance(1000);
    release(touch);
  }
  void spin_to_end() {
    tap_spin();
    advance(2500);
  }
  bool locked() const { return !console().play_button->enabled(); }
  bool bar_enabled() const { return slot()->hud_view->store_button->button->enabled(); }
  std::size_t spins_sent() { return net().requests_to("/drovel_slot_play").size(); }
  json spin_body(std::size_t i) {
    return json::parse(net().requests_to("/drovel_slot_play").at(i).body);
  }
  // The 0-based strip positions reel `k` (0-based) shows in its window after a spin, top down.
  std::vector<int> window_of(int k) const {
    std::vector<std::pair<float, int>> rows;
    for (const auto& s : slot()->reel_list[static_cast<std::size_t>(k)]->symbol_list)
      if (s->identity_index > 0) rows.emplace_back(s->y, s->reel_index - 1);
    std::sort(rows.begin(), rows.end());
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown_items;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace drovel_test
