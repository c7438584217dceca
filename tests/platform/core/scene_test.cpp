// The scene manager: life-cycle order, fades, recycling, overlays, parameters, lifetimes.

#include "platform/scene.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "support/harness.hpp"

namespace {

using namespace platform;
using Lines = std::vector<std::string>;

// Points at the running test's log. Scenes are built by the manager through a factory, so a global
// saves passing the log to each of them.
std::vector<std::string>* g_log = nullptr;
// Counts scenes constructed since the test began, including those already destroyed.
int g_instances = 0;

// What a test scene does besides logging its events.
struct Hooks {
  // An empty function means that the scene only logs the event.
  std::function<void(Scene&, const SceneEvent&)> create, show_did, hide_did, destroy;
};

// Writes each event as "name:event" before it runs the matching hook, so events caused by a hook
// appear after the one that led to them. The show and hide hooks run in the "did" phase alone.
class RecordingScene : public Scene {
 public:
  explicit RecordingScene(Hooks h) : hooks_(std::move(h)) { ++g_instances; }
  void create(const SceneEvent& ev) override {
    log("create");
    if (hooks_.create) hooks_.create(*this, ev);
  }
  void show(const SceneEvent& ev) override {
    log(ev.phase == ScenePhase::Will ? "show:will" : "show:did");
    if (ev.phase == ScenePhase::Did && hooks_.show_did) hooks_.show_did(*this, ev);
  }
  void hide(const SceneEvent& ev) override {
    log(ev.phase == ScenePhase::Will ? "hide:will" : "hide:did");
    if (ev.phase == ScenePhase::Did && hooks_.hide_did) hooks_.hide_did(*this, ev);
  }
  void destroy(const SceneEvent& ev) override {
    log("destroy");
    if (hooks_.destroy) hooks_.destroy(*this, ev);
  }

 private:
  void log(const char* what) {
    // The pointer is null once the fixture's destructor has run. A scene torn down after that must
    // not write to a log that no longer exists.
    if (g_log) g_log->push_back(name() + ":" + what);
  }
  Hooks hooks_;
};

class SceneTest : public test_support::StageTest {
 protected:
  SceneTest() {
    g_log = &log;
    g_instances = 0;
  }
  // Runs before the log member and the base fixture are destroyed, so events from the remaining
  // teardown are dropped.
  ~SceneTest() override { g_log = nullptr; }

  void add(const std::string& name, Hooks hooks = {}) {
    // The factory keeps its own copy of the hooks and copies them again for each scene it builds,
    // so one name can be opened more than once.
    scenes().register_scene(name, [hooks] { return std::make_unique<RecordingScene>(hooks); });
  }
  // The view of a scene in the scene layer by its name, or nullptr.
  GroupPtr view_of(const std::string& name) const {
    // Returns the first match. While a scene is being replaced by another of the same name there
    // can be two.
    for (auto& c : stage().scene_layer()->children())
      if (c->name == name) return std::static_pointer_cast<Group>(c);
    return nullptr;
  }
  // Hands over the log and leaves it empty, so each check sees only the events since the previous
  // one.
  Lines take() { return std::exchange(log, {}); }

  Lines log;
};

// ---- life-cycle order across transitions --------------------------------------------------

struct AlphaCheck {
  // Measured from the start of the transition, not from the previous check.
  double at_ms;
  float old_alpha, new_alpha;
};

struct ChangeCase {
  const char* name;
  SceneEffect effect;
  double time;
  std::vector<AlphaCheck> alphas;
};
// GoogleTest finds this function by argument lookup and prints the case name in failures instead
// of raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs the same change from one scene to another once for each effect and duration in the list
// below.
class SceneChange : public SceneTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SceneChange, EventsComeInTheManagersOrderAroundTheTransition) {
  const ChangeCase& c = GetParam();
  add("scene.a");
  add("scene.b");
  ASSERT_TRUE(scenes().goto_scene("scene.a"));
  EXPECT_EQ(take(), (Lines{"scene.a:create", "scene.a:show:will", "scene.a:show:did"}));
  // Holding the old view keeps it readable after its scene has been destroyed, for the alpha and
  // removed() checks.
  GroupPtr old_view = view_of("scene.a");
  ASSERT_TRUE(old_view);

  ASSERT_TRUE(scenes().goto_scene("scene.b", {c.effect, c.time, {}}));
  // The new name is current as soon as the call returns, even while a fade is still running.
  EXPECT_EQ(scenes().current_scene_name(), "scene.b");
  // The new scene is created before the old one is told to hide, and the old one is destroyed
  // last. A timed change waits between these two lists.
  const Lines first = {"scene.b:create", "scene.a:hide:will", "scene.b:show:will"};
  const Lines rest = {"scene.a:hide:did", "scene.b:show:did", "scene.a:destroy"};
  // Either condition makes the change immediate: no effect with 500 ms, or a fade with 0 ms.
  bool timed = c.effect != SceneEffect::None && c.time > 0;
  if (timed) {
    EXPECT_EQ(take(), first);
    EXPECT_TRUE(scenes().busy());
    GroupPtr new_view = view_of("scene.b");
    double at = 0;
    for (const AlphaCheck& a : c.alphas) {
      // The clock moves by differences. For the fade it goes 100 ms to the first check and 200
      // more to the one at 300.
      advance(a.at_ms - at);
      at = a.at_ms;
      // Alpha changes in steps, one per frame. A 17 ms frame is about 0.085 of a 200 ms half fade,
      // which the tolerance of 0.1 covers.
      EXPECT_NEAR(old_view->alpha, a.old_alpha, 0.1) << "at " << at;
      EXPECT_NEAR(new_view->alpha, a.new_alpha, 0.1) << "at " << at;
    }
    // Stops 1 ms short of the end. The fade has been checked up to 300 of its 400 ms, so this
    // moves 99.
    advance(c.time - 1 - at);
    EXPECT_TRUE(log.empty()) << "nothing more before the transition ends";
    advance(1);
    EXPECT_EQ(take(), rest);
  } else {
    // Without a transition, all six events arrive within the goto_scene() call.
    Lines all = first;
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(take(), all);
  }
  EXPECT_FALSE(scenes().busy());
  EXPECT_TRUE(old_view->removed());
  // The old view has left the layer and the new one remains fully opaque, whichever effect was
  // used.
  ASSERT_EQ(stage().scene_layer()->num_children(), 1);
  EXPECT_EQ(stage().scene_layer()->child(0)->name, "scene.b");
  EXPECT_FLOAT_EQ(stage().scene_layer()->child(0)->alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, SceneChange,
    ::testing::Values(ChangeCase{"none", SceneEffect::None, 500, {}},
                      ChangeCase{"fade_without_time", SceneEffect::Fade, 0, {}},
                      // Fade: the old scene goes out in the first half, the new comes in after.
                      ChangeCase{"fade", SceneEffect::Fade, 400, {{100, 0.5f, 0}, {300, 0, 0.5f}}},
                      ChangeCase{"crossfade", SceneEffect::CrossFade, 300, {{150, 0.5f, 0.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, FirstSceneFadesInWithoutAPredecessor) {
  add("scene.init");
  // With no scene to fade out, the manager sends no hide events but still waits the whole time
  // before "did".
  scenes().goto_scene("scene.init", {SceneEffect::Fade, 200, {}});
  EXPECT_EQ(take(), (Lines{"scene.init:create", "scene.init:show:will"}));
  advance(200);
  EXPECT_EQ(take(), (Lines{"scene.init:show:did"}));
}

TEST_F(SceneTest, ChangeAskedForDuringAChangeRunsAfterIt) {
  // The hop scene goes on from its own "did" show, like the transition scene of the app.
  add("scene.a");
  // Asks for the next scene from inside the change to this one, while the manager still has the
  // old scene to destroy.
  add("scene.transition", {.show_did = [](Scene&, const SceneEvent&) {
        scenes().goto_scene("scene.lobby", {SceneEffect::Fade, 200, {}});
      }});
  add("scene.lobby");
  scenes().goto_scene("scene.a");
  take();
  scenes().goto_scene("scene.transition", {SceneEffect::Fade, 200, {}});
  EXPECT_EQ(take(),
            (Lines{"scene.transition:create", "scene.a:hide:will", "scene.transition:show:will"}));
  advance(200);
  // The waiting change starts in the same advance but after "scene.a:destroy", so the events of
  // the two changes do not mix.
  EXPECT_EQ(take(),
            (Lines{"scene.a:hide:did", "scene.transition:show:did", "scene.a:destroy",
                   "scene.lobby:create", "scene.transition:hide:will", "scene.lobby:show:will"}));
  EXPECT_EQ(scenes().current_scene_name(), "scene.lobby");
  // The second fade has its full 200 ms counted from the moment it started, not from when it was
  // asked for.
  advance(200);
  EXPECT_EQ(take(), (Lines{"scene.transition:hide:did", "scene.lobby:show:did",
                           "scene.transition:destroy"}));
}

TEST_F(SceneTest, GoingToTheCurrentSceneRebuildsIt) {
  add("scene.init");
  scenes().goto_scene("scene.init");
  take();
  scenes().goto_scene("scene.init", {SceneEffect::Fade, 100, {}});
  advance(100);
  // Both scenes carry the same name. By the usual order, the create and show lines belong to the
  // new one, the hide and destroy lines to the old.
  EXPECT_EQ(take(), (Lines{"scene.init:create", "scene.init:hide:will", "scene.init:show:will",
                           "scene.init:hide:did", "scene.init:show:did", "scene.init:destroy"}));
  // Two constructions prove that a fresh scene was built and the old one was not shown again.
  EXPECT_EQ(g_instances, 2);
  EXPECT_EQ(stage().scene_layer()->num_children(), 1);
}

TEST_F(SceneTest, UnknownSceneIsRefused) {
  add("scene.a");
  scenes().goto_scene("scene.a");
  take();
  EXPECT_FALSE(scenes().goto_scene("scene.missing", {SceneEffect::Fade, 200, {}}));
  EXPECT_FALSE(scenes().show_overlay("scene.missing"));
  // The name is checked before anything is hidden, so a refused request leaves the current scene
  // without a single event.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(scenes().current_scene_name(), "scene.a");
  EXPECT_FALSE(scenes().busy());
}

TEST_F(SceneTest, EachSceneChangeIsOneLogLine) {
  // Keeps the latest 16 messages in memory, more than the two expected, so an extra line would be
  // seen as well.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  auto logger = spdlog::default_logger();
  logger->sinks().push_back(sink);
  add("scene.a");
  add("scene.b");
  scenes().goto_scene("scene.a");
  scenes().goto_scene("scene.b", {SceneEffect::Fade, 200, {}});
  advance(200);
  // Removed before the assertions, because a failing ASSERT returns at once and would leave the
  // sink on the shared default logger.
  logger->sinks().pop_back();
  auto lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 2u);
  // The first change has no scene to leave, which the line shows as "none".
  EXPECT_NE(lines[0].find("scene none -> scene.a"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("scene scene.a -> scene.b (fade, 200 ms)"), std::string::npos)
      << lines[1];
}

// ---- lifetimes (callbacks never outlive their scene) ------------------------------------------

TEST_F(SceneTest, LifetimeEndsWhenTheSceneHasHiddenAndCancelsItsTimers) {
  // These outlive scene.a, so a callback that still ran after its end would be counted here.
  int ticks = 0, frames_seen = 0, late_replies = 0;
  std::function<void()> late_reply;
  bool alive_in_hide_did = false;
  add("scene.a",
      {.show_did =
           [&](Scene& s, const SceneEvent&) {
             // An endless timer, tied to the scene only by the lifetime passed as its last
             // argument.
             runtime().perform_with_delay(
                 100, [&](const TimerEvent&) { ++ticks; }, 0, &s.lifetime());
             runtime().add_frame_listener([&](double) { ++frames_seen; }, &s.lifetime());
             // Kept outside the scene, like the callback of a request still under way when the
             // scene closes.
             late_reply = s.lifetime().guard([&] { ++late_replies; });
           },
       .hide_did = [&](Scene& s, const SceneEvent&) { alive_in_hide_did = s.lifetime().alive(); }});
  add("scene.b");
  scenes().goto_scene("scene.a");
  advance(1000);
  EXPECT_EQ(ticks, 10);
  late_reply();
  EXPECT_EQ(late_replies, 1);

  scenes().goto_scene("scene.b", {SceneEffect::Fade, 450, {}});
  advance(449);  // still shown while it fades out
  // The clock is at 1449, and the ticks at 1100, 1200, 1300 and 1400 add 4 to the first 10.
  EXPECT_EQ(ticks, 14);
  advance(1);
  // The lifetime ends after the "did" hide handler, so that handler can still use it.
  EXPECT_TRUE(alive_in_hide_did);
  int frames_then = frames_seen;
  // The timer has been cancelled and removed, not just silenced by the lifetime.
  EXPECT_EQ(runtime().timer_count(), 0u);
  advance(1000);
  EXPECT_EQ(ticks, 14);  // the ticks due from 1500 on went with the lifetime
  EXPECT_EQ(frames_seen, frames_then);
  late_reply();  // a reply that arrives after the scene closed changes nothing
  EXPECT_EQ(late_replies, 1);
}

// ---- parameters ---------------------------------------------------------------------------

struct Session {
  int credits = 0;
};

// Which object a change made inside the scene ends up in: the caller's record, a copy held with
// the parameters, or none because no Session was found.
enum class Reaches { Record, OwnCopy, Nothing };

struct ParamCase {
  const char* name;
  // Puts the session into a std::any in the form under test.
  std::function<std::any(Session&)> wrap;
  Reaches reaches;
};
void PrintTo(const ParamCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneParams : public SceneTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(SceneParams, TheRecordIsHandedByReference) {
  const ParamCase& c = GetParam();
  Session session{100};
  Session* seen = nullptr;
  add("scene.game", {.create = [&](Scene& s, const SceneEvent& ev) {
        // Gives a pointer to the Session whichever way it was wrapped, or null when the parameter
        // is empty or of another type.
        seen = scene_param<Session>(ev.params);
        // The event refers to the parameters stored in the scene, so a pointer taken from them
        // stays good after create() has returned.
        EXPECT_EQ(&ev.params, &s.params());
        // Changes the value through the pointer; starting from 100, the place where 105 turns up
        // tells which object was reached.
        if (seen) seen->credits += 5;
      }});
  std::any params = c.wrap(session);
  scenes().goto_scene("scene.game", {SceneEffect::None, 0, params});
  switch (c.reaches) {
    case Reaches::Record:
      EXPECT_EQ(seen, &session);
      EXPECT_EQ(session.credits, 105);
      break;
    case Reaches::OwnCopy:
      // Stops here on null, since the lines below need a copy to exist.
      ASSERT_NE(seen, nullptr);
      EXPECT_NE(seen, &session);
      EXPECT_EQ(session.credits, 100);
      // The change is kept in the scene's own copy and can be read from it later, while the
      // caller's record still says 100.
      EXPECT_EQ(scene_param<Session>(scenes().current_scene()->params())->credits, 105);
      break;
    case Reaches::Nothing:
      EXPECT_EQ(seen, nullptr);
      EXPECT_EQ(session.credits, 100);
      break;
  }
}

// The "shared" case points at a session on the test's stack, so its deleter does nothing; a normal
// one would try to free a local variable.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneParams,
    ::testing::Values(
        ParamCase{"pointer", [](Session& s) { return std::any(&s); }, Reaches::Record},
        ParamCase{"reference", [](Session& s) { return std::any(std::ref(s)); }, Reaches::Record},
        ParamCase{
            "shared",
            [](Session& s) { return std::any(std::shared_ptr<Session>(&s, [](Session*) {})); },
            Reaches::Record},
        ParamCase{"copy", [](Session& s) { return std::any(s); }, Reaches::OwnCopy},
        ParamCase{"other_type", [](Session&) { return std::any(42); }, Reaches::Nothing},
        ParamCase{"nothing", [](Session&) { return std::any(); }, Reaches::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ASharedPointerCanBeReadAsItself) {
  auto session = std::make_shared<Session>();
  std::shared_ptr<Session> seen;
  add("scene.game", {.create = [&](Scene&, const SceneEvent& ev) {
        // Asking for the shared pointer type gives the pointer itself and not the Session behind
        // it, so a scene can copy it and share ownership.
        if (auto* p = scene_param<std::shared_ptr<Session>>(ev.params)) seen = *p;
      }});
  scenes().goto_scene("scene.game", {SceneEffect::None, 0, std::any(session)});
  EXPECT_EQ(seen, session);
}

// ---- overlays -----------------------------------------------------------------------------

ObjectPtr touch_box(Group& parent, float x, float y, float w, float h, int& touches, int& taps) {
  // A bare object with a size is enough to be hit; nothing needs to be drawn.
  auto o = std::make_shared<DisplayObject>();
  o->x = x;
  o->y = y;
  o->set_width(w);
  o->set_height(h);
  // The comma counts first and then returns true, which claims the event. The counters are held by
  // reference and must outlive the box.
  o->add_touch_listener([&touches](const TouchEvent&) { return ++touches, true; });
  o->add_tap_listener([&taps](const TapEvent&) { return ++taps, true; });
  parent.insert(o);
  return o;
}

class Overlays : public SceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Overlays, ModalOverlayStopsTouchesToTheSceneBelow) {
  const bool modal = GetParam();
  int scene_touches = 0, scene_taps = 0, overlay_touches = 0, overlay_taps = 0;
  Scene* parent_seen = nullptr;
  add("scene.lobby", {.create = [&](Scene& s, const SceneEvent&) {
        // Covers the whole 960 x 640 stage, so a touch that gets past the overlay is sure to land
        // on it.
        touch_box(s.view(), 480, 320, 960, 640, scene_touches, scene_taps);
      }});
  add("engine.nuv-wheel.lib.wheelbonus", {.create = [&](Scene& s, const SceneEvent& ev) {
        parent_seen = ev.parent;
        touch_box(s.view(), 100, 100, 50, 50, overlay_touches, overlay_taps);
      }});
  scenes().goto_scene("scene.lobby");
  take();
  // Modality is the last option. When it is set, touches beside the overlay's own objects must not
  // reach the scene.
  ASSERT_TRUE(scenes().show_overlay("engine.nuv-wheel.lib.wheelbonus",
                                    {SceneEffect::Fade, 250, {}, modal}));
  EXPECT_EQ(take(), (Lines{"engine.nuv-wheel.lib.wheelbonus:create",
                           "engine.nuv-wheel.lib.wheelbonus:show:will"}));
  // An overlay is told which scene it lies over through the parent field of its events.
  EXPECT_EQ(parent_seen, scenes().current_scene());
  EXPECT_EQ(scenes().overlay_name(), "engine.nuv-wheel.lib.wheelbonus");
  advance(250);
  EXPECT_EQ(take(), (Lines{"engine.nuv-wheel.lib.wheelbonus:show:did"}));

  tap({100, 100});  // on the overlay's own object
  // One tap is a press and a release, so the touch listener runs twice and the tap listener once.
  EXPECT_EQ(overlay_touches, 2);
  EXPECT_EQ(overlay_taps, 1);
  // Outside the overlay's 50 x 50 box but inside the scene's. A modal overlay swallows it;
  // otherwise the scene counts 2 touches and 1 tap.
  tap({600, 400});  // beside it
  EXPECT_EQ(scene_touches, modal ? 0 : 2);
  EXPECT_EQ(scene_taps, modal ? 0 : 1);

  scenes().hide_overlay(SceneEffect::Fade, 250);
  // Closing with a fade sends "will" at once and holds back "did" and "destroy" until the time is
  // over.
  EXPECT_EQ(take(), (Lines{"engine.nuv-wheel.lib.wheelbonus:hide:will"}));
  advance(250);
  EXPECT_EQ(take(), (Lines{"engine.nuv-wheel.lib.wheelbonus:hide:did",
                           "engine.nuv-wheel.lib.wheelbonus:destroy"}));
  EXPECT_EQ(scenes().overlay_name(), "");
  // Covers whatever stopped the touches as well as the view. If it stayed behind, the scene would
  // remain blocked.
  EXPECT_EQ(stage().overlay_layer()->num_children(), 0);
  scene_touches = scene_taps = 0;
  // The same point that was blocked under the modal overlay reaches the scene again in both cases.
  tap({600, 400});
  EXPECT_EQ(scene_touches, 2);
  EXPECT_EQ(scene_taps, 1);
}

// Bool() supplies false and true, so the whole overlay life cycle runs with and without blocking.
INSTANTIATE_TEST_SUITE_P(Modal, Overlays, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "modal" : "not_modal"; });

TEST_F(SceneTest, SceneChangeClosesTheOverlayFirst) {
  add("scene.game");
  add("scene.board");
  add("scene.lobby");
  scenes().goto_scene("scene.game");
  scenes().show_overlay("scene.board", {SceneEffect::None, 0, {}, true});
  ASSERT_EQ(scenes().overlay_name(), "scene.board");
  take();
  scenes().goto_scene("scene.lobby", {SceneEffect::Fade, 200, {}});
  // The overlay is closed completely before the new scene is created. It goes at once, even though
  // the scene change itself fades for 200 ms.
  EXPECT_EQ(take(), (Lines{"scene.board:hide:will", "scene.board:hide:did", "scene.board:destroy",
                           "scene.lobby:create", "scene.game:hide:will", "scene.lobby:show:will"}));
  EXPECT_EQ(stage().overlay_layer()->num_children(), 0);  // blocker gone too
  advance(200);
  // The scene below the overlay receives its own hide and destroy in the usual order, untouched by
  // the overlay's earlier end.
  EXPECT_EQ(take(), (Lines{"scene.game:hide:did", "scene.lobby:show:did", "scene.game:destroy"}));
}

TEST_F(SceneTest, ScenesAndOverlaysDrawInTheirLayers) {
  add("scene.game");
  add("scene.intro");
  scenes().goto_scene("scene.game");
  scenes().show_overlay("scene.intro");
  // Scene and overlay views live under different layers, so each can be found and cleared without
  // disturbing the other.
  EXPECT_EQ(scenes().current_scene()->view().parent(), stage().scene_layer().get());
  EXPECT_EQ(scenes().overlay()->view().parent(), stage().overlay_layer().get());
  // Both come from the same kind of factory; how a scene was opened decides this flag.
  EXPECT_TRUE(scenes().overlay()->is_overlay());
  EXPECT_FALSE(scenes().current_scene()->is_overlay());
  scenes().hide_overlay();
  scenes().hide_overlay();  // none open: nothing
  EXPECT_EQ(scenes().overlay(), nullptr);
}

}  // namespace
