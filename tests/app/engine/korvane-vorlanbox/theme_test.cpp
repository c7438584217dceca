// The pelmora bonus theme: its colour table, its layout tables and its skin constructors.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/app_fixture.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/pelmora/colors.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "engine/korvane-vorlanbox/pelmora/gui.hpp"
#include "platform/files.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

namespace {

namespace pel = app::engine::korvane_vorlanbox::pelmora;
namespace colors = pel::colors;
namespace gui = pel::gui;
using app::engine::korvane_vorlanbox::lib::layout_points;

// The table is read once and checked three ways: its size, its order, and a round trip in which
// looking up each name must give back that entry's own colour, first and last entries included.
TEST(VorlanboxColors, TheTableHoldsTheExtendedKeywordsOnceEachInNameOrder) {
  const auto t = colors::table();
  EXPECT_EQ(t.size(), 147u);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  // Sorting by less-than lets two equal names stand side by side, so order alone would miss a
  // duplicate. A set drops repeats, and its size falls below 147 if one exists.
  std::set<std::string_view> names;
  for (const auto& c : t) names.insert(c.name);
  EXPECT_EQ(names.size(), t.size());
  for (const auto& c : t) EXPECT_EQ(colors::find(c.name), c.rgb) << c.name;
}

// Grey and gray are two spellings of one colour and both must resolve. Green is the keyword's
// half-bright 0, 128, 0, not full green.
TEST(VorlanboxColors, LookupsGiveTheStandardValues) {
  struct Case {
    const char* name;
    colors::Rgb255 rgb;
  };
  for (const Case& c :
       {Case{"gold", {255, 215, 0}}, Case{"grey", {128, 128, 128}}, Case{"gray", {128, 128, 128}},
        Case{"green", {0, 128, 0}}, Case{"red", {255, 0, 0}}, Case{"black", {0, 0, 0}},
        Case{"white", {255, 255, 255}}, Case{"yellow", {255, 255, 0}},
        Case{"lightgoldenrodyellow", {250, 250, 210}}}) {
    // The five accessors must agree on one value: the triple by either name, and each channel on
    // its own, so gold gives 255, 215 and 0.
    EXPECT_EQ(colors::pelmora_rgb(c.name), c.rgb) << c.name;
    EXPECT_EQ(colors::RGB(c.name), c.rgb) << c.name;
    EXPECT_EQ(colors::R(c.name), c.rgb.r) << c.name;
    EXPECT_EQ(colors::G(c.name), c.rgb.g) << c.name;
    EXPECT_EQ(colors::B(c.name), c.rgb.b) << c.name;
  }
}

// The names fail for different reasons: empty, wrong case, a known name with letters added, and
// function notation. A lookup is therefore exact and case-sensitive. find reports the miss as an
// empty optional, while RGB and color hide it behind white.
TEST(VorlanboxColors, AnUnknownNameDrawsWhiteAndNeverThrows) {
  for (const char* name : {"", "Gold", "golden", "rgb(1,2,3)"}) {
    EXPECT_FALSE(colors::find(name).has_value()) << name;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_NO_THROW(EXPECT_EQ(colors::RGB(name), (colors::Rgb255{255, 255, 255})));
    EXPECT_EQ(colors::color(name), (platform::Color{1, 1, 1, 1}));
  }
}

// Groups hold positions in the list still kept, not safe numbers, so each round counts again from
// 1. Starting from 24 safes, a group takes 12, then 6 of those 12, then 3 of those 6.
TEST(VorlanboxConfig, EveryRoundSplitsTheKeptListIntoAGroupAndItsComplement) {
  const auto c = pel::build(960, 640);
  std::size_t kept = 24;
  for (int r = 0; r < pel::kRounds; ++r) {
    for (int g = 0; g < pel::kGroups; ++g) {
      const auto& group = c->group_selection_step[r][g];
      // The inverse table stores group numbers from 1, hence the minus one before it is used as an
      // index.
      const auto& other = c->group_selection_step[r][c->group_inverse_select[g] - 1];
      // A multiset keeps repeats, so a position held by both groups, or by neither, makes the
      // union differ from 1 to kept.
      std::multiset<int> both(group.begin(), group.end());
      both.insert(other.begin(), other.end());
      std::multiset<int> all;
      for (int p = 1; p <= static_cast<int>(kept); ++p) all.insert(p);
      EXPECT_EQ(both, all) << "round " << r + 1 << " group " << g + 1;
      EXPECT_EQ(group.size(), kept / 2);
    }
    // The kept group is half the list, and its size is the range the next round's positions must
    // cover.
    kept /= 2;
  }
}

// The index of a layout is the round just finished: 12 safes stand after the first choice, 6 after
// the second and 3 after the third. The final pair has its own table. Changing a spacing in the
// theme means changing these points with it.
TEST(VorlanboxConfig, TheLayoutsPutTheKeptSafesWhereTheThemeSays) {
  const auto c = pel::build(960, 640);
  using P = std::vector<std::pair<float, float>>;
  // Plain pairs can be compared and printed by the test library. Exact float equality holds
  // because the expected coordinates are whole numbers.
  const auto points = [](std::size_t n, const pel::Layout& l) {
    P out;
    for (auto p : layout_points(n, l)) out.emplace_back(p.x, p.y);
    return out;
  };
  // Two rows of six, 130 apart. Neighbours stand 98 apart, with a wider gap of 138 between the
  // third and fourth (406 to 544).
  EXPECT_EQ(points(12, c->group_organization_step[0]), (P{{210, 210},
                                                          {308, 210},
                                                          {406, 210},
                                                          {544, 210},
                                                          {642, 210},
                                                          {740, 210},
                                                          {210, 340},
                                                          {308, 340},
                                                          {406, 340},
                                                          {544, 340},
                                                          {642, 340},
                                                          {740, 340}}));
  // Two rows of three with the wide gap on opposite sides: 180 then 240 above, 240 then 180 below.
  EXPECT_EQ(points(6, c->group_organization_step[1]),
            (P{{210, 210}, {390, 210}, {630, 210}, {300, 350}, {540, 350}, {720, 350}}));
  EXPECT_EQ(points(3, c->group_organization_step[2]), (P{{250, 250}, {470, 250}, {690, 250}}));
  // The last two stand evenly about x 480, the middle of the 960 wide stage.
  EXPECT_EQ(points(2, c->safe_organization_step[0]), (P{{339, 250}, {621, 250}}));
  EXPECT_EQ(c->group_organization_step[1].scale, 1.5f);
  EXPECT_EQ(c->safe_organization_step[0].scale, 2.f);
}

// Gives each skin test its own documents folder and a config for the pelmora title, so the paths
// the constructors build can be compared with those from theme(). The optional keeps the folder in
// place until the test object is destroyed.
class VorlanboxSkin : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-vorlanbox-skin");
    test_support::use_folders_in(folder_->path());
    c = pel::build(960, 640);
    c->game_path = "pelmora";
  }
  // File locations are process-wide, so they are put back to their defaults for the tests that
  // follow.
  void TearDown() override { platform::files::configure({}); }
  std::string theme(const std::string& rel) {
    return (platform::files::documents_folder() / "pelmora" / "vorlanbox" / rel).string();
  }
  std::shared_ptr<pel::Config> c;
  std::optional<test_support::TestFolder> folder_;
};

// A refused path comes back as an empty string rather than an error. Both halves are checked: a
// relative name may not climb out of the theme folder, and the title may not be empty, contain a
// slash or a parent step, or use a capital.
TEST_F(VorlanboxSkin, FilesComeFromTheTitlesThemeFolderAndOnlyFromThere) {
  EXPECT_EQ(c->theme_path("audio/button.mp3"), theme("audio/button.mp3"));
  EXPECT_EQ(c->theme_path("../../x.png"), "");
  for (const char* bad : {"../pelmora", "Pelmora", "", "a/b"}) {
    c->game_path = bad;
    // The file name here is an acceptable one, so the title alone causes the refusal.
    EXPECT_EQ(c->theme_path("image/background.png"), "") << bad;
  }
}

// Leaving x and y out means 0, 0 in the parent's coordinates. The second image shows that given
// values are passed through.
TEST_F(VorlanboxSkin, AnImageWithoutAPlaceStandsAtTheOriginOfItsGroup) {
  auto group = platform::display::new_group();
  auto img = gui::new_image(*c, "box-default", {.width = 120, .height = 37, .group = group.get()});
  EXPECT_EQ(img->parent(), group.get());
  EXPECT_EQ(img->path(), theme("image/box-default.png"));
  EXPECT_EQ(img->x, 0);
  EXPECT_EQ(img->y, 0);
  EXPECT_EQ(img->width(), 120);
  auto placed = gui::new_image(*c, "background", {.x = 5, .y = 7});
  EXPECT_EQ(placed->x, 5);
  EXPECT_EQ(placed->y, 7);
}

TEST_F(VorlanboxSkin, OutlineTextScalesTheTextByTheEntryButNotItsShadow) {
  // The entry carries the text, then its x scale and y scale, which let a long translation be
  // squeezed into the same space.
  const app::locale::locale_entry entry{"PICK A", 0.8, 1.25};
  auto t = gui::outline_text(entry, 10, 20, 40, "GothamBoldCondensed", platform::TextAlign::Center,
                             "gold", "black");
  ASSERT_TRUE(t->text && t->shadow);
  EXPECT_EQ(t->child(0), t->shadow) << "the shadow stands behind";
  EXPECT_FLOAT_EQ(t->text->x_scale, 0.8f);
  EXPECT_FLOAT_EQ(t->text->y_scale, 1.25f);
  EXPECT_FLOAT_EQ(t->shadow->x_scale, 1);
  EXPECT_FLOAT_EQ(t->shadow->y_scale, 1);
  // The shadow is offset by a tenth of the size both ways: 40 gives 4, so 10, 20 becomes 14, 24.
  EXPECT_FLOAT_EQ(t->shadow->x, 14);
  EXPECT_FLOAT_EQ(t->shadow->y, 24);
  EXPECT_EQ(t->shadow->text(), "PICK A");
  EXPECT_EQ(t->text->color(), platform::Color::rgb255(255, 215, 0));
  EXPECT_EQ(t->shadow->color(), platform::Color::rgb255(0, 0, 0));
  // With no shadow colour given, no shadow is built and the pointer stays null, so callers must
  // test it. The unknown text colour falls back to white.
  auto plain = gui::outline_text(entry, 0, 0, 40, "GothamBoldCondensed",
                                 platform::TextAlign::Center, "nosuchcolour");
  EXPECT_FALSE(plain->shadow);
  EXPECT_EQ(plain->text->color(), platform::Color::rgb255(255, 255, 255));
}

TEST_F(VorlanboxSkin, AButtonsLabelIsBlackOverAGreenCopyOffsetByATenthOfTheSize) {
  int released = 0;
  const app::locale::locale_entry entry{"LEFT", 1.5, 1.5};
  auto b = gui::new_button(
      *c, "1", entry, "console", 100, 50, 0, 0, [&](const platform::TouchEvent&) { ++released; },
      34);
  EXPECT_EQ(b->button->default_image()->path(), theme("image/console-button-default.png"));
  EXPECT_EQ(b->button->over_image()->path(), theme("image/console-button-pressed.png"));
  // The place given is the button's top left corner, while the label hangs from the middle, so
  // half the button's size is added first.
  const float cx = 100 + b->button->width() / 2, cy = 50 + b->button->height() / 2;
  EXPECT_FLOAT_EQ(b->label->x, cx);
  EXPECT_FLOAT_EQ(b->label->y, cy - 4);
  // A size of 34 gives an offset of 3.4, counted from the label's raised place 4 above the middle.
  EXPECT_FLOAT_EQ(b->label_shadow->x, cx + 3.4f);
  EXPECT_FLOAT_EQ(b->label_shadow->y, cy - 4 + 3.4f);
  EXPECT_EQ(b->label->color(), platform::Color::rgb255(0, 0, 0));
  EXPECT_EQ(b->label_shadow->color(), platform::Color::rgb255(0, 128, 0));
  // A child with a lower index is drawn first, so the green copy has to come before the black
  // label or it would cover it.
  EXPECT_LT(b->index_of(b->label_shadow.get()), b->index_of(b->label.get()));
  EXPECT_FLOAT_EQ(b->label->x_scale, 1.5f);
  // Unlike the shadow of outline_text, this copy takes the entry's scale too.
  EXPECT_FLOAT_EQ(b->label_shadow->x_scale, 1.5f);
  EXPECT_EQ(b->label->options().size, 34);
  auto plain = gui::new_button(*c, "2", entry, "console", 0, 0, 0, 0, nullptr);
  EXPECT_EQ(plain->label->options().size, 30) << "30 when no size is given";
}

// One view holds two sprites, one per sheet, and choosing a sequence also chooses which of them
// shows. A new safe rests on the single still frame of onesafe.
TEST_F(VorlanboxSkin, TheSafeHasTwoSheetsOfFiftyFramesAndFourSequences) {
  auto s = gui::safe_sprite(*c, 3, 4, 0.8f, 0.8f);
  EXPECT_EQ(s->x, 3);
  EXPECT_FLOAT_EQ(s->x_scale, 0.8f);
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(s->sequence(), "onesafe");
  for (const auto& [sprite, file] :
       {std::pair{s->default_sprite, "safe-default.png"}, {s->winner_sprite, "safe-winner.png"}}) {
    const auto& sheet = *sprite->sheet();
    EXPECT_EQ(sheet.path(), theme(std::string("animation/") + file));
    EXPECT_EQ(sheet.num_frames(), 50);
    // Fifty frames of 202 by 202 fit as ten across and five down, 2020 by 1010 of the sheet's 2022
    // by 1012.
    EXPECT_EQ(sheet.sheet_content_width(), 2022);
    EXPECT_EQ(sheet.sheet_content_height(), 1012);
    EXPECT_EQ(sheet.frame(1).width, 202);
    EXPECT_EQ(sheet.frame(50).height, 202);
  }
  struct Seq {
    const char* name;
    int first, count;
    bool winner;
  };
  // A sequence is a first frame and a count: glowsafe runs from 2 to 12 and opensafe from 13 to
  // 49. winsafe covers the same numbers as opensafe but on the winner sheet, so the sprite has to
  // change with it.
  for (const Seq& q : {Seq{"onesafe", 1, 1, false}, Seq{"glowsafe", 2, 11, false},
                       Seq{"opensafe", 13, 37, false}, Seq{"winsafe", 13, 37, true}}) {
    s->set_sequence(q.name);
    EXPECT_EQ(s->sequence(), q.name);
    EXPECT_EQ(s->current() == s->winner_sprite, q.winner) << q.name;
    EXPECT_EQ(s->winner_sprite->visible, q.winner) << q.name;
    EXPECT_EQ(s->current()->num_frames(), q.count) << q.name;
    // Choosing a sequence also rewinds it to its first frame, which is what the sheet frame shows
    // here.
    EXPECT_EQ(s->current()->sheet_frame(), q.first) << q.name;
  }
}

}  // namespace
