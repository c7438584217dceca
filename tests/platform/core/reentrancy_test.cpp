// Callbacks that change or end their own object while it is still in use: listeners removed
// during a dispatch, sprites removed or switched from their own listeners, scenes left from
// inside their own buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "support/harness.hpp"

using namespace platform;

namespace {

// Shares one stage set-up with the scene tests further down; the fixture adds nothing of its own
// to StageTest.
class ReentrancyTest : public test_support::StageTest {};

// ---- display-object listeners -----------------------------------------------------

TEST_F(ReentrancyTest, TouchListenerRemovedByAnEarlierOneDoesNotRun) {
  auto r = display::new_rect(stage().scene_layer().get(), 100, 100, 50, 50);
  // The first listener captures this by reference, so at press time it reads the id assigned after
  // both registrations, not the 0 it starts with.
  ListenerId second = 0;
  int second_runs = 0;
  r->add_touch_listener([&](const TouchEvent&) {
    r->remove_listener(second);
    // False leaves the touch unclaimed, so a missing second run comes from the removal and not
    // from the first listener taking the event.
    return false;
  });
  second = r->add_touch_listener([&](const TouchEvent&) {
    ++second_runs;
    return false;
  });
  press({100, 100});
  EXPECT_EQ(second_runs, 0);
}

TEST_F(ReentrancyTest, TapListenersClearedByAnEarlierOneDoNotRun) {
  auto r = display::new_rect(stage().scene_layer().get(), 100, 100, 50, 50);
  int later_runs = 0;
  r->add_tap_listener([&](const TapEvent&) {
    // This clears the running listener along with the later one, so the dispatch has to carry on
    // after its own current entry is gone.
    r->clear_listeners();
    return false;
  });
  r->add_tap_listener([&](const TapEvent&) {
    ++later_runs;
    return false;
  });
  tap(Point{100, 100});
  EXPECT_EQ(later_runs, 0);
}

TEST_F(ReentrancyTest, ListenerAddedDuringADispatchWaitsForTheNextEvent) {
  auto r = display::new_rect(stage().scene_layer().get(), 100, 100, 50, 50);
  int added_runs = 0;
  // Press and release both reach the outer listener. Without this flag the release would register
  // a second inner listener.
  bool added = false;
  r->add_touch_listener([&](const TouchEvent&) {
    if (!added) {
      added = true;
      r->add_touch_listener([&](const TouchEvent&) {
        ++added_runs;
        return false;
      });
    }
    return false;
  });
  // The press runs the outer listener, which adds the inner one, and added_runs stays 0. The
  // release is a new event and reaches both, which makes it 1.
  int t = press({100, 100});
  EXPECT_EQ(added_runs, 0);
  release(t);
  EXPECT_EQ(added_runs, 1);
}

TEST_F(ReentrancyTest, InterceptorMayRemoveTheLastHoldOnItsGroupAndDecline) {
  DisplayObject* outer_raw = nullptr;
  {
    auto outer = display::new_group(stage().scene_layer().get());
    // A raw pointer, because a shared pointer captured by the interceptor would keep the group
    // alive and the case under test would not arise.
    outer_raw = outer.get();
    auto inner = display::new_rect(outer.get(), 100, 100, 50, 50);
    inner->add_touch_listener([](const TouchEvent&) { return true; });
    input().add_touch_interceptor(*outer, [outer_raw](const TouchEvent&) {
      outer_raw->remove_self();  // the layer held the group's only reference
      return false;
    });
  }
  // There is nothing to compare here: the test passes if the press, whose group disappears before
  // the target is settled, and the later move and release of the same touch run through without
  // using freed objects.
  int t = press({100, 100});
  move(t, {100, 130});
  release(t);
}

// ---- sprites ------------------------------------------------------------------------

class SpriteReentrancyTest : public test_support::StageTest {
 protected:
  // Ten frames of 20 x 20. The sprite tests check frame numbers and events, not pixels.
  SheetPtr sheet = ImageSheet::grid("assets/missing/reentrant_sheet.png", 20, 20, 10);
};

TEST_F(SpriteReentrancyTest, BeganListenerMayRemoveASpriteOnlyItsParentHolds) {
  Sprite* raw = nullptr;
  {
    auto s = display::new_sprite(stage().scene_layer().get(), sheet, {});
    // The local shared pointer ends with the block, leaving the layer as owner. The listener holds
    // the raw pointer for the same reason.
    raw = s.get();
    s->add_sprite_listener([raw](const SpriteEvent& e) {
      if (e.phase == SpritePhase::Began) raw->remove_self();
    });
  }
  // Taken while the layer still holds the sprite; after play() the raw pointer may no longer be
  // used to ask.
  std::weak_ptr<DisplayObject> weak = raw->weak_from_this();
  raw->play();  // the only owner lets go inside this call
  EXPECT_TRUE(weak.expired());
  // Later frames must not update the sprite that went away.
  frames(3);
}

TEST_F(SpriteReentrancyTest, SequenceChosenInAListenerStartsAtItsFirstEntry) {
  SpriteSequence fast;
  fast.name = "fast";
  fast.start = 1;
  fast.count = 4;
  fast.time = 4;  // 1 ms per entry: a frame covers many entries
  SpriteSequence slow;
  slow.name = "slow";
  slow.start = 5;
  slow.count = 3;
  slow.time = 3000;
  auto s = display::new_sprite(stage().scene_layer().get(), sheet, {fast, slow});
  std::vector<std::string> seen;  // "<sequence>:<phase>"
  s->add_sprite_listener([&](const SpriteEvent& e) {
    Sprite& sp = *e.target;
    // The entry is written before the switch below. play() reports Began from within this call, so
    // writing afterwards would put the slow entry ahead of the fast one.
    seen.push_back(sp.sequence() + ":" + std::to_string(static_cast<int>(e.phase)));
    if (sp.sequence() == "fast" && e.phase == SpritePhase::Next) {
      // The switch happens in the middle of an update that still has time left for the fast
      // sequence. That rest must neither advance the new sequence nor produce further fast events.
      sp.set_sequence("slow");
      sp.play();
    }
  });
  s->play();
  advance(20);  // one frame with time in it
  EXPECT_EQ(s->sequence(), "slow");
  // frame() counts within the sequence from 1, while sheet_frame() is start + frame - 1, here 5 +
  // 1 - 1 = 5.
  EXPECT_EQ(s->frame(), 1);
  EXPECT_EQ(s->sheet_frame(), 5);
  const std::vector<std::string> expected = {
      "fast:" + std::to_string(static_cast<int>(SpritePhase::Began)),
      "fast:" + std::to_string(static_cast<int>(SpritePhase::Next)),
      "slow:" + std::to_string(static_cast<int>(SpritePhase::Began))};
  EXPECT_EQ(seen, expected);
  // 3000 ms over 3 entries is 1000 ms each, so the sprite moves to entry 2, which is sheet frame
  // 6.
  advance(1000);  // one slow entry later
  EXPECT_EQ(s->sheet_frame(), 6);
}

TEST_F(SpriteReentrancyTest, FrameSetInAListenerHoldsForTheRestOfTheUpdate) {
  SpriteSequence fast;
  fast.name = "fast";
  fast.count = 5;
  fast.time = 5;  // 1 ms per entry
  auto s = display::new_sprite(stage().scene_layer().get(), sheet, {fast});
  // Limits the jump to the first Next event, so a final frame of 4 comes from one call that held
  // and not from repeated ones.
  bool once = false;
  s->add_sprite_listener([&](const SpriteEvent& e) {
    if (e.phase == SpritePhase::Next && !once) {
      once = true;
      e.target->set_frame(4);
    }
  });
  s->play();
  // Twenty milliseconds cover many 1 ms entries. If the update went on with its leftover time
  // after the listener, the sprite would move past frame 4.
  advance(20);
  EXPECT_EQ(s->frame(), 4);
}

// Absurd timings and frame numbers: the sprite still plays, ends and shows a sheet frame.
TEST_F(SpriteReentrancyTest, AbsurdlyFastOneLoopSpriteEndsAtItsFirstFrame) {
  struct Case {
    double time;
    double time_scale;
  };
  // The first case has ordinary 10 ms entries but stretches elapsed time by 1e300. The second has
  // entries of 2.5e-301 ms, so one millisecond spans 4e300 of them. Neither count fits an integer,
  // and stepping entry by entry would not finish.
  for (Case c : {Case{40, 1e300}, Case{1e-300, 1}}) {
    SpriteSequence seq;
    seq.count = 4;
    seq.time = c.time;
    seq.loop_count = 1;
    auto s = display::new_sprite(stage().scene_layer().get(), sheet, {seq});
    s->time_scale = c.time_scale;
    int ended = 0;
    // Adds 1 for an Ended event and 0 for the others, so the check below also catches an end
    // reported twice.
    s->add_sprite_listener([&](const SpriteEvent& e) { ended += e.phase == SpritePhase::Ended; });
    s->play();
    advance(40);
    EXPECT_EQ(ended, 1) << "time " << c.time << " scale " << c.time_scale;
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(s->frame(), 4);
    // The layer would otherwise keep the sprite, and with it a listener that refers to this pass's
    // ended counter, after the pass is over.
    s->remove_self();
  }
}

TEST_F(SpriteReentrancyTest, StartNearTheIntegerLimitShowsTheLastSheetFrame) {
  SpriteSequence seq;
  seq.start = 2147483600;
  seq.count = 100;
  auto s = display::new_sprite(stage().scene_layer().get(), sheet, {seq});
  // Entry 100 would be sheet frame 2147483600 + 99 = 2147483699, above the int maximum of
  // 2147483647. The result has to be limited to the sheet without overflowing on the way.
  s->set_frame(100);
  EXPECT_EQ(s->sheet_frame(), sheet->num_frames());
}

// ---- scenes -------------------------------------------------------------------------

// A scene with one button whose release leaves the scene and then records on the scene.
class LeavingScene : public Scene {
 public:
  void create(const SceneEvent&) override {
    ButtonOptions o;
    o.label = "LEAVE";
    o.width = 100;
    o.height = 40;
    o.x = 200;
    o.y = 200;
    auto b = widget::new_button(&view(), o);
    // The handler captures the scene itself, so both the button and the scene must outlast the
    // call that leaves them.
    b->on_release = [this](const TouchEvent&) {
      scenes().goto_scene(next);
      ++releases;  // the scene is still there while its own handler runs
    };
  }
  std::string next = "test.other";
  int releases = 0;
};

// Has no content or behaviour; it serves as a place to go to or a base under an overlay.
class QuietScene : public Scene {};

class ClosingOverlay : public Scene {
 public:
  void create(const SceneEvent&) override {
    ButtonOptions o;
    o.label = "CLOSE";
    o.width = 100;
    o.height = 40;
    o.x = 400;
    o.y = 300;
    auto b = widget::new_button(&view(), o);
    b->on_release = [this](const TouchEvent&) {
      scenes().hide_overlay();
      // Writes to the overlay after it has been closed, which needs the overlay object to live
      // until the handler returns.
      closed = true;
    };
  }
  bool closed = false;
};

TEST_F(ReentrancyTest, ButtonMayLeaveItsSceneAtOnceAndFinishItsHandler) {
  scenes().register_scene("test.leaving", [] { return std::make_unique<LeavingScene>(); });
  scenes().register_scene("test.other", [] { return std::make_unique<QuietScene>(); });
  ASSERT_TRUE(scenes().goto_scene("test.leaving"));
  ASSERT_EQ(scenes().current_scene_name(), "test.leaving");
  // The button is centred on this point, so the release inside it triggers on_release.
  tap(Point{200, 200});
  EXPECT_EQ(scenes().current_scene_name(), "test.other");
  advance(100);
  // The label belonged to the old scene's view. Searching hidden text as well shows that the view
  // is gone and not merely invisible.
  EXPECT_EQ(find_text("LEAVE", test_support::Visibility::Any), nullptr);
}

TEST_F(ReentrancyTest, OverlayButtonMayCloseItsOverlayAtOnceAndFinishItsHandler) {
  scenes().register_scene("test.base", [] { return std::make_unique<QuietScene>(); });
  scenes().register_scene("test.closing", [] { return std::make_unique<ClosingOverlay>(); });
  scenes().goto_scene("test.base");
  ASSERT_TRUE(scenes().show_overlay("test.closing"));
  ASSERT_EQ(scenes().overlay_name(), "test.closing");
  tap(Point{400, 300});
  EXPECT_EQ(scenes().overlay(), nullptr);
  advance(100);
}

}  // namespace
