// The bonus scene on the virtual clock: what it builds, the guide, the rounds, the picks, the
// end and its way back, and hiding it midway.
//
// Index: what it builds; the guide; the rounds and the picks; the end and the way back.

#include <algorithm>
#include <set>

#include "engine/korvane-vorlanbox/pelmora/colors.hpp"
#include "engine/korvane-vorlanbox/pelmora/gui.hpp"
#include "globals.hpp"
#include "platform/transition.hpp"
#include "vorlanbox_fixture.hpp"

namespace {

using namespace vorlanbox_test;
namespace gui = vb::pelmora::gui;

// The kept safes' numbers after the last round, ...
std::vector<int> kept(vb::MainObject& m) {
  // Returns a copy, so a list taken before a choice does not change with it.
  return m.group_selection_list;
}

class VorlanboxScene : public VorlanboxTest {
 protected:
  // Every test starts with an award whose fifth entry wins (index 4 counts from 0). A test that
  // needs another award hands it over before it enters the scene.
  void SetUp() override {
    VorlanboxTest::SetUp();
    hand_over(distinct_list(), 4);
  }
  // Plays the three group rounds through to the regroup of the round's kept safes.
  void round(int group) {
    choose(group);
    // The kept safes wait 4000 ms after the press and glide for 500 ms; 20 ms of slack let the
    // next guide step begin.
    advance(4000 + 500 + 20);
  }
  // Collects the texts at every depth of the group, so a line that is drawn twice also comes out
  // twice.
  std::vector<std::string> texts_of(const platform::GroupPtr& g) {
    std::vector<std::string> out;
    platform::display::walk(*g, [&](const platform::DisplayObject& o, int) {
      if (auto* t = dynamic_cast<const platform::Text*>(&o)) out.push_back(t->text());
    });
    return out;
  }
  // Keeps the order of the log and reaches back to its last clearing, so a test clears the log
  // first when it wants only later calls.
  std::vector<audio::AudioRecord> calls(const std::string& call) {
    std::vector<audio::AudioRecord> out;
    for (const auto& r : audio::log())
      if (r.call == call) out.push_back(r);
    return out;
  }
};

// [SECTION] what it builds ------------------------------------------------------------------------

TEST_F(VorlanboxScene, MakesItsThemeTheRunningConfigurationAndPlaysTheRoundMusicOnChannelOne) {
  // The channel starts at another volume, so finding 1 after entry shows that the scene set it.
  audio::set_volume(0.3f, vb::kMusicChannel);
  enter();
  EXPECT_EQ(app::globals().config, vb::pelmora::config());
  EXPECT_EQ(vb::pelmora::config()->game_path, "pelmora");
  EXPECT_EQ(vb::pelmora::config()->data, data);
  EXPECT_FLOAT_EQ(audio::volume(vb::kMusicChannel), 1);
  const auto plays = calls("play");
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.front().channel, vb::kMusicChannel);
  EXPECT_EQ(plays.front().loops, audio::kLoopForever);
  EXPECT_NE(plays.front().sound.find("pelmora/vorlanbox/audio/background-default.mp3"),
            std::string::npos);
}

TEST_F(VorlanboxScene, SafesGlideFromTheProvisionalGridToTheirTableInOneSecond) {
  enter();
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(safe(n).sprite->sequence(), "onesafe");
  // The provisional grid has steps of 120 across and 105 down: safe 8 is in the second column at
  // 220 + 120 = 340, and safe 24 in the fourth row at 130 + 3 * 105 = 445. The tolerance leaves
  // room for a glide already under way.
  EXPECT_NEAR(at(1).x, 220, 1);
  EXPECT_NEAR(at(1).y, 130, 1);
  EXPECT_NEAR(at(8).x, 340, 1);
  EXPECT_NEAR(at(24).y, 445, 1);
  advance(1000);
  // Six safes to a row, with a wider gap between the third and the fourth (405 to 553) that parts
  // the left block from the right. Safe 8 is row 7 / 6 = 1 and column 7 % 6 = 1, so it ends at
  // 328, 220.
  const float xs[4][6] = {{209, 307, 405, 553, 651, 749},
                          {230, 328, 426, 574, 672, 770},
                          {210, 308, 406, 554, 652, 750},
                          {230, 328, 426, 574, 672, 770}};
  const float ys[4] = {114, 220, 356, 462};
  for (int n = 1; n <= 24; ++n) {
    EXPECT_FLOAT_EQ(at(n).x, xs[(n - 1) / 6][(n - 1) % 6]) << n;
    EXPECT_FLOAT_EQ(at(n).y, ys[(n - 1) / 6]) << n;
    EXPECT_FLOAT_EQ(safe(n).sprite->x_scale, 0.8f);
  }
  // Safe positions are content coordinates: the vault's group stands at the content origin.
  const auto p = safe(1).view->local_to_content({0, 0});
  EXPECT_FLOAT_EQ(p.x, 209);
  EXPECT_FLOAT_EQ(p.y, 114);
}

TEST_F(VorlanboxScene, TheBoardListsTheMultipliersInTwoColumnsOfTwelve) {
  // The first and last entries differ from the running numbers, so the labels of box 1 and box 24
  // show that the list is laid out from its start to its end.
  hand_over(
      {25, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 500}, 0);
  enter();
  const auto& boxes = main().pack->box_list;
  ASSERT_EQ(boxes.size(), 24u);
  const auto& p = app::parameter();
  // On this 960-wide screen the RIGHT button reaches into the right column, so the rows close
  // up just enough for the last to stand clear of the console.
  const float spacing = boxes[2]->view->local_to_content({0, 0}).y - 80;
  // The spacing is read from box 3, the second row of the left column, less the first row's 80. 43
  // is the spacing the rows have when nothing is in their way.
  EXPECT_LT(spacing, 43);
  EXPECT_GT(spacing, 38);
  const auto console = main().console->view->content_bounds();
  for (int n = 1; n <= 24; ++n) {
    const auto& b = *boxes[static_cast<std::size_t>(n - 1)];
    const auto c = b.view->local_to_content({0, 0});
    // Odd boxes go left and even ones right, and two neighbours share a row: boxes 5 and 6 are
    // both in row 2, counted from 0, at 80 + 2 * spacing.
    EXPECT_FLOAT_EQ(c.x, n % 2 ? p.game_l + 80 : p.game_r - 75) << n;
    EXPECT_NEAR(c.y, 80 + spacing * static_cast<float>((n + 1) / 2 - 1), 1e-3) << n;
    // No row may reach down into the console, whose upper edge is y_min because y grows downwards.
    EXPECT_LT(b.default_image->content_bounds().y_max, console.y_min) << n;
    EXPECT_FALSE(b.box_matched);
    EXPECT_FALSE(b.matched_image->visible);
    EXPECT_EQ(b.default_image->width(), 120);
    EXPECT_EQ(b.default_image->height(), 37);
    EXPECT_EQ(b.width, 150);
    EXPECT_EQ(b.height, 47);
  }
  EXPECT_EQ(boxes[0]->text->text(), "25 X");
  EXPECT_EQ(boxes[23]->text->text(), "500 X");
  EXPECT_EQ(boxes[0]->text->color(), platform::Color::rgb255(255, 0, 0));
  EXPECT_EQ(boxes[0]->text->options().size, 32);
}

TEST_F(VorlanboxScene, OnAWideScreenTheBoardRowsKeepTheirSpacing) {
  auto& p = app::parameter();
  // With the edges moved out, box 1 stands at -88.89 + 80 = -8.89 and box 2 at 1048.89 - 75 =
  // 973.89, clear of the console, so the last row keeps 80 + 43 * 11 = 553.
  p.game_l = -88.89f;
  p.game_r = 1048.89f;
  hand_over(distinct_list(), 3);
  enter();
  const auto& boxes = main().pack->box_list;
  ASSERT_EQ(boxes.size(), 24u);
  for (int n = 1; n <= 24; ++n) {
    const auto c = boxes[static_cast<std::size_t>(n - 1)]->view->local_to_content({0, 0});
    EXPECT_NEAR(c.x, n % 2 ? p.game_l + 80 : p.game_r - 75, 1e-3) << n;
    EXPECT_NEAR(c.y, 80 + 43 * ((n + 1) / 2 - 1), 1e-3) << n;
  }
}

TEST_F(VorlanboxScene, ConsoleLabelsKeepSizeThirtyFourAndScaleOneWhateverTheEntrysScale) {
  auto& p = app::parameter();
  app::locale::LocaleTable::Entries entries;
  // Cutting off the ten characters of VORLANBOX_ leaves the label, such as LEFT. The entries carry
  // scales of 2.0 and 0.5, so a label that took them over would fail the checks below.
  for (const char* id : {"VORLANBOX_LEFT", "VORLANBOX_TOP", "VORLANBOX_BOTTOM", "VORLANBOX_RIGHT"})
    entries[id] = {std::string(id).substr(10), 2.0, 0.5};
  const app::locale::LocaleTable table(entries);
  p.locale = &table;
  enter();
  const auto& pairs = main().console->button_list;
  const char* names[] = {"LEFT", "TOP", "BOTTOM", "RIGHT"};
  for (int n = 0; n < 4; ++n) {
    // Both faces of a pair must agree in text, size and place, because the guide swaps one for the
    // other. Neighbouring pairs are 180 apart, so RIGHT is 540 from LEFT.
    for (const auto& b : {pairs[n].normal, pairs[n].highlight}) {
      EXPECT_EQ(b->label->text(), names[n]);
      EXPECT_EQ(b->label->options().size, 34);
      EXPECT_FLOAT_EQ(b->label->x_scale, 1);
      EXPECT_FLOAT_EQ(b->label_shadow->y_scale, 1);
      EXPECT_FLOAT_EQ(b->x_scale, 0.85f);
      EXPECT_FLOAT_EQ(b->x - pairs[0].normal->x, 180.f * n);
    }
    EXPECT_TRUE(pairs[n].normal->visible);
    EXPECT_FALSE(pairs[n].highlight->visible);
  }
  // The table is local to this test, so the shared pointer to it must be cleared before the test
  // ends.
  p.locale = nullptr;
}

// Offsets added to the three parts' basic places, one set for the group rounds and one for the
// safe picks.
struct LanguageCase {
  const char* language;
  float group[3];
  float safe[3];
};

class VorlanboxInstruction : public VorlanboxScene,
                             public ::testing::WithParamInterface<LanguageCase> {};

// With parts short enough to stand where the table puts them, they keep those places.
TEST_P(VorlanboxInstruction, PartsAreSetApartPerLanguage) {
  const LanguageCase& c = GetParam();
  auto& p = app::parameter();
  p.language = c.language;
  app::locale::LocaleTable::Entries entries;
  for (const char* id : {"VORLANBOX_INSTRUCTION_BUTTON1", "VORLANBOX_INSTRUCTION_BUTTON2",
                         "VORLANBOX_INSTRUCTION_BUTTON3", "VORLANBOX_INSTRUCTION_SAFE1",
                         "VORLANBOX_INSTRUCTION_SAFE2"})
    entries[id] = {"A", 1, 1};
  // The table must outlive each call that builds an instruction, since the parameters hold only a
  // pointer to it.
  const app::locale::LocaleTable table(entries);
  p.locale = &table;
  enter();
  // Relies on each child of the instruction being an OutlineText, since the cast is not checked,
  // and on the children standing in reading order.
  const auto x_of = [](const platform::GroupPtr& g) {
    std::vector<float> out;
    for (const auto& child : g->children())
      out.push_back(std::static_pointer_cast<gui::OutlineText>(child)->text->x);
    return out;
  };
  const auto& instruction = main().instruction_widget;
  EXPECT_FLOAT_EQ(instruction->y, 210);
  // Spanish, with -70, -50 and 20, must come out at -190, -75 and 135.
  EXPECT_EQ(x_of(instruction),
            (std::vector<float>{-120 + c.group[0], -25 + c.group[1], 115 + c.group[2]}));
  const auto first = std::static_pointer_cast<gui::OutlineText>(instruction->child(1));
  EXPECT_EQ(first->text->color(), platform::Color::rgb255(0, 128, 0));
  EXPECT_EQ(first->text->options().size, 32);
  // Calling the display directly swaps the phase without playing the rounds. The new phase has its
  // own height, its own middle place (-15 instead of -25) and its own set of offsets.
  main().instruction_display(vb::Phase::SafeSelection);
  EXPECT_FLOAT_EQ(main().instruction_widget->y, 190);
  EXPECT_EQ(x_of(main().instruction_widget),
            (std::vector<float>{-120 + c.safe[0], -15 + c.safe[1], 115 + c.safe[2]}));
  const auto second =
      std::static_pointer_cast<gui::OutlineText>(main().instruction_widget->child(1));
  EXPECT_EQ(second->text->color(), platform::Color::rgb255(255, 0, 0));
  EXPECT_EQ(second->text->options().size, 42);
  // The phase None takes the instruction away and leaves a null pointer.
  main().instruction_display(vb::Phase::None);
  EXPECT_FALSE(main().instruction_widget);
  p.locale = nullptr;
}

// The language's own texts read left to right, apart and inside the 640 points between the
// board's columns, at the phase's size or smaller.
TEST_P(VorlanboxInstruction, TheLanguagesPartsStayApartAndInsideTheRoom) {
  auto& p = app::parameter();
  p.language = GetParam().language;
  p.locale = &app::locale::table(p.language);
  enter();
  for (const auto& [phase, size] :
       {std::pair{vb::Phase::GroupSelection, 32.f}, std::pair{vb::Phase::SafeSelection, 42.f}}) {
    main().instruction_display(phase);
    // Holds the right edge of the part before, starting at the left end of the room. A part
    // centred at -120 and 100 wide after scaling runs from -170 to -70, so the next one may not
    // begin left of -70.
    float right = -320.01f;  // a hundredth of slack for rounding
    for (const auto& child : main().instruction_widget->children()) {
      const auto& text = *std::static_pointer_cast<gui::OutlineText>(child)->text;
      SCOPED_TRACE(text.text());
      // A long text may be made smaller to fit but must not exceed the size of its phase.
      EXPECT_LE(text.options().size, size);
      const float half = text.drawn_width() * text.x_scale / 2;
      EXPECT_GE(text.x - half, right);
      right = text.x + half;
    }
    EXPECT_LE(right, 320.01f);
  }
  p.locale = nullptr;
}

// English has no offsets and so checks the basic places themselves.
INSTANTIATE_TEST_SUITE_P(Languages, VorlanboxInstruction,
                         ::testing::Values(LanguageCase{"english", {0, 0, 0}, {0, 0, 0}},
                                           LanguageCase{"german", {0, 0, 20}, {-40, -30, 40}},
                                           LanguageCase{"spanish", {-70, -50, 20}, {-80, 5, 65}},
                                           LanguageCase{"portuguese", {-20, 0, 20}, {-40, -5, 35}},
                                           LanguageCase{"japanese", {-40, 30, 25}, {-30, 53, 53}}),
                         [](const auto& info) { return std::string(info.param.language); });

// [SECTION] the guide -----------------------------------------------------------------------------

TEST_F(VorlanboxScene, TheInstructionPulsesThenTheGuideLightsEachGroupEveryTwoSeconds) {
  enter();
  const auto& instruction = main().instruction_widget;
  // The pulse lasts about 1000 ms, so just before 500 ms the text is close to its largest. No
  // guide step has run yet, which is index 0.
  advance(499);
  EXPECT_NEAR(instruction->x_scale, 1.5f, 0.02f);
  EXPECT_EQ(main().guide_index, 0);
  advance(520);
  EXPECT_FLOAT_EQ(instruction->x_scale, 1);
  // LEFT of round 1: the left block of every row.
  EXPECT_EQ(main().guide_index, 1);
  EXPECT_EQ(glowing(), (std::vector<int>{1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21}));
  EXPECT_TRUE(main().console->button_list[0].highlight->visible);
  EXPECT_FALSE(main().console->button_list[0].normal->visible);
  // The first step came at about 1000 ms. The clock now reaches 2779, just before the glow ends at
  // about 2800, and the next 60 ms carry it past that.
  advance(1760);  // the glow lasts 1800 ms
  EXPECT_EQ(glowing().size(), 12u);
  advance(60);
  EXPECT_TRUE(glowing().empty());
  EXPECT_EQ(safe(1).sprite->sequence(), "onesafe");
  // The index stays on the group last lit while the glow is out, and moves on with the next step.
  EXPECT_EQ(main().guide_index, 1);
  advance(200);  // 2000 ms after the first step: TOP
  EXPECT_EQ(main().guide_index, 2);
  EXPECT_TRUE(main().console->button_list[0].normal->visible);
  EXPECT_TRUE(main().console->button_list[1].highlight->visible);
  EXPECT_EQ(glowing().size(), 12u);
  EXPECT_EQ(glowing().front(), 1);
  EXPECT_EQ(glowing().back(), 12);
  advance(2000);
  EXPECT_EQ(main().guide_index, 3);
  EXPECT_EQ(glowing().front(), 13);
  advance(2000);
  EXPECT_EQ(main().guide_index, 4);
  EXPECT_EQ(glowing(), (std::vector<int>{4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24}));
  advance(2000);
  EXPECT_EQ(main().guide_index, 1) << "after RIGHT comes LEFT again";
}

TEST_F(VorlanboxScene, AChoiceStopsTheGuideAndItResumesAfterTheRegroupAtTheNextGroup) {
  enter();
  // The press comes while TOP is lit, yet BOTTOM is chosen: a choice need not be the group the
  // guide shows.
  advance(1020 + 2000);  // TOP lit
  ASSERT_EQ(main().guide_index, 2);
  choose(3);
  EXPECT_FALSE(main().console->button_list[1].highlight->visible);
  // Both faces of each pair are disabled, so no second group can be chosen while the safes open
  // and regroup.
  for (const auto& pair : main().console->button_list) {
    EXPECT_FALSE(pair.normal->button->enabled());
    EXPECT_FALSE(pair.highlight->button->enabled());
  }
  // The safes glide from 4000 to 4500 ms after the press, so 4400 falls inside the move and 4520
  // just after it.
  advance(4000 + 400);
  EXPECT_EQ(main().guide_index, 2) << "no guide step while the safes regroup";
  advance(120);
  EXPECT_EQ(main().guide_index, 3) << "resumes with BOTTOM, the group after TOP";
  EXPECT_TRUE(main().console->button_list[0].normal->button->enabled());
  // Round 2's BOTTOM: positions 7-12 of the kept list.
  std::vector<int> expect(main().group_selection_list.begin() + 6,
                          main().group_selection_list.end());
  EXPECT_EQ(glowing(), expect);
  advance(2000);
  EXPECT_EQ(main().guide_index, 4);
  // A second pending timer would mean that an older guide cycle was still running beside the new
  // one.
  EXPECT_EQ(platform::runtime().timer_count(), 1u) << "one guide step pending, nothing else";
}

TEST_F(VorlanboxScene, AGroupChosenBeforeTheFirstGuideStepStartsOnlyOneCycle) {
  enter();
  // Two things could start the guide here: the end of the pulse at about 1000 ms and the end of
  // the regroup. The press at 300 ms comes before both.
  advance(300);  // the instruction still grows
  choose(1);
  advance(4520);
  // The regroup started the guide; the end of the pulse did not start a second one.
  EXPECT_EQ(main().guide_index, 1);
  // Two cycles side by side would move the index twice in these 2000 ms, so exactly one step is
  // expected each time.
  advance(2000);
  EXPECT_EQ(main().guide_index, 2);
  advance(2000);
  EXPECT_EQ(main().guide_index, 3);
  EXPECT_EQ(platform::runtime().timer_count(), 1u);
}

// [SECTION] the rounds and the picks --------------------------------------------------------------

TEST_F(VorlanboxScene, ChoosingTopInRoundOneKeepsTheLowerRowsAndRegroupsThem) {
  enter();
  advance(1020);
  // The chosen group is the one that opens; what stays in the list is the other half. TOP
  // therefore leaves 13 to 24.
  choose(2);
  EXPECT_EQ(main().group_selection_list,
            (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(safe(n).sprite->sequence(), "opensafe") << n;
  // One millisecond short of the move; the 521 ms after it bring the time since the press to 4520.
  advance(3999);
  EXPECT_FLOAT_EQ(at(13).x, 210);
  EXPECT_FLOAT_EQ(at(13).y, 356) << "the kept safes stay until 4000 ms after the press";
  advance(521);
  const float xs[6] = {210, 308, 406, 544, 642, 740};
  // The list fills the new rows in order, six to a row: safe 19 is the seventh kept (i = 6) and
  // starts the lower row at 210, 340.
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(at(13 + i).x, xs[i % 6]) << 13 + i;
    EXPECT_FLOAT_EQ(at(13 + i).y, i < 6 ? 210 : 340) << 13 + i;
  }
}

TEST_F(VorlanboxScene, ChoosingRightKeepsTheLeftBlocksAndTheKeptSafesStandAtTheThemesPoints) {
  enter();
  advance(1020);
  round(4);
  EXPECT_EQ(kept(main()), (std::vector<int>{1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21}));
  choose(1);  // round 2 LEFT: keeps the right blocks of both rows
  // The twelve kept safes now form two rows of six by their place in the list, not by number.
  // Their right blocks are places 4 to 6 and 10 to 12, which hold 7, 8, 9 and 19, 20, 21.
  EXPECT_EQ(kept(main()), (std::vector<int>{7, 8, 9, 19, 20, 21}));
  advance(4520);
  // Six safes stand three to a row, the upper at 210 and the lower at 350, in the order of the
  // kept list.
  const float r2[6][2] = {{210, 210}, {390, 210}, {630, 210}, {300, 350}, {540, 350}, {720, 350}};
  for (int i = 0; i < 6; ++i) {
    const int n = kept(main())[static_cast<std::size_t>(i)];
    EXPECT_FLOAT_EQ(at(n).x, r2[i][0]);
    EXPECT_FLOAT_EQ(at(n).y, r2[i][1]);
    EXPECT_FLOAT_EQ(safe(n).view->x_scale, 1.5f);
  }
  round(3);  // round 3 BOTTOM: keeps positions 1, 2, 3
  EXPECT_EQ(kept(main()), (std::vector<int>{7, 8, 9}));
  const float r3[3] = {250, 470, 690};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(at(7 + i).x, r3[i]);
    EXPECT_FLOAT_EQ(at(7 + i).y, 250);
  }
}

TEST_F(VorlanboxScene, ChoosingLeftInRoundOneKeepsTheRightBlocks) {
  enter();
  advance(1020);
  choose(1);
  EXPECT_EQ(kept(main()), (std::vector<int>{4, 5, 6, 10, 11, 12, 16, 17, 18, 22, 23, 24}));
}

TEST_F(VorlanboxScene, AnOpenedSafeShowsItsMultiplierThenSlidesOut) {
  enter();
  advance(1020);  // LEFT glows
  choose(4);      // opens the right blocks; no glow blocks them
  auto& s = safe(4);
  EXPECT_FALSE(s.number_text->visible);
  EXPECT_FALSE(s.content_text->visible);
  // The multiplier shows about 3000 ms after the press, so it is still hidden at 2990 and visible
  // at 3020.
  advance(2990);
  EXPECT_FALSE(s.content_text->visible);
  advance(30);
  ASSERT_TRUE(s.content_text->visible);
  EXPECT_EQ(s.content_text->color(), platform::Color::rgb255(255, 255, 0));
  EXPECT_EQ(s.content_text->options().size, 25);
  const std::string shown = s.content_text->text();
  EXPECT_EQ(shown.back(), 'X');
  // A safe writes the multiplier without a space, as 25X, while the board writes 25 X.
  EXPECT_EQ(shown.find(' '), std::string::npos) << shown;
  // Round 1 opens twelve safes, and each reveal moves the index on by one.
  EXPECT_EQ(main().pack->box_index, 12);
  const float x = at(4).x;
  // The slide out starts at 4000 ms and takes 500. At 4020 the safe is still in the scene; at 4540
  // it has gone 900 to the right and been removed.
  advance(1000);
  EXPECT_FALSE(s.view->removed());
  advance(520);
  EXPECT_TRUE(s.view->removed());
  EXPECT_FLOAT_EQ(at(4).x, x + 900);
}

TEST_F(VorlanboxScene, AfterRoundThreeTheTensionMusicLoopsOverTheDarkBackground) {
  enter();
  advance(1020);
  round(2);
  round(2);
  // Clearing the log here leaves only what round 3 sets off, without the music started on entry.
  audio::clear_log();
  round(2);
  // The guide made one step on entry and one after each of the first two regroups; the third
  // regroup adds none.
  EXPECT_EQ(main().guide_index, 3) << "no guide after round 3";
  advance(10000);
  EXPECT_EQ(main().guide_index, 3);
  const auto& log = audio::log();
  const auto stop = std::find_if(log.begin(), log.end(),
                                 [](const auto& r) { return r.call == "stop" && r.channel == 0; });
  ASSERT_NE(stop, log.end());
  // The search begins at the stop, so the test also demands that the old music ends before the new
  // one starts.
  const auto tension =
      std::find_if(stop, log.end(), [](const auto& r) { return r.call == "play"; });
  ASSERT_NE(tension, log.end());
  EXPECT_EQ(tension->channel, vb::kMusicChannel);
  EXPECT_EQ(tension->loops, audio::kLoopForever);
  EXPECT_NE(tension->sound.find("background-tension.mp3"), std::string::npos);
  EXPECT_FALSE(main().console);
  ASSERT_TRUE(main().background_image);
  EXPECT_EQ(main().view->child(0), main().background_image);
  EXPECT_NE(main().background_image->path().find("image/background-dark.png"), std::string::npos);
  // Each line comes out twice because it is drawn as two text objects.
  EXPECT_EQ(
      texts_of(main().objective_widget),
      (std::vector<std::string>{"THREE SAFES LEFT!", "THREE SAFES LEFT!",
                                "THE LAST ONE HOLDS YOUR PRIZE", "THE LAST ONE HOLDS YOUR PRIZE"}));
  EXPECT_EQ(main().safe_selection_list, main().group_selection_list);
  // A listener other than 0 means that the safe can now be tapped.
  for (int n : main().safe_selection_list) EXPECT_NE(safe(n).tap_event_listener, 0u);
}

TEST_F(VorlanboxScene, TheTwoPicksAndTheWinnerRevealTheWonMultiplierLast) {
  // 25 appears just once, at the won index 0, so a safe that shows 25X can only be the winner.
  hand_over({25, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
            0);
  enter();
  advance(1020);
  round(1);
  round(1);
  round(1);
  advance(1000);
  ASSERT_EQ(main().safe_selection_list.size(), 3u);
  // Taken before the pick, because the pick drops the safe from the list. pick counts from 1 and
  // the list from 0, so pick(2) opens entry 1.
  const int first = main().safe_selection_list[1];
  pick(2);
  // The other two stop taking taps at once, so a second safe cannot be opened before the regroup.
  for (int n : main().safe_selection_list) EXPECT_EQ(safe(n).tap_event_listener, 0u);
  EXPECT_EQ(main().safe_selection_list.size(), 2u);
  advance(4000 + 520);
  const auto two = main().safe_selection_list;
  EXPECT_FLOAT_EQ(at(two[0]).x, 339);
  EXPECT_FLOAT_EQ(at(two[1]).x, 621);
  EXPECT_FLOAT_EQ(at(two[0]).y, 250);
  EXPECT_FLOAT_EQ(safe(two[0]).view->x_scale, 2);
  EXPECT_TRUE(safe(first).view->removed());
  // Opens two[0], which leaves two[1] as the winner without a tap of its own.
  pick(1);
  EXPECT_FALSE(main().instruction_widget);
  EXPECT_EQ(main().safe_last_list, two);
  advance(600);
  EXPECT_NEAR(safe(two[0]).sprite->x_scale, 0.6f, 0.01f) << "the last pick shrinks";
  advance(2420);
  EXPECT_TRUE(safe(two[0]).content_text->visible);
  // 12 + 6 + 3 safes from the rounds and the two picks make 23 reveals; the winner's is still to
  // come.
  EXPECT_EQ(main().pack->box_index, 23);
  audio::clear_log();
  // Brings the time since the last pick to 4020, just past the 4000 at which the winner's turn
  // begins.
  advance(1000);  // the last pick calls the winner
  const auto& winner = safe(two[1]);
  EXPECT_EQ(winner.sprite->sequence(), "winsafe");
  EXPECT_FALSE(safe(two[0]).view->removed()) << "the last pick stays";
  const auto fades = calls("fade_out");
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0].channel, vb::kMusicChannel);
  // The fade lasts 1000 ms longer than the winner's 6000 ms, so it is still running when the
  // multiplier shows.
  EXPECT_EQ(fades[0].ms, 7000);
  advance(5980);
  EXPECT_FALSE(winner.content_text->visible);
  advance(40);
  ASSERT_TRUE(winner.content_text->visible);
  EXPECT_EQ(winner.content_text->text(), "25X");
  EXPECT_EQ(winner.content_text->color(), platform::Color::rgb255(0, 128, 0));
  EXPECT_EQ(winner.content_text->options().size, 60);
  EXPECT_NEAR(winner.sprite->x_scale, 1.2f, 0.01f);
  // The won entry is box 1, as the index is 0; the other 23 must be marked, each by the safe that
  // revealed it.
  EXPECT_FALSE(main().pack->box_list[0]->box_matched) << "the won entry stays unmarked";
  for (int n = 2; n <= 24; ++n) EXPECT_TRUE(main().pack->box_list[n - 1]->box_matched) << n;
  EXPECT_EQ(main().pack->box_list[1]->text->color(), platform::Color::rgb255(64, 64, 64));
  const auto plays = calls("play");
  ASSERT_EQ(plays.size(), 2u) << "the button sound of the last step, then the complete sound";
  EXPECT_NE(plays[0].sound.find("audio/button.mp3"), std::string::npos);
  EXPECT_NE(plays[1].sound.find("audio/complete.mp3"), std::string::npos);
}

TEST_F(VorlanboxScene, EqualMultipliersAreMarkedInRevealOrderNotByValue) {
  // With 24 equal entries a value cannot tell one box from another, so marking by value would hit
  // the wrong boxes.
  hand_over(std::vector<std::int64_t>(24, 5), 9);
  enter(3);
  advance(1020);
  choose(2);
  advance(3020);
  const auto& pack = *main().pack;
  ASSERT_EQ(pack.box_index, 12);
  // The first twelve numbers of the reveal order name the boxes that round 1 must mark.
  std::set<int> marked,
      expected(pack.box_selection_list.begin(), pack.box_selection_list.begin() + 12);
  for (int n = 1; n <= 24; ++n)
    if (pack.box_list[static_cast<std::size_t>(n - 1)]->box_matched) marked.insert(n);
  EXPECT_EQ(marked, expected);
  // Index 9 is box 10, which is kept for the last reveal.
  EXPECT_EQ(pack.box_selection_list.back(), 10);
}

// [SECTION] the end and the way back --------------------------------------------------------------

TEST_F(VorlanboxScene, TheEndWaitsFourSecondsResetsTheBoostAndFadesBackToTheSlotScene) {
  enter();
  advance(1020);
  round(1);
  round(1);
  round(1);
  advance(100);
  pick(1);
  advance(4520);
  pick(1);
  advance(4000 + 6000 + 20);  // the last pick shown, then the winner
  ASSERT_TRUE(safe(main().safe_selection_list.front()).content_text->visible);
  EXPECT_EQ(sends("/boost_update"), 0);
  // The wait counts from the moment the multiplier shows: 3960 ms stay under the 4000 and the next
  // 60 go past them.
  advance(3960);
  EXPECT_EQ(sends("/boost_update"), 0);
  advance(60);
  ASSERT_EQ(sends("/boost_update"), 1);
  const auto body = json::parse(net().requests_to("/boost_update")[0].body);
  EXPECT_EQ(body["id"], "dev-1");
  EXPECT_EQ(body["key"], kResetKey);
  // Long enough for the reply to arrive, which completes the award and starts the fade; the 250 ms
  // after it let the fade end and the scene be taken down.
  advance(50);
  EXPECT_EQ(award()["complete"], true);
  EXPECT_TRUE(data->game_continue) << "the slot scene takes the spin back itself";
  EXPECT_EQ(slot_visits, 1);
  EXPECT_EQ(platform::scenes().current_scene_name(), kSlotSceneName);
  advance(250);
  EXPECT_EQ(vb::running(), nullptr);
  EXPECT_EQ(app::globals().config, nullptr);
  // A long wait shows that neither the request nor the way back is repeated.
  advance(60000);
  EXPECT_EQ(slot_visits, 1);
  EXPECT_EQ(sends("/boost_update"), 1);
}

class VorlanboxResetFailure : public VorlanboxScene,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(VorlanboxResetFailure, StillCompletesTheAwardAndGoesBackOnce) {
  // Covers no answer, a refused connection, a body that is not JSON and a reply with an error
  // code. None of them may keep the player in the bonus.
  const std::string kind = GetParam();
  if (kind == "nothing") {
    net().route("POST", "/boost_update",
                [](const http::RecordedRequest&) { return http::Reply::time_out(); });
  } else if (kind == "refused") {
    net().route("POST", "/boost_update",
                [](const http::RecordedRequest&) { return http::Reply::refuse(); });
  } else if (kind == "html") {
    reset_answer("<html><body>502 Bad Gateway</body></html>");
  } else {
    reset_answer(R"({"code":"error","message":"no"})");
  }
  enter();
  // Starts the end directly, without the rounds, because only the handling of the reply matters
  // here.
  main().complete();
  // Leaves time for a request that runs into its timeout; a single visit then shows that the
  // failure led back only once.
  advance(120000);
  EXPECT_EQ(award()["complete"], true);
  EXPECT_EQ(slot_visits, 1);
  EXPECT_EQ(platform::scenes().current_scene_name(), kSlotSceneName);
}

INSTANTIATE_TEST_SUITE_P(Replies, VorlanboxResetFailure,
                         ::testing::Values("code_error", "html", "nothing", "refused"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(VorlanboxScene, HiddenMidwayItLeavesNoCallbackBehindAndClearsItsConfiguration) {
  enter();
  advance(1020);
  choose(2);  // safes opening, a regroup pending
  // 1500 ms after the press the safes are still opening and the regroup is 2500 ms away, so there
  // is pending work to cancel.
  advance(1500);
  platform::scenes().goto_scene(kSlotSceneName, {platform::SceneEffect::Fade, 200, std::any(data)});
  advance(300);
  EXPECT_EQ(vb::running(), nullptr);
  EXPECT_EQ(app::globals().config, nullptr);
  // Each timer of the bonus must be gone once it is hidden, since a late one would reach into a
  // scene that no longer exists.
  EXPECT_EQ(platform::runtime().timer_count(), 0u);
  advance(30000);  // nothing of the bonus runs (AddressSanitizer watches)
  EXPECT_EQ(sends("/boost_update"), 0);
  // The single visit is the test's own change of scene.
  EXPECT_EQ(slot_visits, 1);
}

TEST_F(VorlanboxScene, AReplyArrivingAfterTheSceneWasHiddenChangesNothing) {
  // The reply needs 500 ms and the scene is left after 100, so it arrives when the bonus is
  // already gone.
  reset_answer(R"({"code":"success"})", 500);
  enter();
  main().complete();
  advance(100);
  platform::scenes().goto_scene(kSlotSceneName, {platform::SceneEffect::None, 0, std::any(data)});
  advance(1000);
  EXPECT_EQ(slot_visits, 1);
  // Completing the award belongs to the handling of the reply, so an award left before it must not
  // carry the mark.
  EXPECT_FALSE(award().contains("complete"));
}

TEST_F(VorlanboxScene, LeavesAnotherScenesConfigurationInForce) {
  enter();
  auto other = std::make_shared<app::GameConfig>();
  // On hiding, the bonus may clear the configuration only while it is still its own; otherwise it
  // would wipe out the one the next scene has just set.
  app::globals().config = other;  // the incoming scene set its own first
  platform::scenes().goto_scene(kSlotSceneName, {platform::SceneEffect::None, 0, std::any(data)});
  advance(100);
  EXPECT_EQ(app::globals().config, other);
}

TEST_F(VorlanboxScene, AnAwardItCannotPlayGoesStraightBackCompleted) {
  // Three entries instead of 24 fail the check of the award. The award is still marked complete,
  // and the slot scene is entered once.
  hand_over(json{{"list", json::array({1, 2, 3})}, {"index", 0}});
  enter();
  advance(300);
  EXPECT_EQ(vb::running(), nullptr);
  EXPECT_EQ(slot_visits, 1);
  EXPECT_EQ(award()["complete"], true);
}

TEST_F(VorlanboxScene, GoesBackToTheReelSceneItsThemeNames) {
  int other_visits = 0;
  platform::scenes().register_scene(
      "test.reels", [&other_visits] { return std::make_unique<SlotStandIn>(other_visits); });
  // The name given at registration decides where the bonus goes back to, so the usual slot scene
  // must not be visited.
  vb::register_scene("test.reels");
  enter();
  main().complete();
  advance(300);
  EXPECT_EQ(platform::scenes().current_scene_name(), "test.reels");
  EXPECT_EQ(other_visits, 1);
  EXPECT_EQ(slot_visits, 0);
  EXPECT_EQ(award()["complete"], true);
}

TEST_F(VorlanboxScene, ATitleWithoutAThemeGoesToTheLobbyUntouched) {
  int transitions = 0;
  platform::scenes().register_scene(
      "scene.transition", [&transitions] { return std::make_unique<SlotStandIn>(transitions); });
  // No theme exists for this title, so there is no slot scene to go back to: the way leads through
  // the transition to the lobby, and the award stays without its complete mark.
  data->game = json{{"index", "bayrunner"}, {"id", 3}};
  enter();
  advance(300);
  EXPECT_EQ(vb::running(), nullptr);
  EXPECT_EQ(transitions, 1);
  EXPECT_EQ(slot_visits, 0);
  EXPECT_EQ(data->scene, app::SceneRef("scene.lobby"));
  EXPECT_FALSE(award().contains("complete"));
  EXPECT_EQ(app::globals().config, nullptr);
}

TEST_F(VorlanboxScene, TheBonusHandlesNoKeys) {
  enter();
  // The bonus must still be running after the back key, so a player cannot leave it by accident in
  // the middle of a round.
  key("back");
  advance(300);
  EXPECT_NE(vb::running(), nullptr);
  EXPECT_EQ(slot_visits, 0);
}

}  // namespace
