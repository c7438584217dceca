// The shell's test steps: lines that name an object instead of a point, the lookup they use,
// and a headless run that plays them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app_loop.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "support/harness.hpp"

namespace {

using namespace platform;

// One script line and the single step it must parse to. `ms` is 0 where the command takes no time,
// and `text` is empty where it takes no name or text.
struct StepCase {
  const char* name;
  const char* line;
  ScriptStep::Kind kind;
  double ms;
  const char* text;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of StepCase. A failing case is then reported by its name instead of as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class SourceSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(SourceSteps, CarryTheNameOrTextToTheEndOfTheLine) {
  const StepCase& c = GetParam();
  auto steps = parse_script(c.line);
  // The two ASSERTs stop the test before the indexing below, which needs a parsed result holding
  // one step.
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 1u);
  EXPECT_EQ((*steps)[0].kind, c.kind);
  EXPECT_EQ((*steps)[0].ms, c.ms);
  EXPECT_EQ((*steps)[0].text, c.text);
}

// The lines vary in their ends on purpose: none, "\n" and "\r\n". Blanks around the text are
// dropped and those inside it stay, so "tap_source   Buy it now  \r\n" gives "Buy it now". A
// leading `try` does not change the kind or the text. The lambda turns each case's name into the
// test's name, so the names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, SourceSteps,
    ::testing::Values(StepCase{"tap_source", "tap_source flag-germany.png\n",
                               ScriptStep::Kind::TapSource, 0, "flag-germany.png"},
                      StepCase{"tap_source_words", "tap_source   Buy it now  \r\n",
                               ScriptStep::Kind::TapSource, 0, "Buy it now"},
                      StepCase{"hold_source", "hold_source 1500 spin.png",
                               ScriptStep::Kind::HoldSource, 1500, "spin.png"},
                      StepCase{"type", "type Ana María  ", ScriptStep::Kind::Type, 0, "Ana María"},
                      StepCase{"state", "state /tmp/round-3.json\n", ScriptStep::Kind::State, 0,
                               "/tmp/round-3.json"},
                      StepCase{"suspend", "suspend 2500\n", ScriptStep::Kind::Suspend, 2500, ""},
                      StepCase{"try_tap_source", "try  tap_source Close it \n",
                               ScriptStep::Kind::TapSource, 0, "Close it"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two lines differ only in the `try` prefix, so the flag has to belong to the single step and
// must not carry over to the next line.
TEST(SourceSteps, OnlyATryStepMayFindNothing) {
  auto steps = parse_script("try tap_source close.png\ntap_source close.png\n");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_TRUE((*steps)[0].may_find_nothing);
  EXPECT_FALSE((*steps)[1].may_find_nothing);
}

TEST(SourceStepErrors, SayWhatIsMissing) {
  // Each line lacks an argument, has one that does not fit, or names no known command. A missing
  // name after a good number, as in "hold_source 100", gets the same message as a bad or negative
  // number. `state` takes one word, so a second file name is an error, while `type` and
  // `tap_source` take the rest of the line. After `try`, the message names the inner command.
  const std::pair<const char*, const char*> cases[] = {
      {"tap_source\n", "tap_source needs NAME"},
      {"hold_source 100\n", "hold_source needs MS"},
      {"hold_source x spin.png\n", "hold_source needs MS"},
      {"hold_source -1 spin.png\n", "hold_source needs MS"},
      {"type\n", "type needs TEXT"},
      {"state\n", "state needs FILE"},
      {"state a.json b.json\n", "state needs FILE"},
      {"suspend\n", "suspend needs MS"},
      {"suspend -5\n", "suspend needs MS"},
      {"try\n", "try needs a step"},
      {"try frobnicate close.png\n", "unknown command frobnicate"}};
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(parse_script(text, &error)) << text;
    // Only a part of the message is compared, so the parser may put more around it.
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

class ScriptTarget : public test_support::StageTest {
 protected:
  // Makes a 40 by 40 rect centred on (x, 100), so it spans x - 20 to x + 20. Callers choose x to
  // decide whether two rects overlap. The result may be dropped, because the parent keeps the rect
  // on the stage.
  std::shared_ptr<Rect> rect(Group* parent, const std::string& source, float x) {
    auto r = display::new_rect(parent, x, 100, 40, 40);
    r->source = source;
    return r;
  }
};

// The rects stand 200 apart, so none covers another and only visibility, layer and sibling order
// decide. None of them has a listener, which shows that an object need not listen to be found.
TEST_F(ScriptTarget, FindsTheTopMostVisibleObjectWhoseSourceOrTextEndsWithTheName) {
  auto* scene = stage().scene_layer().get();
  auto low = rect(scene, "assets/general/flag-germany.png", 100);
  auto hidden = rect(stage().top_layer().get(), "assets/general/flag-germany.png", 300);
  hidden->visible = false;
  auto group = display::new_group(stage().overlay_layer().get());
  auto in_hidden_group = rect(group.get(), "assets/general/flag-germany.png", 500);
  group->visible = false;
  // Both other matches lie in higher layers and would win if they were visible. One is hidden by
  // its own flag, the other only through its parent group.
  EXPECT_EQ(script_target("flag-germany.png"), low);
  EXPECT_EQ(script_target("germany.png"), low);
  EXPECT_EQ(script_target("germany"), nullptr);  // ends with, not contains
  // An empty name is a suffix of every source, so it has to be ruled out or it would match
  // whatever is on top.
  EXPECT_EQ(script_target(""), nullptr);

  // Drawn later is on top: the overlay layer above the scene layer, a later sibling above.
  group->visible = true;
  EXPECT_EQ(script_target("flag-germany.png"), in_hidden_group);
  auto later = rect(scene, "assets/general/flag-germany.png", 700);
  // The new rect was made last, but it is in the scene layer. The order of the layers counts
  // before the order of creation.
  EXPECT_EQ(script_target("flag-germany.png"), in_hidden_group);
  group->visible = false;
  EXPECT_EQ(script_target("flag-germany.png"), later);

  // A text is found by what it shows now.
  TextOptions opt;
  opt.text = "COLLECT";
  auto text = display::new_text(scene, opt);
  // The text starts as "COLLECT", which does not end with "NOW", so a lookup that used the first
  // text would fail here.
  text->set_text("COLLECT NOW");
  EXPECT_EQ(script_target("NOW"), text);
}

// Where something above takes the touch, or a clip hides the object, a tap at its centre does
// not reach it; the lookup takes the top-most object a tap does reach.
class ScriptTargetReach : public ScriptTarget {
 protected:
  // An object that keeps every touch and tap offered to it.
  template <class T>
  static std::shared_ptr<T> keeps_touches(std::shared_ptr<T> o) {
    // Returning true keeps the event from going on to what lies below. Both kinds of listener are
    // added because touches and taps are offered separately.
    o->add_touch_listener([](const TouchEvent&) { return true; });
    o->add_tap_listener([](const TapEvent&) { return true; });
    return o;
  }
  // A dialog on the top layer: a full-screen dim, which keeps touches when `swallow`, and a
  // body in the middle.
  enum class Dim { Swallow, PassThrough };
  // The shade is always there and always covers the 960 by 640 stage; `dim` only decides whether
  // it listens. The ok button sits at x 480, away from the lobby button at x 100, so in these
  // tests the shade alone decides whether the lobby button is reached. The group is returned so
  // that a test can close the dialog.
  GroupPtr dialog(Dim dim) {
    auto group = display::new_group(stage().top_layer().get());
    auto shade = display::new_rect(group.get(), 480, 320, 960, 640);
    if (dim == Dim::Swallow) keeps_touches(shade);
    keeps_touches(rect(group.get(), "assets/dialog/ok.png", 480));
    return group;
  }
};

TEST_F(ScriptTargetReach, AButtonUnderADialogsDimIsNotChosen) {
  auto lobby_button = keeps_touches(rect(stage().scene_layer().get(), "lobby/btn-shop.png", 100));
  EXPECT_EQ(script_target("btn-shop.png"), lobby_button);
  auto open = dialog(Dim::Swallow);
  EXPECT_EQ(script_target("btn-shop.png"), nullptr);
  EXPECT_NE(script_target("ok.png"), nullptr) << "the dialog's own button is reached";
  // The first dialog must go before the second opens, or its dim would still keep the touches and
  // hide the effect of the one that lets them through.
  open->remove_self();
  dialog(Dim::PassThrough);
  EXPECT_EQ(script_target("btn-shop.png"), lobby_button) << "a dim that lets touches through";
}

// The panel holds one small rect at x 800, far from the lobby button at x 100. No object of the
// panel lies over the button, so it is the `modal` option that puts it out of reach.
TEST_F(ScriptTargetReach, AModalOverlayKeepsTheSceneBelowFromBeingChosen) {
  class Panel : public Scene {
   public:
    void create(const SceneEvent&) override {
      auto close = display::new_rect(&view(), 800, 100, 40, 40);
      close->source = "assets/overlay/close.png";
    }
  };
  scenes().register_scene("test.panel", [] { return std::make_unique<Panel>(); });
  auto lobby_button = keeps_touches(rect(stage().scene_layer().get(), "lobby/btn-shop.png", 100));
  OverlayOptions modal;
  modal.modal = true;
  ASSERT_TRUE(scenes().show_overlay("test.panel", modal));
  // Showing and hiding an overlay take effect as time passes, so the clock is moved on after each
  // before the lookup is checked.
  advance(100);
  ASSERT_EQ(scenes().overlay_name(), "test.panel");
  EXPECT_EQ(script_target("btn-shop.png"), nullptr);
  EXPECT_NE(script_target("close.png"), nullptr);
  scenes().hide_overlay(SceneEffect::None);
  advance(100);
  EXPECT_EQ(script_target("btn-shop.png"), lobby_button);
}

TEST_F(ScriptTargetReach, ACardClippedOutOfAListIsNotChosen) {
  // A list 300 wide at 100..400; the second card lies beyond its right edge.
  auto list = display::new_container(stage().scene_layer().get(), 300, 100);
  list->x = 250;
  list->y = 100;
  // A card's x is measured from the list's centre, which is at 250 on the stage. A card at -100
  // spans 110 to 190 and is inside the list's 100 to 400; one at 250 spans 460 to 540 and is
  // clipped away.
  auto card = [&](const std::string& source, float x) {
    auto r = keeps_touches(display::new_rect(list.get(), x, 0, 80, 80));
    r->source = source;
    return r;
  };
  auto shown = card("game/card-bayrunner.png", -100);
  auto clipped = card("game/card-pelmora.png", 250);
  // The twin has the same source as the shown card and is a later sibling, so it would be the
  // top-most match. The lookup must pass over it and go on to the one that can be seen.
  auto clipped_twin = card("game/card-bayrunner.png", 250);
  EXPECT_EQ(script_target("card-pelmora.png"), nullptr) << clipped->describe();
  EXPECT_EQ(script_target("card-bayrunner.png"), shown) << clipped_twin->describe();
}

TEST_F(ScriptTargetReach, OfTwoReachableOnesTheTopMostIsChosen) {
  auto* scene = stage().scene_layer().get();
  auto below = keeps_touches(rect(scene, "assets/game/spin.png", 100));
  auto above = keeps_touches(rect(scene, "assets/game/spin.png", 300));
  EXPECT_EQ(script_target("spin.png"), above);
  // A text on a button is reached through it: the button is its parent.
  auto button = keeps_touches(display::new_group(scene));
  TextOptions opt;
  opt.text = "SPIN";
  auto label = display::new_text(button.get(), opt);
  label->x = 600;
  label->y = 100;
  EXPECT_EQ(script_target("SPIN"), label);
  // Something above that keeps touches covers the top-most one; the one below is taken.
  keeps_touches(rect(scene, "assets/game/cover.png", 300));
  EXPECT_EQ(script_target("spin.png"), below);
  // A picture above that does not listen lets the tap through.
  rect(scene, "assets/game/glow.png", 100);
  EXPECT_EQ(script_target("spin.png"), below);
}

// A headless run of the loop that plays the steps; the loop runs on the system clock.
class ScriptRun : public test_support::StageTest {
 protected:
  void SetUp() override { runtime().use_system_clock(); }
  using WriteState = std::function<bool(const std::string&)>;
  // Plays `script` from a temporary file, since the loop takes a path, and returns the loop's exit
  // status: 0 for a good run, 1 when a step fails. `start` builds the stage, and `run_ms` is the
  // upper limit for runs that do not end sooner. Without `write_state` the loop has no writer, and
  // a `state` step fails.
  int run(const std::string& script, const std::function<void()>& start, double run_ms,
          WriteState write_state = {}) {
    // The test's name is part of the file name, so tests running at the same time do not overwrite
    // each other's script.
    std::string file = ::testing::TempDir() + "script-run-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(script.c_str(), f);
    // The text may still be in the stream's buffer; closing the file puts it on disk before the
    // loop reads it.
    std::fclose(f);
    AppLoopOptions o;
    o.headless = true;
    o.run_ms = run_ms;
    o.script = file;
    o.write_state = std::move(write_state);
    int status = run_app_loop(o, start);
    std::remove(file.c_str());
    return status;
  }
};

TEST_F(ScriptRun, TapsHoldsAndTypesOnTheNamedObjects) {
  std::vector<std::string> log;
  // These are declared outside `start` because the listeners write to them during the run and the
  // checks read them afterwards.
  double held_from = 0, held_for = 0;
  TextFieldPtr field;
  auto start = [&] {
    auto* scene = stage().scene_layer().get();
    auto ok = display::new_rect(scene, 200, 200, 80, 40);
    ok->source = "assets/general/ok-button.png";
    ok->add_tap_listener([&](const TapEvent&) {
      log.push_back("tap");
      return true;
    });
    auto hold = display::new_rect(scene, 600, 200, 80, 40);
    hold->source = "assets/game/spin.png";
    hold->add_touch_listener([&](const TouchEvent& ev) {
      if (ev.phase == TouchPhase::Began) held_from = runtime().now();
      if (ev.phase == TouchPhase::Ended) held_for = runtime().now() - held_from;
      return true;
    });
    field = native::new_text_field(scene, 480, 500, 300, 40);
    set_keyboard_focus(field.get());
    // The run ends once the last step has shown.
    runtime().add_frame_listener([&](double) {
      if (field->text() == "Ana María") request_quit();
    });
  };
  EXPECT_EQ(
      run("tap_source ok-button.png\nhold_source 400 spin.png\ntype Ana María\n", start, 30000), 0);
  EXPECT_EQ(log, std::vector<std::string>{"tap"});
  // Held for the step's time, give or take the frame the release falls in.
  EXPECT_GT(held_for, 400 - 2 * Runtime::kFrameMs);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "Ana María");
}

TEST_F(ScriptRun, ANameNothingShowsFailsTheRunAndEndsIt) {
  TextFieldPtr field;
  auto start = [&] {
    field = native::new_text_field(stage().scene_layer().get(), 480, 500, 300, 40);
    // The field has the focus, so a `type` step that was played would fill it. That is what makes
    // the empty text below proof that the second line did not run.
    set_keyboard_focus(field.get());
  };
  // The run ends at the failed step, long before its time is up; what follows never runs.
  EXPECT_EQ(run("tap_source no-such-button.png\ntype never\n", start, 60000), 1);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "");
}

TEST_F(ScriptRun, ATapThatReachesNothingFailsTheRunAndEndsIt) {
  std::vector<std::string> log;
  TextFieldPtr field;
  auto start = [&] {
    auto shop = display::new_rect(stage().scene_layer().get(), 200, 200, 80, 40);
    shop->source = "assets/lobby/btn-shop.png";
    shop->add_tap_listener([&](const TapEvent&) {
      log.push_back("shop");
      return true;
    });
    // An open dialog's dim over the whole screen keeps every touch.
    auto dim = display::new_rect(stage().top_layer().get(), 480, 320, 960, 640);
    dim->add_touch_listener([&](const TouchEvent& ev) {
      if (ev.phase == TouchPhase::Began) log.push_back("dim");
      return true;
    });
    field = native::new_text_field(stage().scene_layer().get(), 480, 500, 300, 40);
    set_keyboard_focus(field.get());
  };
  EXPECT_EQ(run("tap_source btn-shop.png\ntype never\n", start, 60000), 1);
  // The log holds neither "shop" nor "dim": the step fails at the lookup, before any touch is
  // sent, so even the dim does not see one.
  EXPECT_EQ(log, std::vector<std::string>{}) << "nothing was touched";
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "");
}

TEST_F(ScriptRun, ATryTapTapsWhatItReachesAndGoesOnWhenNothingIsThere) {
  std::vector<std::string> log;
  TextFieldPtr field;
  auto start = [&] {
    auto* scene = stage().scene_layer().get();
    auto close = display::new_rect(scene, 200, 200, 80, 40);
    close->source = "assets/general/x-button-default.png";
    close->add_tap_listener([&](const TapEvent&) {
      log.push_back("close");
      return true;
    });
    // Covered by a dim that keeps touches: not reached, so not tapped.
    auto covered = display::new_rect(scene, 600, 200, 80, 40);
    covered->source = "assets/general/ok-button.png";
    covered->add_tap_listener([&](const TapEvent&) {
      log.push_back("ok");
      return true;
    });
    // Spans 550 to 650 by 170 to 230, just enough to cover the ok button. The close button at x
    // 200 stays free for the third step.
    auto dim = display::new_rect(stage().top_layer().get(), 600, 200, 100, 60);
    dim->add_touch_listener([&](const TouchEvent& ev) {
      if (ev.phase == TouchPhase::Began) log.push_back("dim");
      return true;
    });
    field = native::new_text_field(scene, 480, 500, 300, 40);
    set_keyboard_focus(field.get());
    runtime().add_frame_listener([&](double) {
      if (field->text() == "done") request_quit();
    });
  };
  // The three `try` lines stand for the three outcomes: no object has the name, one has it but is
  // covered, and one is reached. Only the last adds to the log.
  EXPECT_EQ(run("try tap_source no-such-button.png\ntry tap_source ok-button.png\n"
                "try tap_source x-button-default.png\n"
                "type done\n",
                start, 30000),
            0);
  EXPECT_EQ(log, std::vector<std::string>{"close"});
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "done") << "the steps after the skipped ones ran";
}

TEST_F(ScriptRun, AHoldGoesToTheTopMostObjectItReaches) {
  std::vector<std::string> log;
  auto start = [&] {
    auto* scene = stage().scene_layer().get();
    auto spin = [&](const std::string& name, float x) {
      auto r = display::new_rect(scene, x, 200, 80, 40);
      r->source = "assets/game/spin.png";
      // `name` is captured by value because it refers to an argument of `spin` that is gone by the
      // time a touch arrives.
      r->add_touch_listener([&log, name](const TouchEvent& ev) {
        if (ev.phase == TouchPhase::Began) log.push_back(name + " down");
        if (ev.phase == TouchPhase::Ended) {
          log.push_back(name + " up");
          // Quitting at the release, not at the press, lets both halves of the hold reach the log.
          request_quit();
        }
        return true;
      });
    };
    spin("low", 200);
    // As the later sibling this is the top-most match, but the cover spans 500 to 700 and keeps
    // its touches. The hold therefore goes to "low".
    spin("covered", 600);
    auto cover = display::new_rect(scene, 600, 200, 200, 100);
    cover->add_touch_listener([&](const TouchEvent& ev) {
      if (ev.phase == TouchPhase::Began) log.push_back("cover");
      return true;
    });
  };
  EXPECT_EQ(run("hold_source 200 spin.png\n", start, 30000), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"low down", "low up"}));
}

TEST_F(ScriptRun, AStateStepWritesTheRecordWhenItsLineIsPlayed) {
  int taps = 0;
  std::vector<std::pair<std::string, int>> written;  // file, taps by then
  auto start = [&] {
    auto ok = display::new_rect(stage().scene_layer().get(), 200, 200, 80, 40);
    ok->source = "assets/general/ok-button.png";
    ok->add_tap_listener([&](const TapEvent&) {
      ++taps;
      return true;
    });
  };
  auto write_state = [&](const std::string& file) {
    // Recording the tap count along with the file shows when the step was played: 0 taps at the
    // first record and 1 at the second, so the tap between them has fully arrived before the next
    // line runs.
    written.emplace_back(file, taps);
    if (written.size() == 2) request_quit();
    return true;
  };
  EXPECT_EQ(run("state round-0.json\ntap_source ok-button.png\nstate round-1.json\n", start, 30000,
                write_state),
            0);
  EXPECT_EQ(written,
            (std::vector<std::pair<std::string, int>>{{"round-0.json", 0}, {"round-1.json", 1}}));
}

TEST_F(ScriptRun, AStateRecordThatCannotBeWrittenFailsTheRunAndEndsIt) {
  // A missing writer and one that returns false must end the run the same way.
  const std::pair<const char*, WriteState> cases[] = {
      {"no writer", {}},
      {"writer fails", [](const std::string&) { return false; }},
  };
  for (const auto& [name, write_state] : cases) {
    TextFieldPtr field;
    auto start = [&] {
      field = native::new_text_field(stage().scene_layer().get(), 480, 500, 300, 40);
      set_keyboard_focus(field.get());
    };
    EXPECT_EQ(run("state out.json\ntype never\n", start, 60000, write_state), 1) << name;
    ASSERT_TRUE(field) << name;
    EXPECT_EQ(field->text(), "") << name;
    // Takes this round's field off the stage, so the next case starts without it.
    stage().clear();
  }
}

// Nothing is on the stage, so the text has nowhere to go. Without `try` that counts as a failed
// step.
TEST_F(ScriptRun, TypingWithoutAFocusedFieldFailsTheRun) {
  EXPECT_EQ(run(
                "type hello\n", [] {}, 60000),
            1);
}

TEST_F(ScriptRun, ATryStepThatFindsNothingGoesOnToTheNextStep) {
  TextFieldPtr field;
  auto start = [&] {
    field = native::new_text_field(stage().scene_layer().get(), 480, 500, 300, 40);
    runtime().add_frame_listener([&](double) {
      if (field->text() == "after") request_quit();
    });
  };
  // No dialog to close, no field focused for the first typing: both are passed over.
  EXPECT_EQ(run("try tap_source no-such-dialog-close.png\ntry type lost\n"
                "tap_source no-such-dialog-close.png\n",
                start, 60000),
            1);
  EXPECT_EQ(field->text(), "");
  // Adds the focus that the first run left out. The typing then succeeds, and the frame listener
  // set in `start` ends the run with 0.
  auto focused = [&] {
    start();
    set_keyboard_focus(field.get());
  };
  EXPECT_EQ(run("try tap_source no-such-dialog-close.png\ntype after\n", focused, 60000), 0);
  EXPECT_EQ(field->text(), "after");
}

TEST_F(ScriptRun, SuspendSendsSuspendThenResumeAndHoldsTimersMeanwhile) {
  std::vector<std::string> log;
  auto start = [&] {
    // The window's first showing is a resume of its own; the record starts at the suspend.
    input().add_app_listener([&](const AppEvent& ev) {
      if (ev.kind == AppEventKind::Suspend) log.push_back("suspend");
      // The log is still empty at the first showing, so that resume is left out.
      if (ev.kind == AppEventKind::Resume && !log.empty()) log.push_back("resume");
    });
    // Due during the suspension: it fires only after the resume, its time left kept.
    runtime().perform_with_delay(300, [&](const TimerEvent&) {
      log.push_back("timer");
      // The timer is the last event expected, so quitting here leaves time for all three to be
      // logged.
      request_quit();
    });
  };
  // The suspension begins at about 100 ms and lasts 1000. The timer, due at 300, has about 200 ms
  // left by then and fires about that long after the resume. If timers ran on meanwhile, "timer"
  // would come before "resume".
  EXPECT_EQ(run("wait 100\nsuspend 1000\n", start, 60000), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"suspend", "resume", "timer"}));
}

}  // namespace
