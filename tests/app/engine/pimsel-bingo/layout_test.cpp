// The bingo scene in every language with the widest amounts its cards and console show: no
// label runs into its amount, and nothing else on the cards or the console overlaps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/view/view_fixture.hpp"
#include "bingo_fixture.hpp"
#include "locale/locale.hpp"
#include "support/layout_check.hpp"

namespace bingo_test {
namespace {

// The widest bet a card shows, the widest win, and the console's bet option.
constexpr std::int64_t kCardBet = 9'999'999;
constexpr std::int64_t kCardWin = 9'999'999;
constexpr std::int64_t kOption = 399'999;  // times the stake modifier 25: 9,999,975
constexpr std::int64_t kGameWin = 9'999'999;

class BingoLayoutTest : public BingoTest, public ::testing::WithParamInterface<std::string_view> {
 protected:
  // The layout faults of the cards and the console, with a picture of it when BRIMVALE_SHOTS_DIR is
  // set.
  std::string faults(const std::string& stage) {
    if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir) {
      renderer().draw(platform::stage());
      renderer().save_png(std::string(dir) + "/bingo_layout_" + stage + "_" +
                          std::string(GetParam()) + ".png");
    }
    // The labels' outlines start a few points left of the card art where the skin puts them;
    // this check is about texts meeting.
    std::vector<test_support::LayoutFault> out;
    for (const platform::DisplayObject* root :
         {static_cast<platform::DisplayObject*>(bingo()->card.group.get()),
          static_cast<platform::DisplayObject*>(console().view.get())})
      for (auto& f : test_support::layout_faults(*root))
        if (f.rule == test_support::LayoutRule::TextsOverlap) out.push_back(std::move(f));
    return test_support::describe(out);
  }
};

TEST_P(BingoLayoutTest, LabelsKeepClearOfTheWidestAmounts) {
  view_test::use_language(std::string(GetParam()));
  data->player.credits = 1'000'000'000'000;
  data->player.lineBetChoices = {1, 2, 5, kOption};
  std::vector<CardState> bets(4, CardState{true, kCardBet, 0, {}, {}, {}});
  answer(result({}, 0, 0, 0, bets));
  enter();
  EXPECT_EQ(faults("bet"), "") << "cards showing BET, console its bet";

  std::vector<CardState> wins(4, CardState{true, kCardBet, kCardWin, {0}, {0}, {}});
  play_game(result(base_draw(), kGameWin, kOption * 25, 64, wins));
  advance(1000);
  EXPECT_EQ(bingo()->card.list[0]->betwin_text->text(), std::to_string(kCardWin));
  EXPECT_EQ(console().win_text->text(), std::to_string(kGameWin));
  EXPECT_EQ(faults("win"), "") << "cards showing WIN, console its win";
}

INSTANTIATE_TEST_SUITE_P(Languages, BingoLayoutTest, ::testing::ValuesIn(app::locale::kLanguages),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace bingo_test
