#pragma once
// The bingo scene over the in-process network: a session record with a player and the partyhall
// record, the scene registered, the queue's dialogs and banners replaced by recorders that close
// 100 ms after they open, and `/bingo_latin_play` answered from a list the test fills.
//
// The replies are built as the dev server would build them from four fixed cards: card c
// (from 0) holds the numbers 3c+1 .. 3c+3 of each column.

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
#include "engine/pimsel-bingo/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace bingo_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
using app::engine::pimsel_bingo::main::MainObject;

inline constexpr const char* kScene = "engine.pimsel-bingo.main";
inline constexpr double kCloseMs = 100;

// The masks of rows 1, 2, 3, rows 1+2 and the whole card, and their patterns.
inline const std::vector<std::int64_t> kMasks = {31, 992, 31744, 1023, 32767};

inline json pattern_of(std::int64_t mask) {
  json cells = json::array();
  for (int k = 0; k < 15; ++k) cells.push_back((mask >> k) & 1);
  return cells;
}

// A partyhall record: 4 cards of 15 spots in rows of 5, 30 balls and 6 extra, 13 patterns (the
// five masks above, then eight more copies of the first row).
inline json game_record() {
  json patterns = json::array(), lines = json::array();
  for (int i = 0; i < 13; ++i) {
    const std::int64_t mask = kMasks[static_cast<std::size_t>(std::min(i, 4))];
    patterns.push_back({{"pattern", pattern_of(i < 5 ? mask : kMasks[0])}, {"paytable", i + 2}});
    lines.push_back({{"spot_mask", i < 5 ? mask : kMasks[0]}});
  }
  return {{"id", 13},
          {"index", "partyhall"},
          {"type", "bingo_latin"},
          {"card_count", 4},
          {"spot_count", 15},
          {"column_count", 4},
          {"draw_count", 30},
          {"draw_extra_count", 6},
          {"pattern_count", 13},
          {"pattern_list", patterns},
          {"payline_list", lines}};
}

inline std::vector<int> card_numbers(int c) {
  std::vector<int> out;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 5; ++column) out.push_back(column * 12 + 3 * c + row + 1);
  return out;
}

// A base draw of 30 balls: card 1's top row and four of its middle row (26 missing), card 4
// whole, and 4 17 30 7 20 33 of cards 2 and 3.
inline std::vector<int> base_draw() {
  return {1,  13, 25, 37, 49, 2,  14, 38, 50, 10, 22, 34, 46, 58, 11,
          23, 35, 47, 59, 12, 24, 36, 48, 60, 4,  17, 30, 7,  20, 33};
}

// What a card shows: its entry of `card_list`.
struct CardState {
  bool enabled = true;
  std::int64_t bet = 62;
  std::int64_t win = 0;
  std::vector<int> lines, patterns, anticipated;
};

inline json card_entry(int c, const CardState& s) {
  const auto numbers = card_numbers(c);
  json index = json::object();
  for (std::size_t k = 0; k < numbers.size(); ++k) index[std::to_string(numbers[k])] = k;
  return {{"enabled", s.enabled},
          {"bet", s.bet},
          {"win", s.win},
          {"spot_list", numbers},
          {"spot_index_list", index},
          {"payline_win_list", s.lines},
          {"pattern_win_list", s.patterns},
          {"pattern_anticipation_list", s.anticipated}};
}

// A `bingo_result` with the four cards as `states` say (missing ones plain).
inline json result(const std::vector<int>& draws, std::int64_t win = 0, std::int64_t bet = 250,
                   std::int64_t draw_bet = 64, std::vector<CardState> states = {},
                   bool extraball = false) {
  states.resize(4);
  json cards = json::array();
  for (int c = 0; c < 4; ++c) cards.push_back(card_entry(c, states[static_cast<std::size_t>(c)]));
  return {{"card_list", cards},         {"card_count", 4},      {"draw_list", draws},
          {"draw_count", draws.size()}, {"win", win},           {"bet", bet},
          {"extraball", extraball},     {"draw_bet", draw_bet}, {"awards", json::array()}};
}

inline std::string reply(const json& r, std::int64_t credits = -1) {
  json j = {{"code", "success"}, {"bingo_result", r}};
  if (credits >= 0) j["player"] = {{"credits", credits}};
  return j.dump();
}

// The draw of the first 30 + n balls of base_draw() and then 26, 3, 15, 27, 39, 51.
inline std::vector<int> with_extras(int n) {
  auto d = base_draw();
  const int extras[] = {26, 3, 15, 27, 39, 51};
  for (int i = 0; i < n; ++i) d.push_back(extras[i]);
  return d;
}

class BingoTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-bingo-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-bingo";
    data = &app().make_data();
    data->player.credits = 10000;
    data->player.level = 3;
    data->player.lineBetChoices = {1, 2, 5, 10};
    data->game = game_record();
    app::view::dialog::load();
    for (const char* name : {"view.game_event", "level_up", "gem_result", "hilo", "boost_result"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        auto close = r.close;
        platform::timer::perform_with_delay(kCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    app::engine::pimsel_bingo::main::register_scene();
    for (const char* s : {"scene.transition", "scene.lobby"})
      platform::scenes().register_scene(s, [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    net().route("POST", "/bingo_latin_play", test_support::queued_replies(replies, [this] {
                  return http::Reply::answer(reply(result({}, 0, 0, 0)));
                }));
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  // Enters the scene and lets the opening reply (the default: no draws) build the board.
  void enter() {
    platform::scenes().goto_scene(kScene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(bingo()) << dump();
  }
  MainObject* bingo() const { return app::engine::pimsel_bingo::main::running(); }
  app::engine::pimsel_bingo::lib::Console& console() const { return bingo()->console; }

  void answer(const json& r, double after = 0) {
    replies.push_back(http::Reply::answer(reply(r)).after(after));
  }
  void tap_play() { tap(*console().play_button); }
  // A base draw from PLAY to the end of its 30 balls.
  void play_game(const json& r) {
    answer(r);
    tap_play();
    advance(3400);
  }
  // Moves the clock in 1 ms steps until `done`, at most `limit` ms; returns the time then.
  double advance_until(const std::function<bool()>& done, double limit = 5000) {
    for (double t = 0; t < limit && !done(); ++t) advance(1);
    return platform::runtime().now();
  }
  void advance_to(double t) { advance(t - platform::runtime().now()); }
  std::size_t plays_sent() { return net().requests_to("/bingo_latin_play").size(); }
  json play_body(std::size_t i) {
    return json::parse(net().requests_to("/bingo_latin_play").at(i).body);
  }
  std::string message() const { return bingo()->message->shown(); }
  // The mark of the spot of card `c` (from 0) at position `k` (from 0).
  std::string mark(int c, int k) const {
    return bingo()
        ->card.list[static_cast<std::size_t>(c)]
        ->spot_list[static_cast<std::size_t>(k)]
        ->state;
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown_items;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace bingo_test
