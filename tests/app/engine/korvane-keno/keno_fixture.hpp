/*
 * Runs the real keno scene against canned replies, so that a test can drive it by taps and by the
 * clock and then read the scene's own objects. SetUp prepares folders, audio, player data, dialog
 * recorders and routes before a test calls enter, which opens the scene and waits until it is
 * usable. From there a test usually calls pick, queues a reply with answer, taps play and advances
 * time. The free functions build game records and replies that agree with themselves, and tests
 * then damage or reorder them to reach one case.
 */
#pragma once
// The keno scene over the in-process network: a session record with a player and a keno title,
// the scene registered, the queue's dialogs and banners replaced by recorders that close 100 ms
// after they open, and `/keno_play` answered from a list the test fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "engine/korvane-keno/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "support/led_digits.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace keno_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace keno = app::engine::korvane_keno;
using keno::KenoMain;

inline constexpr const char* kScene = "engine.korvane-keno.main";
inline constexpr double kCloseMs = 100;  // how long a recorded dialog stays open

// A keno game record as the catalogue holds it.
inline json game_record(const std::string& index = "flintkeno", json special_list = json::array()) {
  // Rows are indexed by picks - 1 and prizes by hits - 1. The first row is a single zero, and the
  // loop fills rows for 2 to 10 picks with the square of the hits from two hits up: four picks
  // give 0, 4, 9, 16.
  json table = json::array({json::array({0})});
  for (int p = 2; p <= 10; ++p) {
    json row = json::array();
    for (int h = 1; h <= p; ++h) row.push_back(h < 2 ? 0 : h * h);
    table.push_back(row);
  }
  // Replaces the row for ten picks with uneven prizes, so a test can tell each row of the ticket
  // apart.
  table[9] = {0, 0, 0, 1, 4, 10, 25, 125, 500, 1000};
  json split = json::array();
  // Only the last three entries pay: 50, 150 and 500 for 18, 19 and 20.
  for (int i = 1; i <= 20; ++i) split.push_back(i == 18 ? 50 : i == 19 ? 150 : i == 20 ? 500 : 0);
  return {{"id", 9},           {"index", index},         {"type", "keno"},
          {"spot_count", 80},  {"card_split", 40},       {"pick_min", 2},
          {"pick_max", 10},    {"ball_count", 20},       {"special_list", special_list},
          {"paytable", table}, {"paytable_split", split}};
}

// A draw of 20 balls: the first `hits` are picks, the others numbers not picked.
inline json balls_for(const std::vector<std::int64_t>& picks, int hits) {
  // Hits come first in draw order, capped by the number of picks. The rest is filled from 1
  // upwards, passing over all picks, so a pick beyond `hits` is never drawn by chance. Picks 3 and
  // 7 with one hit give 3, 1, 2, 4, 5, 6, 8 and so on to 21.
  json balls = json::array();
  for (int i = 0; i < hits && i < static_cast<int>(picks.size()); ++i)
    balls.push_back({{"index", picks[static_cast<std::size_t>(i)]}, {"matched", true}});
  for (int n = 1; balls.size() < 20; ++n)
    if (std::find(picks.begin(), picks.end(), n) == picks.end())
      balls.push_back({{"index", n}, {"matched", false}});
  return balls;
}

// A `/keno_play` reply.
inline json keno_reply(const json& balls, std::int64_t win, std::int64_t bet, std::int64_t credits,
                       json awards = json::array()) {
  // Counted from the balls, so match_count agrees with the list unless a test changes one of them
  // afterwards.
  int matches = 0;
  for (const auto& b : balls) matches += b.value("matched", false) ? 1 : 0;
  return {{"code", "success"},
          {"keno_result",
           {{"ball_list", balls},
            {"win", win},
            {"bet", bet},
            {"match_count", matches},
            {"special_win", false},
            {"special_multiplier", 1},
            {"awards", awards}}},
          {"player", {{"credits", credits}}}};
}

class KenoTest : public app_test::AppTest {
 protected:
  // The routes, openers and scenes must stand before enter is called, because the scene starts to
  // use them as it opens.
  void SetUp() override {
    folder_.emplace("bv-keno-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-keno";
    data = &app().make_data();
    data->player.credits = 10000;
    data->player.level = 3;
    data->player.lineBetChoices = {1, 2, 5, 10};
    data->game = game_record();
    app::view::dialog::load();
    for (const char* name : {"view.game_event", "level_up", "gem_result", "hilo", "boost_result"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        // The kind is recorded in place of the opener's name when there is one, which is how
        // "bigwin" gets into shown_items without being a registered name.
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        // Copied out of the request because the timer calls it later, when the reference may no
        // longer hold.
        auto close = r.close;
        platform::timer::perform_with_delay(kCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    keno::register_scene();
    // An empty scene, so that a test can leave keno without building another real one.
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    // With no reply queued, the play gets a draw without hits for the picks just sent. It carries
    // the credits as they stand, with the stake already taken, so applying it changes nothing in
    // the balance.
    net().route("POST", "/keno_play", test_support::queued_replies(replies, [this] {
                  return http::Reply::answer(
                      keno_reply(balls_for(last_picks(), 0), 0, 25, data->player.credits).dump());
                }));
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    // Scenes go first, while the audio and files they may still use are up.
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  // Enters the scene and waits out the opening quick pick.
  void enter(const std::string& index = "flintkeno", json special_list = json::array()) {
    // Replaces the whole game record, so changes made to data->game before this call are lost,
    // while changes to data->player count. The 800 ms cover the opening redraws, which end at 700.
    data->game = game_record(index, std::move(special_list));
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(800);
    ASSERT_TRUE(keno()) << dump();
  }
  KenoMain* keno() const { return keno::running(); }

  // Clears the card and taps the given spots.
  void pick(const std::vector<int>& numbers) {
    // The clear makes every spot unpicked, which is why the default button is the one to tap for
    // each number. Spots count from 1 and the list from 0. The controls must be enabled when this
    // is called.
    tap(*keno()->console->card_clear_button);
    for (int n : numbers)
      tap(*keno()->card->spot_list.at(static_cast<std::size_t>(n - 1))->default_button);
  }
  std::vector<std::int64_t> picks() const { return keno()->card->pick_process(); }
  std::vector<std::int64_t> last_picks() {
    // Empty until a play has been sent; otherwise the picks of the latest request.
    const auto sent = net().requests_to("/keno_play");
    if (sent.empty()) return {};
    return json::parse(sent.back().body)["pick_list"].get<std::vector<std::int64_t>>();
  }
  void answer(const json& reply, double after_ms = 100) {
    // The delay runs on the virtual clock, so the reply arrives only when the test advances that
    // far.
    replies.push_back(http::Reply::answer(reply.dump()).after(after_ms));
  }
  void tap_play() { tap(*keno()->console->play_button); }
  // Holds the play button for `ms`, then lets go.
  void hold_play(double ms) {
    const int touch = press(*keno()->console->play_button);
    advance(ms);
    release(touch);
  }
  std::size_t plays_sent() { return net().requests_to("/keno_play").size(); }
  json play_body(std::size_t i) { return json::parse(net().requests_to("/keno_play").at(i).body); }
  bool console_enabled() const { return keno()->console->play_button->enabled(); }
  bool bar_enabled() const { return keno()->hud_view->store_button->button->enabled(); }
  // Sounds played since the log was last cleared whose file name ends with `suffix`.
  static int played(const std::string& suffix) {
    int n = 0;
    for (const auto& r : platform::audio::log())
      if (r.call == "play" && r.sound.size() >= suffix.size() &&
          r.sound.compare(r.sound.size() - suffix.size(), suffix.size(), suffix) == 0)
        n += 1;
    return n;
  }
  static std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const auto& r : platform::audio::log())
      if (r.call == "play") out.push_back(r.sound.substr(r.sound.rfind('/') + 1));
    return out;
  }
  std::size_t balls_flying() const { return keno()->launcher->ball_list.size(); }

  // Set in SetUp from the app's data and not owned here. The scene gets the same pointer, so tests
  // see its changes directly.
  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  // What the queue opened, in the order of opening.
  std::vector<std::string> shown_items;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace keno_test
