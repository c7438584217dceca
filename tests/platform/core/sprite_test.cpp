// Sprites: sequences, timing, loops, bounce, events, pausing and removal.

#include <gtest/gtest.h>

#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

using namespace platform;

namespace {

// Plays sprites on a virtual clock and checks which frame they show and which events they send.
// make() puts a sprite on the stage and records the phase of its events in the shared list,
// sample() steps the clock and notes sheet frames, and count() tallies one phase. The runtime and
// stage outlive a single test, so the stage is cleared before and after each. Time passes only
// when a test calls advance() or frames(), which makes the expected frames exact.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    stage().clear();
    // No pixels are looked at here, only frame numbers and sizes, which come from the grid's
    // arguments.
    sheet = ImageSheet::grid("assets/missing/sprite_sheet.png", 20, 20, 10);
  }
  void TearDown() override { stage().clear(); }
  SpritePtr make(std::vector<SpriteSequence> seqs) {
    auto s = display::new_sprite(stage().scene_layer().get(), sheet, std::move(seqs));
    s->add_sprite_listener([this](const SpriteEvent& e) { events.push_back(e.phase); });
    return s;
  }
  // Sheet frames shown at each sample time (ms after now), sampled a little after each
  // boundary so the frame that crossed it has run.
  std::vector<int> sample(Sprite& s, double step_ms, int count) {
    std::vector<int> out;
    double t0 = runtime().now();
    for (int i = 0; i < count; ++i) {
      // advance() takes a duration, so the target is worked out from t0 each time and an overshoot
      // does not add up. With a step of 100 the samples fall at 20, 120, 220 ms and so on.
      runtime().advance(t0 + i * step_ms + 20 - runtime().now());
      out.push_back(s.sheet_frame());
    }
    return out;
  }
  int count(SpritePhase p) const {
    int n = 0;
    for (auto e : events) n += e == p;
    return n;
  }
  SheetPtr sheet;
  std::vector<SpritePhase> events;
};

// 500 ms over 5 entries gives 100 ms each, repeats included. The sixth sample, at 520 ms, is
// already in the second pass, hence the one Loop.
TEST_F(SpriteTest, FrameListWithRepeatsTakesOneSliceOfThePassEach) {
  SpriteSequence seq;
  seq.name = "win";
  seq.frames = {1, 1, 2, 3, 3};
  seq.time = 500;
  auto s = make({seq});
  EXPECT_EQ(s->num_frames(), 5);
  s->play();
  EXPECT_EQ(sample(*s, 100, 6), (std::vector<int>{1, 1, 2, 3, 3, 1}));
  EXPECT_EQ(count(SpritePhase::Began), 1);
  EXPECT_EQ(count(SpritePhase::Loop), 1);
  EXPECT_TRUE(s->is_playing());
}

TEST_F(SpriteTest, StartAndCountRunThroughConsecutiveFrames) {
  SpriteSequence seq;
  seq.start = 4;
  seq.count = 3;
  seq.time = 300;
  auto s = make({seq});
  s->play();
  EXPECT_EQ(sample(*s, 100, 4), (std::vector<int>{4, 5, 6, 4}));
}

TEST_F(SpriteTest, LoopCountEndsOnTheLastEntry) {
  SpriteSequence seq;
  seq.start = 1;
  seq.count = 4;
  seq.time = 400;
  seq.loop_count = 2;
  auto s = make({seq});
  s->play();
  // Two passes of 400 ms end at 800 ms, so 790 is still in the last entry and 820 is past the end.
  runtime().advance(790);
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(s->frame(), 4);
  runtime().advance(30);
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(s->frame(), 4);
  runtime().advance(1000);
  EXPECT_EQ(s->frame(), 4);  // rests there
  EXPECT_EQ(count(SpritePhase::Loop), 1);
  EXPECT_EQ(count(SpritePhase::Ended), 1);
  EXPECT_EQ(events.back(), SpritePhase::Ended);
  // Each pass of four entries has three steps inside it. The wrap between passes counts as Loop
  // and the finish as Ended, so Next comes 3 + 3 times.
  EXPECT_EQ(count(SpritePhase::Next), 6);
  // Playing an ended sequence starts it over.
  s->play();
  // The restart shows at once, before the clock moves.
  EXPECT_EQ(s->frame(), 1);
  EXPECT_TRUE(s->is_playing());
}

TEST_F(SpriteTest, BounceRunsForwardThenBack) {
  SpriteSequence seq;
  seq.start = 1;
  seq.count = 3;
  seq.time = 300;
  seq.loop_count = 1;
  seq.direction = SpriteDirection::Bounce;
  auto s = make({seq});
  s->play();
  // A bounce pass includes the way back without repeating the turning entry: 1, 2, 3, 2, 1 at 100
  // ms each. It ends at 500 ms, so the sample at 520 rests on 1.
  EXPECT_EQ(sample(*s, 100, 6), (std::vector<int>{1, 2, 3, 2, 1, 1}));
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(count(SpritePhase::Bounce), 1);
  EXPECT_EQ(count(SpritePhase::Ended), 1);
}

TEST_F(SpriteTest, EndlessBounceKeepsTurning) {
  SpriteSequence seq;
  seq.frames = {7, 8, 9};
  seq.time = 300;
  seq.direction = SpriteDirection::Bounce;
  auto s = make({seq});
  s->play();
  // When it repeats, the end entry is shared between passes, giving a period of four steps: 7, 8,
  // 9, 8. Up to 820 ms there are two turns at 9 and two returns to 7.
  EXPECT_EQ(sample(*s, 100, 9), (std::vector<int>{7, 8, 9, 8, 7, 8, 9, 8, 7}));
  EXPECT_EQ(count(SpritePhase::Bounce), 2);
  EXPECT_EQ(count(SpritePhase::Loop), 2);
}

TEST_F(SpriteTest, NoTimeShowsOneEntryPerFrame) {
  SpriteSequence seq;
  seq.count = 5;
  auto s = make({seq});
  s->play();
  runtime().frames(1);  // the frame at the start time
  // Only the difference is tested, so it does not matter whether the first frame already moves the
  // sprite on.
  int first = s->frame();
  runtime().frames(3);
  EXPECT_EQ(s->frame(), first + 3);
}

TEST_F(SpriteTest, TimeScaleSpeedsUp) {
  SpriteSequence seq;
  seq.count = 4;
  seq.time = 400;
  auto s = make({seq});
  s->time_scale = 2;
  s->play();
  // 120 ms at double speed is 240 ms of the sequence, inside the third 100 ms slice.
  runtime().advance(120);
  EXPECT_EQ(s->frame(), 3);
}

TEST_F(SpriteTest, PauseKeepsThePlaceAndSequencesSwitch) {
  SpriteSequence a;
  a.name = "idle";
  a.count = 4;
  a.time = 400;
  SpriteSequence b;
  b.name = "spin";
  b.frames = {9, 10};
  b.time = 200;
  auto s = make({a, b});
  EXPECT_EQ(s->sequence(), "idle");
  s->play();
  runtime().advance(220);
  EXPECT_EQ(s->frame(), 3);
  s->pause();
  runtime().advance(1000);
  EXPECT_EQ(s->frame(), 3);
  s->play();
  // 320 ms of play in all, the fourth slice. If the pause counted, 1320 ms would land on entry 2.
  runtime().advance(100);
  EXPECT_EQ(s->frame(), 4);

  s->set_sequence("spin");
  EXPECT_EQ(s->sequence(), "spin");
  EXPECT_FALSE(s->is_playing());
  // frame() is the place within the sequence, sheet_frame() the frame of the sheet found there:
  // entry 1 of "spin" is sheet frame 9.
  EXPECT_EQ(s->frame(), 1);
  EXPECT_EQ(s->sheet_frame(), 9);
  // An unknown name changes nothing.
  s->set_sequence("no such");
  EXPECT_EQ(s->sequence(), "spin");

  s->set_frame(2);
  EXPECT_EQ(s->sheet_frame(), 10);
  // Past the end, the place is held at the last entry.
  s->set_frame(99);
  EXPECT_EQ(s->frame(), 2);
  s->play();
  runtime().advance(125);
  EXPECT_EQ(s->sheet_frame(), 9);  // went on from entry 2 to the next loop
}

TEST_F(SpriteTest, OneFrameListenerServesEveryPlayingSprite) {
  // Taken first so that listeners already registered do not affect the result.
  const std::size_t before = runtime().frame_listener_count();
  SpriteSequence seq;
  seq.count = 3;
  seq.time = 300;
  std::vector<SpritePtr> sprites;
  for (int i = 0; i < 20; ++i) {
    sprites.push_back(make({seq}));
    sprites.back()->play();
  }
  EXPECT_EQ(runtime().frame_listener_count(), before + 1);
  runtime().advance(120);
  for (auto& s : sprites) EXPECT_EQ(s->frame(), 2);
  for (auto& s : sprites) s->pause();
  // The shared listener is expected to be gone after one more frame, not at the moment of the last
  // pause.
  runtime().frames(1);
  EXPECT_EQ(runtime().frame_listener_count(), before);
}

TEST_F(SpriteTest, RemovedSpriteStopsAndForgetsItsListeners) {
  SpriteSequence seq;
  seq.count = 4;
  seq.time = 400;
  auto s = make({seq});
  s->play();
  runtime().advance(120);
  const std::size_t seen = events.size();
  // The test still holds s, so this covers a sprite that is off the stage but not destroyed.
  s->remove_self();
  EXPECT_FALSE(s->is_playing());
  s->play();  // a removed sprite does not start again
  EXPECT_FALSE(s->is_playing());
  runtime().advance(1000);
  EXPECT_EQ(events.size(), seen);
}

TEST_F(SpriteTest, ListenersMayRemoveTheSpriteOrThemselvesWhileCalled) {
  SpriteSequence seq;
  seq.count = 2;
  seq.time = 200;
  seq.loop_count = 1;
  std::weak_ptr<Sprite> weak;
  {
    auto s = make({seq});
    // After this block the test holds only a weak pointer, so the removal in the Ended listener
    // may destroy the sprite during its own event.
    weak = s;
    s->add_sprite_listener([](const SpriteEvent& e) {
      if (e.phase == SpritePhase::Ended) e.target->remove_self();
    });
    s->play();
  }
  auto other = make({seq});
  ListenerId self = 0;
  int calls = 0;
  // self is captured by reference because the id is known only once this call returns.
  self = other->add_sprite_listener([&](const SpriteEvent&) {
    ++calls;
    other->remove_sprite_listener(self);
  });
  other->play();
  runtime().advance(500);
  EXPECT_TRUE(weak.expired() || weak.lock()->removed());
  EXPECT_EQ(calls, 1);
  // A sprite dropped while playing leaves nothing behind.
  {
    // Never put on a stage, so the block's end destroys it in mid-play; the advance below must
    // then run without it.
    auto dropped = std::make_shared<Sprite>(sheet, std::vector<SpriteSequence>{seq});
    dropped->play();
  }
  runtime().advance(500);
}

TEST_F(SpriteTest, SizeComesFromTheFrameBox) {
  SpriteSequence seq;
  auto s = make({seq});
  EXPECT_FLOAT_EQ(s->width(), 20);
  EXPECT_FLOAT_EQ(s->height(), 20);
  EXPECT_EQ(s->source, "assets/missing/sprite_sheet.png");
  // Without sequences the sprite runs through the whole sheet.
  auto all = display::new_sprite(nullptr, sheet, {});
  EXPECT_EQ(all->num_frames(), 10);
}

}  // namespace
