/*
 * Checks the arithmetic of cells, windows and lines, and the two readers that turn JSON into a
 * game record and a spin's results. Both readers work whole or not at all: they give a value, or
 * nothing and the name of the field that was refused. The results reader needs the game record as
 * well, because strip lengths, line count and symbol count set the limits for a reply. The refusal
 * tests start from one usable fixture and spoil a single thing, so the reported field can be
 * traced to that change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/slot_core/geometry.hpp"
#include "engine/slot_core/record.hpp"

namespace {

using namespace app::engine::slot_core;
using nlohmann::json;

// A small title: strips of 20 and 5 entries, 3 symbols, 3 lines.
json fixture_game() {
  // Symbols repeat 0, 1, 2 along the strip, so each entry is a valid index into the three symbols.
  // Reel 2 alone has the short strip of 5, which lets the tests tell a limit per strip from a
  // common one.
  json strip20 = json::array();
  for (int i = 0; i < 20; ++i) strip20.push_back(i % 3);
  return {{"id", 7},
          {"index", "bayrunner"},
          {"line_count", 3},
          {"reel_column_count", 5},
          {"reel_row_count", 3},
          {"reel_list", {strip20, {0, 1, 2, 0, 1}, strip20, strip20, strip20}},
          {"payline_list", {{5, 6, 7, 8, 9}, {0, 1, 2, 3, 4}, {10, 11, 12, 13, 14}}},
          {"symbol_list",
           {{{"id", "ace"}, {"display", "Ace"}},
            {{"id", "king"}, {"display", "King"}},
            {{"id", "chest"}, {"display", "Chest"}, {"distribution", {1, 0, 1, 0, 1}}}}}};
}

json fixture_results() {
  return {{"reel_spin", {0, 4, 19, 3, 2}},
          {"win", 150},
          {"bet", 30},
          {"awards", json::array()},
          {"freespin_session", 0},
          {"payline_win_list", {{"2", {100, 1, 3}}, {"0", {50, 0, 4}}}},
          {"payline_win_reel", std::vector<int>(15, 0)},
          {"scatter_win_reel", std::vector<int>(15, 0)},
          {"scatter_win", 0},
          {"player", {{"credits", 1000}}}};
}

TEST(SlotCoreCells, NumberRowByRowFromTopLeft) {
  struct Case {
    int cell, reel, row;
  };
  // Cells here count from 1, five to a row: cell 7 is reel (7 - 1) % 5 + 1 = 2 and row (7 - 1) / 5
  // + 1 = 2. Cells 16 and 20 cover the fourth row of the taller layout. The cells in a payline
  // record count from 0 instead.
  for (const Case c : {Case{1, 1, 1}, Case{5, 5, 1}, Case{6, 1, 2}, Case{7, 2, 2}, Case{15, 5, 3},
                       Case{16, 1, 4}, Case{20, 5, 4}}) {
    EXPECT_EQ(cell_reel(c.cell), c.reel) << c.cell;
    EXPECT_EQ(cell_row(c.cell), c.row) << c.cell;
    EXPECT_EQ(cell_of(c.reel, c.row), c.cell) << c.cell;
  }
}

TEST(SlotCoreWindow, ShowsTheLayoutsOrderWrappingAtBothEnds) {
  struct Case {
    WindowLayout layout;
    int length, stop;
    std::vector<int> shown;
  };
  // The three-row layouts put the stop in the middle row and differ in direction; the four-row one
  // puts it on top and counts up. Descending with stop 0 on a strip of 20 shows 1, 0 and then 19,
  // the entry before 0 taken from the far end. Each layout is tried at both ends of a long strip
  // and of a strip of 5.
  const std::vector<Case> cases{
      {WindowLayout::Descending, 20, 0, {1, 0, 19}},
      {WindowLayout::Descending, 20, 19, {0, 19, 18}},
      {WindowLayout::Descending, 5, 0, {1, 0, 4}},
      {WindowLayout::Descending, 5, 4, {0, 4, 3}},
      {WindowLayout::Ascending, 20, 0, {19, 0, 1}},
      {WindowLayout::Ascending, 20, 19, {18, 19, 0}},
      {WindowLayout::Ascending, 5, 0, {4, 0, 1}},
      {WindowLayout::Ascending, 5, 4, {3, 4, 0}},
      {WindowLayout::FourRows, 20, 0, {0, 1, 2, 3}},
      {WindowLayout::FourRows, 20, 19, {19, 0, 1, 2}},
      {WindowLayout::FourRows, 5, 0, {0, 1, 2, 3}},
      {WindowLayout::FourRows, 5, 4, {4, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window(c.layout, c.length, c.stop), c.shown)
        << static_cast<int>(c.layout) << " L=" << c.length << " s=" << c.stop;
    EXPECT_EQ(static_cast<int>(c.shown.size()), window_rows(c.layout));
  }
}

TEST(SlotCoreLines, RunFromTheLabelSideWithAStub) {
  // Five cell centres from reel 1 to reel 5, with different heights for reels 2 and 3, so that a
  // swapped order or a wrong lift shows up in the points.
  const std::array<platform::Point, 5> cells{
      platform::Point{-284, -14}, {-146, -159}, {0, 131}, {146, -14}, {284, -14}};
  // Seven points come back: the label, the end of a stub 20 units towards the reels at the label's
  // height, and the five cells.
  const auto left = line_points({-370, -5}, cells);
  ASSERT_EQ(left.size(), 7u);
  EXPECT_FLOAT_EQ(left[1].x, -350);
  EXPECT_FLOAT_EQ(left[1].y, -5);
  EXPECT_FLOAT_EQ(left[2].x, -284);
  EXPECT_FLOAT_EQ(left[6].x, 284);

  // A label right of the centre turns the walk round, so the stub goes from 370 to 350 and reel 5
  // comes first. The third argument is taken off the height of the cells.
  const auto right = line_points({370, -23}, cells, 18);
  ASSERT_EQ(right.size(), 7u);
  EXPECT_FLOAT_EQ(right[1].x, 350);
  EXPECT_FLOAT_EQ(right[2].x, 284);        // reel 5 first
  EXPECT_FLOAT_EQ(right[6].x, -284);       // reel 1 last
  EXPECT_FLOAT_EQ(right[5].y, -159 - 18);  // reel 2, lifted
  EXPECT_FLOAT_EQ(right[0].y, -23);        // the label point is not lifted
}

TEST(SlotCoreGame, ReadsAUsableRecord) {
  std::string error;
  // The error text goes into the assertion message, so a fixture that stops being usable names the
  // field at fault.
  const auto game = read_game(fixture_game(), Shape{}, &error);
  ASSERT_TRUE(game) << error;
  EXPECT_EQ(game->id, 7);
  EXPECT_EQ(game->line_count, 3);
  EXPECT_EQ(game->reel_list[1].size(), 5u);
  EXPECT_EQ(game->payline_list[2][4], 14);
  EXPECT_EQ(game->symbol_list[2].display, "Chest");
  EXPECT_DOUBLE_EQ(game->symbol_list[2].distribution[2], 1);
}

TEST(SlotCoreGame, ASymbolKeepsItsWholeRecord) {
  json g = fixture_game();
  // A key the reader has no field for has to survive in record, where an engine can still find it.
  g["symbol_list"][2]["game_boards"] = {{"board", 1}};
  const auto game = read_game(g, Shape{});
  ASSERT_TRUE(game);
  EXPECT_EQ(game->symbol_list[2].record["game_boards"]["board"], 1);
  EXPECT_TRUE(game->symbol_list[0].record.is_object());
}

TEST(SlotCoreGame, AShapeWithAStripSetReadsTheNestedList) {
  const json flat = fixture_game()["reel_list"];
  json alt = flat;
  // Reel 1 has six entries in the second set against twenty in the first, so the length of its
  // strip tells which set was read.
  alt[0] = {2, 2, 2, 2, 2, 2};
  json nested = fixture_game();
  nested["reel_list"] = {flat, alt};

  std::string error;
  EXPECT_FALSE(read_game(nested, Shape{}, &error)) << "a flat shape refuses sets";
  EXPECT_EQ(error, "reel_list");
  struct Case {
    std::size_t set;
    std::size_t first_strip;  // entries of reel 1's strip; 0: refused
  };
  // There are two sets, so index 2 is one past the last and is refused rather than brought back
  // into range.
  for (const Case c : {Case{0, 20}, Case{1, 6}, Case{2, 0}}) {
    Shape shape;
    shape.strip_set = c.set;
    const auto game = read_game(nested, shape, &error);
    if (c.first_strip == 0) {
      EXPECT_FALSE(game) << "set " << c.set;
      EXPECT_EQ(error, "reel_list");
      continue;
    }
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(game->reel_list[0].size(), c.first_strip) << "set " << c.set;
  }
  // The two forms are not interchangeable: once a set is chosen, a plain list of strips is refused
  // even for set 0.
  Shape shape;
  shape.strip_set = 0;
  EXPECT_FALSE(read_game(fixture_game(), shape)) << "a set shape refuses a flat list";
}

TEST(SlotCoreGame, RefusesEveryUnusableField) {
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    const char* field;
  };
  // The limits are tried just outside: line_count takes 1 to 25, a strip needs at least 5 entries,
  // three symbols allow 0 to 2, and fifteen cells allow 0 to 14. With 26 lines the fixture also
  // has too few paylines, yet line_count must be the field named, so its range is reported first.
  // A short distribution is reported under its own name and not as symbol_list.
  const std::vector<Case> cases{
      {"six reels", [](json& g) { g["reel_column_count"] = 6; }, "reel_column_count"},
      {"four rows", [](json& g) { g["reel_row_count"] = 4; }, "reel_row_count"},
      {"no lines", [](json& g) { g["line_count"] = 0; }, "line_count"},
      {"26 lines", [](json& g) { g["line_count"] = 26; }, "line_count"},
      {"lines as text", [](json& g) { g["line_count"] = "many"; }, "line_count"},
      {"no symbols", [](json& g) { g["symbol_list"] = json::array(); }, "symbol_list"},
      {"symbol not a record", [](json& g) { g["symbol_list"][0] = 3; }, "symbol_list"},
      {"short distribution",
       [](json& g) {
         g["symbol_list"][2]["distribution"] = {1, 1};
       },
       "distribution"},
      {"four strips", [](json& g) { g["reel_list"].erase(4); }, "reel_list"},
      {"strip of 4",
       [](json& g) {
         g["reel_list"][1] = {0, 1, 2, 0};
       },
       "reel_list"},
      {"unknown symbol", [](json& g) { g["reel_list"][2][3] = 3; }, "reel_list"},
      {"negative symbol", [](json& g) { g["reel_list"][2][3] = -1; }, "reel_list"},
      {"strip not a list", [](json& g) { g["reel_list"][0] = nullptr; }, "reel_list"},
      {"fewer lines than line_count", [](json& g) { g["payline_list"].erase(2); }, "payline_list"},
      {"line of 4 cells",
       [](json& g) {
         g["payline_list"][0] = {5, 6, 7, 8};
       },
       "payline_list"},
      {"cell 15", [](json& g) { g["payline_list"][1][4] = 15; }, "payline_list"},
      {"cell -1", [](json& g) { g["payline_list"][1][0] = -1; }, "payline_list"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one spoiled field from hiding the next.
    json g = fixture_game();
    c.spoil(g);
    std::string error;
    EXPECT_FALSE(read_game(g, Shape{}, &error)) << c.name;
    EXPECT_EQ(error, c.field) << c.name;
  }
  // Something other than an object is refused as well, and the error argument may be left out.
  EXPECT_FALSE(read_game(json::array(), Shape{}));
  EXPECT_FALSE(read_game(nullptr, Shape{}));
}

TEST(SlotCoreGame, FourRowEnginesAskForFourRows) {
  json g = fixture_game();
  g["reel_row_count"] = 4;
  // Cell 19 is the last of 5 * 4 cells, so it is valid only when the shape has four rows.
  g["payline_list"][0][0] = 19;
  EXPECT_TRUE(read_game(g, Shape{.rows = 4}));
  EXPECT_FALSE(read_game(g, Shape{}));
}

class SlotCoreResults : public ::testing::Test {
 protected:
  // Built anew for each test. The fixture has to stay a record that read_game accepts, because its
  // result is dereferenced at once.
  GameRecord game = *read_game(fixture_game(), Shape{});
};

TEST_F(SlotCoreResults, WalksLineKeysInNumericOrder) {
  json r = fixture_results();
  json g = fixture_game();
  g["line_count"] = 12;
  for (int i = 3; i < 12; ++i) g["payline_list"].push_back({0, 1, 2, 3, 4});
  const GameRecord wide = *read_game(g, Shape{});
  // As text the keys sort "0", "10", "2"; the results must come in the order 0, 2, 10, so the keys
  // have to be compared as numbers.
  r["payline_win_list"] = {{"10", {5, 0, 3}}, {"2", {7, 1, 3}}, {"0", {9, 2, 5}}};
  std::string error;
  const auto res = read_results(r, wide, {}, &error);
  ASSERT_TRUE(res) << error;
  ASSERT_EQ(res->payline_win_list.size(), 3u);
  EXPECT_EQ(res->payline_win_list[0].line, 0);
  EXPECT_EQ(res->payline_win_list[1].line, 2);
  EXPECT_EQ(res->payline_win_list[2].line, 10);
  EXPECT_EQ(res->payline_win_list[2].win, 5);
}

TEST_F(SlotCoreResults, ReadsAUsableReplyAndDefaultsTheOptionalFields) {
  // These four fields are enough for a usable reply. What is left out gets an empty or zero value,
  // and the win cells still come as fifteen zeros, so they can be indexed without a length check.
  json r = {{"reel_spin", {0, 0, 0, 0, 0}}, {"win", 0}, {"bet", 10}, {"freespin_session", 2}};
  std::string error;
  const auto res = read_results(r, game, {}, &error);
  ASSERT_TRUE(res) << error;
  EXPECT_EQ(res->freespin_session, 2);
  EXPECT_TRUE(res->payline_win_list.empty());
  EXPECT_EQ(res->payline_win_reel, std::vector<std::uint8_t>(15, 0));
  EXPECT_FALSE(res->payline_win);
  EXPECT_TRUE(res->bonus_award.is_null());
  EXPECT_TRUE(res->awards.empty());

  r["payline_win_list"] = json::array();  // an empty record written as a list
  r["payline_win"] = 0;
  EXPECT_TRUE(read_results(r, game, {}));
}

TEST_F(SlotCoreResults, RefusesEveryBadField) {
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    const char* field;
  };
  const std::vector<Case> cases{
      {"no stops", [](json& r) { r.erase("reel_spin"); }, "reel_spin"},
      {"four stops",
       [](json& r) {
         r["reel_spin"] = {0, 0, 0, 0};
       },
       "reel_spin"},
      {"stop past a strip of 5", [](json& r) { r["reel_spin"][1] = 5; }, "reel_spin"},
      {"stop past a strip of 20", [](json& r) { r["reel_spin"][0] = 20; }, "reel_spin"},
      {"negative stop", [](json& r) { r["reel_spin"][2] = -1; }, "reel_spin"},
      {"stop as a word", [](json& r) { r["reel_spin"][2] = "x"; }, "reel_spin"},
      {"stop as a numeric text", [](json& r) { r["reel_spin"][2] = "3"; }, "reel_spin"},
      {"fractional stop", [](json& r) { r["reel_spin"][2] = 2.5; }, "reel_spin"},
      {"win as a numeric text", [](json& r) { r["win"] = "42"; }, "win"},
      {"fractional win", [](json& r) { r["win"] = 2.5; }, "win"},
      {"no win", [](json& r) { r.erase("win"); }, "win"},
      {"negative win", [](json& r) { r["win"] = -5; }, "win"},
      {"absurd win", [](json& r) { r["win"] = 1e30; }, "win"},
      {"null bet", [](json& r) { r["bet"] = nullptr; }, "bet"},
      {"free-spin state 5", [](json& r) { r["freespin_session"] = 5; }, "freespin_session"},
      {"no free-spin state", [](json& r) { r.erase("freespin_session"); }, "freespin_session"},
      {"negative award", [](json& r) { r["freespin_award"] = -1; }, "freespin_award"},
      {"index as a list", [](json& r) { r["freespin_index"] = json::array(); }, "freespin_index"},
      {"negative scatter win", [](json& r) { r["scatter_win"] = -1; }, "scatter_win"},
      {"bad line win", [](json& r) { r["payline_win"] = "x"; }, "payline_win"},
      {"line key 3 of 3 lines",
       [](json& r) {
         r["payline_win_list"] = {{"3", {1, 0, 3}}};
       },
       "payline_win_list"},
      {"line key with a sign",
       [](json& r) {
         r["payline_win_list"] = {{"+1", {1, 0, 3}}};
       },
       "payline_win_list"},
      {"line key with a zero",
       [](json& r) {
         r["payline_win_list"] = {{"01", {1, 0, 3}}};
       },
       "payline_win_list"},
      {"line key a word",
       [](json& r) {
         r["payline_win_list"] = {{"one", {1, 0, 3}}};
       },
       "payline_win_list"},
      {"unknown symbol",
       [](json& r) {
         r["payline_win_list"] = {{"1", {1, 3, 3}}};
       },
       "payline_win_list"},
      {"count 6",
       [](json& r) {
         r["payline_win_list"] = {{"1", {1, 0, 6}}};
       },
       "payline_win_list"},
      {"count 0",
       [](json& r) {
         r["payline_win_list"] = {{"1", {1, 0, 0}}};
       },
       "payline_win_list"},
      {"two numbers",
       [](json& r) {
         r["payline_win_list"] = {{"1", {1, 0}}};
       },
       "payline_win_list"},
      {"lines as a number", [](json& r) { r["payline_win_list"] = 4; }, "payline_win_list"},
      {"14 cells", [](json& r) { r["payline_win_reel"] = std::vector<int>(14, 0); },
       "payline_win_reel"},
      {"cell flag 2", [](json& r) { r["scatter_win_reel"][3] = 2; }, "scatter_win_reel"},
      {"awards a record", [](json& r) { r["awards"] = json::object(); }, "awards"},
      {"award a number", [](json& r) { r["awards"] = {1}; }, "awards"},
      {"gem award without gems",
       [](json& r) {
         r["awards"] = {{{"name", "random_gem"}}};
       },
       "awards"},
      {"player a list", [](json& r) { r["player"] = json::array(); }, "player"},
      {"credits below 0", [](json& r) { r["player"]["credits"] = -1000; }, "player"},
      {"credits above the largest amount", [](json& r) { r["player"]["credits"] = kMaxAmount + 1; },
       "player"},
      {"gems below 0", [](json& r) { r["player"]["gems"] = -1; }, "player"},
      {"gems as a negative text", [](json& r) { r["player"]["gems"] = "-40"; }, "player"},
      {"credits a fraction", [](json& r) { r["player"]["credits"] = 10.5; }, "player"},
      {"bonus no engine takes",
       [](json& r) {
         r["bonus_award"] = {{"index", 1}};
       },
       "bonus_award"},
  };
  // The empty argument stands for an engine without a bonus, which is why the case with a
  // bonus_award is refused here.
  for (const Case& c : cases) {
    json r = fixture_results();
    c.spoil(r);
    std::string error;
    EXPECT_FALSE(read_results(r, game, {}, &error)) << c.name;
    EXPECT_EQ(error, c.field) << c.name;
  }
  EXPECT_FALSE(read_results(json("results"), game, {}));
}

TEST_F(SlotCoreResults, EachEngineChecksItsOwnBonus) {
  json r = fixture_results();
  r["bonus_award"] = {{"index", 3}};
  // A missing index reads as -1 and so fails the lower bound; 0 to 23 pass.
  const BonusCheck index_below_24 = [](const json& b) {
    return b.value("index", -1) >= 0 && b.value("index", -1) < 24;
  };
  const auto res = read_results(r, game, index_below_24);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->bonus_award["index"], 3);
  // One past the last index: a failed bonus check refuses the whole reply, not only the bonus.
  r["bonus_award"]["index"] = 24;
  EXPECT_FALSE(read_results(r, game, index_below_24));
}

TEST(SlotCoreRules, OnlyARunningSessionMakesTheNextSpinFree) {
  // Indexed by the session state. In states 1, 2 and 3 more free spins follow; 0 is no session and
  // 4 is its end, so the spin after either is paid.
  const bool expected[] = {false, true, true, true, false};
  for (int state = 0; state <= 4; ++state) EXPECT_EQ(spin_is_free(state), expected[state]);
}

}  // namespace
