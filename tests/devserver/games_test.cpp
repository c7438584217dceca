// The games the server builds at start: each title's maths read once, with its family's window
// and strip sets, and the forced-outcome forms checked when they are queued.

#include "devserver/games/games.hpp"

#include <fstream>
#include <sstream>

#include "devserver/catalogue.hpp"
#include "devserver/games/slot.hpp"
#include "slot_fixture.hpp"

namespace devserver::test {
namespace {

// A file that cannot be opened gives an empty text, which json::parse then rejects with an
// exception.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The built-in catalogue with the given changes to its records and maths.
struct CatalogueText {
  // The files are parsed again for each instance, so a change made for one case cannot leak into
  // the next.
  json doc = json::parse(read_file(BRIMVALE_DEVSERVER_DATA "/catalogue.json"));
  json maths = {
      {"bayrunner", json::parse(read_file(BRIMVALE_DEVSERVER_DATA "/games/bayrunner.json"))},
      {"pelmora", json::parse(read_file(BRIMVALE_DEVSERVER_DATA "/games/pelmora.json"))}};
  // Returns a reference into doc, so edits made through it reach build(). An unknown index throws
  // rather than letting a case change nothing.
  json& slot(const std::string& index) {
    for (json& game : doc["games"]["slot"])
      if (game["index"] == index) return game;
    throw std::logic_error("no slot " + index);
  }
  // Both documents are turned back into text, so a changed catalogue passes through the same
  // parsing as one read from disk.
  Catalogue build() const { return Catalogue(doc.dump(), maths.dump()); }
};

// Lookups are by game id and give null for an id without slot maths, so the pointers are asserted
// before they are followed.
TEST(SlotTitles, TheBuiltInTitlesAreReadOnceWithTheirFamily) {
  const Games games(Catalogue::builtin());
  ASSERT_NE(games.slots.find(kBayrunner), nullptr);
  ASSERT_NE(games.slots.find(kPelmora), nullptr);
  EXPECT_EQ(games.slots.find(kBayrunner)->family, SlotFamily::Default);
  EXPECT_EQ(games.slots.find(kBayrunner)->layout, WindowLayout::Descending);
  EXPECT_EQ(games.slots.find(kPelmora)->strip_sets.size(), 1u);
  EXPECT_EQ(games.slots.find(7), nullptr) << "a title without maths is not played";
  EXPECT_EQ(games.slots.find(8), nullptr) << "keno is not a slot";
}

// Each case breaks one thing in an otherwise good catalogue and expects a runtime_error whose
// message holds both the file name and the quoted field.
TEST(SlotTitles, AMathsErrorStopsStartUpNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    void (*change)(CatalogueText&);
    const char* file;
    const char* field;
  };
  // The row count, strip and family cases change the catalogue rather than the maths, yet the
  // error must still name the title's maths file.
  const Case cases[] = {
      {"a short bonus list", [](CatalogueText& t) { t.maths["pelmora"]["bonus_list"].erase(0); },
       "pelmora.json", "'bonus_list'"},
      {"no scatter pays", [](CatalogueText& t) { t.maths["bayrunner"].erase("scatter_pays"); },
       "bayrunner.json", "'scatter_pays'"},
      {"a pay of text", [](CatalogueText& t) { t.maths["bayrunner"]["pays"]["ace"][1] = "x"; },
       "bayrunner.json", "'pays'"},
      {"an unknown wild", [](CatalogueText& t) { t.maths["pelmora"]["wild"] = {"nothing"}; },
       "pelmora.json", "'wild'"},
      {"four rows in the default engine",
       [](CatalogueText& t) { t.slot("bayrunner")["reel_row_count"] = 4; }, "bayrunner.json",
       "'reel_row_count'"},
      {"a strip off the symbols",
       [](CatalogueText& t) { t.slot("pelmora")["reel_list"][2][0] = 99; }, "pelmora.json",
       "'reel_list'"},
      {"a bonus in a family without one",
       [](CatalogueText& t) { t.doc["slot_families"]["board_bonus"].push_back("pelmora"); },
       "pelmora.json", "'bonus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CatalogueText text;
    c.change(text);
    // build() sits inside the try, so the error may come from reading the catalogue or from
    // building the games. Another exception type would escape and fail the test.
    try {
      const Games games(text.build());
      ADD_FAILURE() << "started";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  // The unchanged text must build, or the failures above could come from something other than the
  // change under test.
  EXPECT_NO_THROW(Games(CatalogueText().build()));
}

// The family comes from the catalogue's slot_families lists: adding bayrunner to "animated" moves
// it out of Default without touching its maths, and pelmora stays where it was.
TEST(SlotTitles, ATitleOfAnotherFamilyKeepsItsFamilyAndWindow) {
  CatalogueText text;
  text.doc["slot_families"]["animated"].push_back("bayrunner");
  const Catalogue catalogue = text.build();
  const Games games(catalogue);
  ASSERT_NE(games.slots.find(kBayrunner), nullptr);
  EXPECT_EQ(games.slots.find(kBayrunner)->family, SlotFamily::Animated);
  EXPECT_EQ(games.slots.find(kPelmora)->family, SlotFamily::Default);
}

// Symbols 0 to 4 as their own ids; every strip reads 0 1 2 3 4 5 6 7.
json window_record(int rows, const json& reel_list) {
  json symbols = json::array();
  // Eight symbols, s0 to s7, cover the values on the test strip, and s7 is also the scatter that
  // the maths names.
  for (int i = 0; i < 8; ++i) symbols.push_back({{"id", "s" + std::to_string(i)}});
  return {{"line_count", 1},
          {"reel_row_count", rows},
          {"reel_list", reel_list},
          {"payline_list", {{0, 1, 2, 3, 4}}},
          {"symbol_list", symbols}};
}

TEST(SlotMaths, EachFamilyShowsTheStripInItsWindowOrder) {
  // Each strip position holds its own number, so a symbol in the window tells directly which
  // position it was taken from.
  const json strip = {0, 1, 2, 3, 4, 5, 6, 7};
  const json strips = {strip, strip, strip, strip, strip};
  // No symbol pays and nothing is awarded, which leaves the window order as the thing under test.
  const json maths = {{"wild", json::array()},   {"scatter", "s7"},
                      {"pays", json::object()},  {"scatter_pays", {0, 0, 0}},
                      {"free_spins", {0, 0, 0}}, {"free_spin_cap", 0}};
  struct Case {
    const char* what;
    SlotFamily family;
    int rows;
    json reel_list;
    std::vector<int> reel_one;  // top down, stop 0
  };
  // At stop 0 the descending window reads positions 1, 0 and -1, and -1 wraps round to 7. The
  // board bonus reads -1, 0, 1 and so shows 7, 0, 1; its reel_list is nested one level deeper
  // because it holds strip sets.
  const Case cases[] = {
      {"default: s+1, s, s-1", SlotFamily::Default, 3, strips, {1, 0, 7}},
      {"animated, 3 rows", SlotFamily::Animated, 3, strips, {1, 0, 7}},
      {"animated, 4 rows: s to s+3", SlotFamily::Animated, 4, strips, {0, 1, 2, 3}},
      {"board bonus: s-1, s, s+1, from its first strip set",
       SlotFamily::BoardBonus,
       3,
       {strips},
       {7, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotMaths m = slot_maths(window_record(c.rows, c.reel_list), maths, c.family);
    const SlotOutcome out = evaluate_spin(m, {0, 0, 0, 0, 0}, 1, 1);
    ASSERT_EQ(out.window.size(), static_cast<std::size_t>(5 * c.rows));
    std::vector<int> reel_one;
    // The window is stored row by row with five reels in each, so the first reel of a four-row
    // window is at 0, 5, 10 and 15.
    for (int row = 0; row < c.rows; ++row) reel_one.push_back(out.window[row * 5]);
    EXPECT_EQ(reel_one, c.reel_one);
  }
}

TEST_F(SlotPlayTest, AFormNoTitleCanPlayIsRefusedWhenQueuedAndLaterSpinsPlay) {
  struct Case {
    const char* what;
    const char* path;
    json outcome;
    const char* field;
  };
  // Each form is sent for a path without naming a game, so the check happens at queueing time,
  // before a spin has chosen a title.
  const Case cases[] = {
      {"a count never awarded",
       "/slot_play",
       {{"kind", "freespin_begin"}, {"count", 7}},
       "'outcome.count'"},
      {"an unknown kind", "/slot_play", {{"kind", "jackpot"}}, "'outcome.kind'"},
      {"a kind of text only", "/slot_play", {{"kind", 3}}, "'outcome.kind'"},
      {"four stops", "/slot_play", {{"stops", {1, 2, 3, 4}}}, "'outcome.stops'"},
      {"a stop off the strips", "/slot_play", {{"stops", {1, 2, 3, 4, 32}}}, "'outcome.stops'"},
      {"a bonus entry beyond the list",
       "/slot_play",
       {{"kind", "bonus"}, {"index", 24}},
       "'outcome.index'"},
      {"stops and a kind",
       "/slot_play",
       {{"stops", {1, 2, 3, 4, 5}}, {"kind", "none"}},
       "'outcome'"},
      {"gems out of range", "/slot_play", {{"kind", "none"}, {"gems", 1001}}, "'outcome.gems'"},
      {"a slice off the wheel", "/wheel_round", {{"slice_index", 10}}, "'outcome.slice_index'"},
      {"a path without forms", "/hilo_round", {{"kind", "none"}}, "'path'"},
  };
  const std::string d = "impossible";
  set_player(d, {{"level", 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply r = post("/_control/force", {{"id", d}, {"path", c.path}, {"outcome", c.outcome}});
    EXPECT_EQ(r.status, 400);
    // The quotes are part of the match: 'outcome' with its closing quote is not found inside
    // 'outcome.stops', so the message has to name the exact field.
    EXPECT_NE(r.data.value("message", "").find(c.field), std::string::npos) << r.body;
  }
  // A refused form must leave no row behind, or a later spin could pick it up. query() returns
  // text, hence "0" as a string.
  EXPECT_EQ(query("SELECT COUNT(*) FROM forced_outcomes"), std::vector<std::string>{"0"});
  // Ordinary spins on both titles, returning to the first, show that the refusals did not disturb
  // play for this device.
  for (const std::int64_t game : {kBayrunner, kPelmora, kBayrunner})
    EXPECT_EQ(
        post("/slot_play", {{"id", d}, {"id_game", game}, {"line_bet", 1}, {"lines", 25}}).code(),
        "success");
}

}  // namespace
}  // namespace devserver::test
