// Every way through the bonus (4 x 4 x 4 groups, then 3 and 2 picks), each with its own seeded
// reveal order: the last safe always shows the won multiplier and the board ends with only the
// won entry unmarked.

#include <set>

#include "vorlanbox_fixture.hpp"

namespace {

using namespace vorlanbox_test;

class VorlanboxPaths : public VorlanboxTest, public ::testing::WithParamInterface<int> {
 protected:
  // Compares by position: the i-th number in the kept list must stand at the i-th point of the
  // layout, so the order of the list matters as much as its content.
  void expect_layout(const std::vector<int>& kept, const vb::pelmora::Layout& layout) {
    const auto points = vb::lib::layout_points(kept.size(), layout);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_FLOAT_EQ(at(kept[i]).x, points[i].x) << "safe " << kept[i];
      EXPECT_FLOAT_EQ(at(kept[i]).y, points[i].y) << "safe " << kept[i];
      EXPECT_FLOAT_EQ(safe(kept[i]).view->x_scale, layout.scale);
    }
  }
};

TEST_P(VorlanboxPaths, TheLastRevealIsTheWonMultiplierWhateverThePlayerPicks) {
  const int first = GetParam();
  const auto list = distinct_list();
  const auto& config = *vb::pelmora::config();
  // 4 * 4 * 3 * 2 = 96 ways follow one first group, and path is taken apart digit by digit. Path
  // 50 gives group 50 / 24 % 4 + 1 = 3, group 50 / 6 % 4 + 1 = 1, pick 50 / 2 % 3 + 1 = 2 and pick
  // 50 % 2 + 1 = 1.
  for (int path = 0; path < 96; ++path) {
    const int groups[3] = {first, path / 24 % 4 + 1, path / 6 % 4 + 1};
    const int pick1 = path / 2 % 3 + 1, pick2 = path % 2 + 1;
    // 96 is a multiple of 24, so this equals path % 24 and each list position wins four times per
    // first group.
    const int index = (first * 96 + path) % 24;
    SCOPED_TRACE(::testing::Message() << "groups " << groups[0] << groups[1] << groups[2]
                                      << " picks " << pick1 << pick2 << " index " << index);
    hand_over(list, index);
    // The scene is entered anew for each path, so the count restarts and each path must lead back
    // exactly once.
    slot_visits = 0;
    // The seed differs for all 384 combinations of first group and path.
    enter(static_cast<unsigned>(first * 96 + path));
    advance(1020);
    for (int r = 0; r < 3; ++r) {
      choose(groups[r]);
      // The kept safes start to move 4000 ms after the press and need 500 ms; the last 20 ms are
      // slack.
      advance(4520);
      expect_layout(main().group_selection_list, config.group_organization_step[r]);
    }
    pick(pick1);
    advance(4520);
    expect_layout(main().safe_selection_list, config.safe_organization_step[0]);
    pick(pick2);
    // The last pick takes 4000 ms, then the winner another 6000 ms until its multiplier shows.
    advance(4000 + 6000 + 20);
    ASSERT_EQ(main().safe_selection_list.size(), 1u);
    const auto& winner = safe(main().safe_selection_list.front());
    EXPECT_EQ(winner.content_text->text(), std::to_string(list[index]) + "X");
    const auto& pack = *main().pack;
    EXPECT_EQ(pack.box_index, 24);
    std::set<int> unmarked;
    for (int n = 1; n <= 24; ++n)
      if (!pack.box_list[static_cast<std::size_t>(n - 1)]->box_matched) unmarked.insert(n);
    // The award's index counts from 0 and the boxes from 1, so index 7 must leave box 8 unmarked.
    EXPECT_EQ(unmarked, std::set<int>{index + 1});
    // Each safe opened once: 24 reveals, every safe showing a multiplier of its own.
    std::set<std::string> shown;
    for (int n = 1; n <= 24; ++n) shown.insert(safe(n).content_text->text());
    EXPECT_EQ(shown.size(), 24u);
    advance(4000 + 300);
    EXPECT_EQ(slot_visits, 1);
    EXPECT_EQ(award()["complete"], true);
  }
}

// Groups count from 1, so the table starts with an empty name that is not used.
std::string group_name(const ::testing::TestParamInfo<int>& info) {
  static constexpr const char* kNames[] = {"", "left", "top", "bottom", "right"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(FirstGroup, VorlanboxPaths, ::testing::Values(1, 2, 3, 4), group_name);

}  // namespace

namespace {

using namespace vorlanbox_test;

TEST_F(VorlanboxTest, TheRevealOrderFollowsTheSeedAndEndsOnTheWonPosition) {
  // The wall clock is set just before each draw, because the order is seeded from it; the same
  // start must therefore give the same order.
  const auto order = [](double start, int won) {
    platform::set_virtual_wall_start(start);
    return vb::lib::reveal_order(24, won);
  };
  const auto a = order(1'800'000'000, 7);
  EXPECT_EQ(a, order(1'800'000'000, 7)) << "the same seed, the same order";
  EXPECT_NE(a, order(1'800'000'100, 7));
  // The first, a middle and the last position are tried as the won one, which must come out at the
  // end of the order.
  for (int won : {1, 12, 24}) {
    const auto o = order(1'800'000'000 + won, won);
    EXPECT_EQ(o.back(), won);
    // Twenty-four different numbers between 1 and 24 mean that no position is left out.
    EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), 24u);
    EXPECT_EQ(*std::min_element(o.begin(), o.end()), 1);
    EXPECT_EQ(*std::max_element(o.begin(), o.end()), 24);
  }
}

}  // namespace
