#pragma once
// The animated slot scene with the grimparty pack: its record (13 symbols, ten lines over three
// rows), spin results of 15 cells, and `/slot_play` answered from the fixture's list with
// grimparty's form.

#include "engine/wistrel-slot/grimparty/config.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {

inline constexpr int kGrimCells = 15;

// A grimparty record: strips of 13 over its 13 symbols, ten lines through the three rows.
inline json grim_record() {
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 13; ++i) s.push_back((i * 3 + k) % 13);
    strips.push_back(s);
  }
  json lines = json::array();
  for (int n = 0; n < 10; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % 3) * 5 + k);
    lines.push_back(l);
  }
  json syms = json::array();
  const auto config = ws::grimparty::config::build(960);
  for (const auto& s : config->symbol) syms.push_back({{"id", s.name}});
  return {{"id", 4},
          {"index", "grimparty"},
          {"type", "slot"},
          {"line_count", 10},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", strips},
          {"payline_list", lines},
          {"symbol_list", syms}};
}

// A grimparty spin's `results`: the player's credits as given, a line win when `win` > 0.
inline json grim_results(std::int64_t credits, std::int64_t win = 0, int session = 0) {
  json zeros = json::array();
  for (int i = 0; i < kGrimCells; ++i) zeros.push_back(0);
  json r = {{"reel_spin", {1, 2, 3, 4, 5}},
            {"win", win},
            {"bet", 100},
            {"awards", json::array()},
            {"freespin_session", session},
            {"freespin_award", session == 2 || session == 3 ? 15 : 0},
            {"freespin_index", session == 0 ? 0 : 3},
            {"freespin_win", 0},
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

class GrimpartyTest : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    ws::grimparty::config::register_pack();
    data->game = grim_record();
    // The intro stays away unless a test asks for it.
    platform::prefs::save({{"grimparty.intro_show", false}});
    net().route("POST", "/slot_play", test_support::queued_replies(replies, [this] {
                  return http::Reply::answer(reply(grim_results(data->player.credits)));
                }));
  }
  // Queues a spin that stakes 100 and wins `win`.
  void answer_win(std::int64_t win) { answer(grim_results(data->player.credits - 100 + win, win)); }
};

}  // namespace wistrel_test
