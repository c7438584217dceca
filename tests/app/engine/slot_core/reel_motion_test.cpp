/*
 * Runs single reels through whole spins at a fixed frame time and checks when and where they stop.
 * The helper spin starts a motion on a target, advances it frame by frame while it is active, and
 * settles it on the entry that advance reports. The checks then compare the stop frame, the order
 * in which strip positions came in, and the slots the entries rest on, including those of a reel
 * that has not spun.
 */
#include "engine/slot_core/reel_motion.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/runtime.hpp"

namespace {

using app::engine::slot_core::Feed;
using app::engine::slot_core::ReelMotion;
using app::engine::slot_core::ReelTrack;
using app::engine::slot_core::SpeedLaw;

ReelTrack five_slots() {
  return {{-300, -145, 0, 145, 300}, 300, 435, 2};
}

// The five default reels: target counts and speed laws.
struct DefaultReel {
  int target_count;
  SpeedLaw law;
  int stop_frame;  // at 60 frames per second
};
// The laws follow one formula in the reel number n: 50 * (2 - 1/n) + n, then 15 + (1 - 1/n). For n
// = 2 that gives 75 + 2 = 77 and 15.5.
const std::array<DefaultReel, 5> kDefaultReels{{
    {7, {-28, 51, 15}, 52},
    {14, {-28, 77, 15.5}, 59},
    {20, {-28, 50 * (2 - 1 / 3.0) + 3, 15 + (1 - 1 / 3.0)}, 68},
    {26, {-28, 91.5, 15.75}, 76},
    {36, {-28, 95, 15.8}, 90},
}};

// Runs a spin to its stop at 60 frames per second; gives the frame it stopped on and the strip
// positions that entered, in order.
struct Spin {
  int frames = 0;
  int stop_entry = -1;
  std::vector<int> entered;
};
Spin spin(ReelMotion& m, int target, const SpeedLaw& law) {
  Spin out;
  m.start(target, law);
  // The limit of 1000 ends a spin that does not stop by itself; frames then stays 0 and stop_entry
  // -1.
  for (int frame = 1; frame <= 1000 && m.active; ++frame) {
    const auto stop = m.advance(frame * platform::Runtime::kFrameMs,
                                [&](int, int position, float) { out.entered.push_back(position); });
    if (stop) {
      m.settle(*stop);
      out.frames = frame;
      out.stop_entry = *stop;
    }
  }
  return out;
}

TEST(ReelMotion, DefaultReelsStopOnTheirFramesInBothFeeds) {
  for (Feed feed : {Feed::Forward, Feed::Backward})
    for (int length : {5, 20, 37}) {
      for (std::size_t k = 0; k < kDefaultReels.size(); ++k) {
        const DefaultReel& r = kDefaultReels[k];
        ReelMotion m(length, r.target_count, five_slots(), feed);
        // Targets 1 and length are the two ends of the strip, so positions must wrap. Both run on
        // one motion with times that begin again at frame 1, so a spin must not carry its clock
        // into the next.
        for (int target : {1, length}) {
          const Spin got = spin(m, target, r.law);
          EXPECT_EQ(got.frames, r.stop_frame)
              << "reel " << k + 1 << " length " << length << " target " << target;
          ASSERT_GE(got.entered.size(), static_cast<std::size_t>(r.target_count));
          EXPECT_EQ(got.entered[static_cast<std::size_t>(r.target_count - 1)], target);
        }
      }
    }
}

TEST(ReelMotion, FeedSetsTheStripOrderOfEntries) {
  struct Case {
    Feed feed;
    std::vector<int> first;  // the first entries in, for a target of 4 after 3 entries
  };
  for (const Case& c :
       {Case{Feed::Forward, {2, 3, 4, 5, 6}}, Case{Feed::Backward, {6, 5, 4, 3, 2}}}) {
    ReelMotion m(6, 3, five_slots(), c.feed);
    const Spin got = spin(m, 4, {-28, 51, 15});
    ASSERT_GE(got.entered.size(), 5u);
    EXPECT_EQ(std::vector<int>(got.entered.begin(), got.entered.begin() + 5), c.first);
  }
}

TEST(ReelMotion, SettleWalksTheRingFromTheStopSlot) {
  ReelMotion m(20, 7, five_slots());
  const Spin got = spin(m, 1, {-28, 51, 15});
  ASSERT_GE(got.stop_entry, 0);
  const int k = got.stop_entry;
  const auto walk = m.settle(k);
  // Pairs of entry and slot: with k = 4 they are (4, 2), (0, 3), (1, 4), (2, 0) and (3, 1).
  const std::vector<std::pair<int, int>> want{
      {k, 2}, {(k + 1) % 5, 3}, {(k + 2) % 5, 4}, {(k + 3) % 5, 0}, {(k + 4) % 5, 1}};
  EXPECT_EQ(walk, want);
  EXPECT_FLOAT_EQ(m.entry_y[static_cast<std::size_t>(k)], 0);
  EXPECT_FLOAT_EQ(m.entry_y[static_cast<std::size_t>((k + 3) % 5)], -300);
  EXPECT_FALSE(m.active);
  EXPECT_FALSE(m.advance(99999, nullptr));  // at rest: nothing moves
}

TEST(ReelMotion, ARestingReelIsOnItsSlotsWithNoStripPositions) {
  ReelMotion m(5, 7, five_slots());
  EXPECT_EQ(m.entry_y, (std::vector<float>{-300, -145, 0, 145, 300}));
  EXPECT_EQ(m.entry_position, (std::vector<int>{0, 0, 0, 0, 0}));
}

}  // namespace
