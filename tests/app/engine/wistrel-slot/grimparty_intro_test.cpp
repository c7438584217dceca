// grimparty's intro: opened at the scene's start unless the player asked not to see it, its
// checkbox stored at every press, CONTINUE handing back to the slot screen.

#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/grimparty/intro/main.hpp"
#include "wistrel_fixture.hpp"

namespace wistrel_test {
namespace {

namespace gp_cfg = ws::grimparty::config;
namespace intro = ws::grimparty::intro::main;

// Enters the slot screen with this small valid record and drives the intro that covers it. The
// checkbox works in reverse of what it stores: a tick saves false for "show", a second press saves
// true, and the next entry reads that value. The fixture registers the pack and sets the record
// before a test calls enter(), and the stored preference carries over from one entry to the next.
json grim_record() {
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
  const auto config = gp_cfg::build(960);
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

class GrimpartyIntro : public WistrelTest {
 protected:
  void SetUp() override {
    WistrelTest::SetUp();
    gp_cfg::register_pack();
    data->game = grim_record();
  }
  bool intro_shown() const { return find_text("FEATURE PREVIEW") != nullptr; }
  // The checkbox's centre: its top-left corner at (-390, 215) from the screen's centre.
  void press_checkbox() { tap(platform::Point{480 - 390 + 27.5f, 320 + 215 + 28}); }
  void continue_() {
    tap(*find_text("CONTINUE"));
    advance(600);
  }
  // Empty when the key was never written. A key that was cleared may come back as a JSON null
  // instead, so callers accept both.
  std::optional<json> stored() { return platform::prefs::read("grimparty.intro_show"); }
};

TEST_F(GrimpartyIntro, TheFourPreferenceCases) {
  struct Case {
    const char* what;
    int presses;
    std::optional<bool> stored;
    bool shows_next;
  };
  const Case cases[] = {
      {"continue without touching the box", 0, std::nullopt, true},
      {"ticked", 1, false, false},
      {"ticked and unticked", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one store, so the answer of the case before is wiped first; a leftover false
    // would keep the intro from opening.
    platform::prefs::save({{"grimparty.intro_show", nullptr}});
    // A first entry: nothing stored (or a null), the intro shows over the slot screen.
    enter();
    ASSERT_TRUE(intro_shown()) << dump();
    for (int i = 0; i < c.presses; ++i) press_checkbox();
    // Stored at once, before CONTINUE.
    const auto now_stored = stored();
    if (c.stored) {
      ASSERT_TRUE(now_stored && now_stored->is_boolean());
      EXPECT_EQ(now_stored->get<bool>(), *c.stored);
    } else {
      EXPECT_TRUE(!now_stored || now_stored->is_null());
    }
    continue_();
    EXPECT_FALSE(intro_shown()) << "CONTINUE hands back to the slot screen";
    EXPECT_TRUE(find_text("SPIN"));
    // The second entry uses only what the presses stored, since CONTINUE itself must not write a
    // preference.
    enter();
    EXPECT_EQ(intro_shown(), c.shows_next);
    if (intro_shown()) continue_();
  }
}

TEST_F(GrimpartyIntro, TheIntroCoversTheSlotScreenUntilContinue) {
  enter();
  ASSERT_TRUE(intro_shown());
  for (const char* text : {"WILD", "SCATTER", "15 Free Spins", "10 LINES SLOT",
                           "DON'T SHOW NEXT TIME", "MOLDRIC'S PARTY! BEWARE OF BIG WINS!"})
    EXPECT_TRUE(find_text(text)) << text;
  // The same tap is made twice, under the intro and after it. The second one proves that the first
  // hit the right place and was held back by the cover.
  tap_spin();
  advance(100);
  EXPECT_EQ(spins_sent(), 0u) << "touches do not reach the scene beneath";
  continue_();
  tap_spin();
  advance(100);
  EXPECT_EQ(spins_sent(), 1u);
}

TEST(GrimpartyIntroKey, OnlyATitleNameMakesAPreferenceKey) {
  EXPECT_EQ(intro::preference_key("grimparty"), "grimparty.intro_show");
  // A name that could step out of its folder yields no key at all, not a cleaned-up one.
  EXPECT_EQ(intro::preference_key("../x"), "");
  EXPECT_EQ(intro::preference_key(""), "");
}

}  // namespace
}  // namespace wistrel_test
