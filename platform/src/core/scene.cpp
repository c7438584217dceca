/*
 * Switches between scenes and shows at most one overlay above the current one. Requests are queued
 * as functions, and pump() starts one when no other is busy. An operation builds its scene with
 * make(), sends the events, starts any fades and leaves its second half to after(), which ends in
 * done() and so starts the next request. Scenes that have ended pass through retire() and are
 * freed later by a function posted to the runtime.
 */
#include "platform/scene.hpp"

#include <spdlog/spdlog.h>

#include <deque>
#include <map>
#include <vector>

#include "platform/transition.hpp"
#include "platform_parts.hpp"

namespace platform {

Scene::~Scene() = default;

namespace {

const char* effect_name(SceneEffect e) {
  switch (e) {
    case SceneEffect::None:
      return "none";
    case SceneEffect::Fade:
      return "fade";
    case SceneEffect::CrossFade:
      return "crossfade";
  }
  return "?";
}

// Full-screen catcher below a modal overlay's view.
class ModalBlocker : public DisplayObject {
 public:
  ModalBlocker() {
    width_ = height_ = 100000;
    // Not drawn, yet still hit by touches because of the flag below. The size is far beyond the
    // content so that no edge is left uncovered.
    visible = false;
    hit_test_when_hidden = true;
    name = "modal_blocker";
  }
  const char* kind() const override { return "modal_blocker"; }
};

void fade(const GroupPtr& view, float to, double time, double delay) {
  TweenParams p;
  p.alpha = to;
  p.time = time;
  p.delay = delay;
  transition::to(view, p);
}

}  // namespace

struct SceneManager::Impl {
  std::map<std::string, SceneFactory> factories;
  std::unique_ptr<Scene> current;
  std::unique_ptr<Scene> outgoing;  // the old scene while a change runs
  std::unique_ptr<Scene> overlay;
  ObjectPtr blocker;
  std::deque<std::function<void()>> queue;
  // Scenes that ended, freed at the next step: the change may have been asked for from one of
  // their own handlers, which is still running.
  std::vector<std::unique_ptr<Scene>> retired;
  // True from the start of an operation until done(), including the wait for its transition.
  bool busy = false;
  // True while pump() is looping, so a nested call returns and leaves the work to the outer loop.
  bool pumping = false;
  // The pending wait of after(), or 0; drop_all() needs it to cancel a running change.
  TimerId timer = 0;

  void retire(std::unique_ptr<Scene> s) {
    if (!s) return;
    // Posts only for the first entry; scenes retired before that function runs are freed by the
    // same call.
    if (retired.empty()) runtime().post([this] { free_retired(); });
    retired.push_back(std::move(s));
  }

  void free_retired() {
    // The list is emptied before the scenes are destroyed, so anything retired by a destructor
    // goes into a new list with its own post.
    auto dead = std::move(retired);
    retired.clear();
  }

  // Handlers run guarded, so one that throws does not leave the change half done. The parent is
  // passed for overlays and stays null for plain scenes.
  void call(Scene& s, void (Scene::*fn)(const SceneEvent&), ScenePhase phase,
            Scene* parent = nullptr) {
    SceneEvent ev{phase, s.params_, parent};
    runtime().guarded([&] { (s.*fn)(ev); });
  }

  // Returns null if the name is unknown or the factory throws or gives null. The view is created
  // only after that check, so a failure leaves nothing on the stage.
  std::unique_ptr<Scene> make(const std::string& name, std::any params, bool overlay_scene) {
    std::unique_ptr<Scene> s;
    auto it = factories.find(name);
    if (it != factories.end()) runtime().guarded([&] { s = it->second(); });
    if (!s) return nullptr;
    s->name_ = name;
    s->params_ = std::move(params);
    s->overlay_ = overlay_scene;
    s->view_ = display::new_group(overlay_scene ? stage().overlay_layer().get()
                                                : stage().scene_layer().get());
    s->view_->name = name;
    return s;
  }

  // Runs `then` after `ms` (at once when there is nothing to wait for).
  void after(double ms, std::function<void()> then) {
    if (ms <= 0) {
      then();
      return;
    }
    timer = runtime().perform_with_delay(ms, [this, then = std::move(then)](const TimerEvent&) {
      // Cleared first, because `then` may start the next operation, which stores a timer of its
      // own here.
      timer = 0;
      then();
    });
  }

  // Inside pump() the nested call returns at once and the outer loop goes on; after a timed
  // transition this call restarts the queue.
  void done() {
    busy = false;
    pump();
  }

  void pump() {
    if (pumping) return;
    pumping = true;
    while (!busy && !queue.empty()) {
      // Taken out of the deque before it runs, since its handlers may queue further requests. A
      // scene that asks for another scene from its create handler thus finishes its own change
      // first.
      auto op = std::move(queue.front());
      queue.pop_front();
      op();
    }
    pumping = false;
  }

  static void drop_view(Scene& s) {
    // Stopped first so that no tween keeps working on a view that has left the stage.
    transition::cancel(s.view_.get());
    s.view_->remove_self();
  }

  // Hides and destroys the overlay without a transition.
  void close_overlay_now() {
    if (!overlay) return;
    spdlog::info("overlay {} hidden", overlay->name_);
    Scene* parent = current.get();
    call(*overlay, &Scene::hide, ScenePhase::Will, parent);
    finish_overlay_hide(parent);
  }

  void finish_overlay_hide(Scene* parent) {
    // The slot is emptied first, so overlay() already returns null in the hide and destroy
    // handlers below.
    std::unique_ptr<Scene> s = std::move(overlay);
    if (!s) return;
    s->view_->visible = false;
    call(*s, &Scene::hide, ScenePhase::Did, parent);
    // Ends between the two events: cleanups tied to the scene have run by the time its destroy
    // handler is called.
    s->lifetime_.end();
    if (blocker) blocker->remove_self();
    blocker.reset();
    call(*s, &Scene::destroy, ScenePhase::Did, parent);
    drop_view(*s);
    retire(std::move(s));
  }

  // Sends create to the new scene, will-hide to the old and will-show to the new, then waits for
  // the effect. After it come did-hide to the old, did-show to the new and destroy to the old. If
  // the new scene cannot be made the current one stays, though the overlay has already been
  // closed.
  void run_goto(const std::string& name, SceneOptions opt) {
    busy = true;
    close_overlay_now();
    std::unique_ptr<Scene> incoming = make(name, std::move(opt.params), false);
    if (!incoming) {
      spdlog::error("scene {} could not be made", name);
      done();
      return;
    }
    double time = opt.effect == SceneEffect::None ? 0 : std::max(0.0, opt.time);
    outgoing = std::move(current);
    spdlog::info("scene {} -> {} ({}, {} ms)", outgoing ? outgoing->name_ : "none", name,
                 effect_name(opt.effect), time);
    // Set before any event, so handlers asking for the current scene get the incoming one.
    current = std::move(incoming);
    Scene* in = current.get();
    Scene* out = outgoing.get();

    call(*in, &Scene::create, ScenePhase::Did);
    if (out) call(*out, &Scene::hide, ScenePhase::Will);
    call(*in, &Scene::show, ScenePhase::Will);

    if (time > 0) {
      // A 400 ms Fade takes the old view out from 0 to 200 and brings the new one in from 200 to
      // 400. A crossfade runs both over the full 400.
      in->view_->alpha = 0;
      if (opt.effect == SceneEffect::Fade) {
        if (out) fade(out->view_, 0, time / 2, 0);
        fade(in->view_, 1, time / 2, time / 2);
      } else {
        if (out) fade(out->view_, 0, time, 0);
        fade(in->view_, 1, time, 0);
      }
    }
    after(time, [this, in] {
      std::unique_ptr<Scene> out_scene = std::move(outgoing);
      // The slot may have been cleared or refilled during the wait, so the address is compared
      // before the scene is touched.
      if (current.get() == in) {
        // The tween and this timer end at about the same moment; cancelling and setting alpha
        // gives the final value whichever comes first.
        transition::cancel(in->view_.get());
        in->view_->alpha = 1;
      }
      if (out_scene) {
        transition::cancel(out_scene->view_.get());
        out_scene->view_->visible = false;
        call(*out_scene, &Scene::hide, ScenePhase::Did);
        out_scene->lifetime_.end();
      }
      if (current.get() == in) call(*in, &Scene::show, ScenePhase::Did);
      if (out_scene) {
        call(*out_scene, &Scene::destroy, ScenePhase::Did);
        drop_view(*out_scene);
        retire(std::move(out_scene));
      }
      // Comes last, since it may start the next change immediately.
      done();
    });
  }

  void run_show_overlay(const std::string& name, OverlayOptions opt) {
    busy = true;
    close_overlay_now();
    Scene* parent = current.get();
    bool modal = opt.modal;
    std::unique_ptr<Scene> s = make(name, std::move(opt.params), true);
    if (!s) {
      spdlog::error("overlay {} could not be made", name);
      done();
      return;
    }
    // Built only once the overlay exists, so a failed one leaves no blocker behind.
    if (modal) {
      auto b = std::make_shared<ModalBlocker>();
      b->x = stage().metrics().content_width / 2;
      b->y = stage().metrics().content_height / 2;
      // Returning true marks the touch or tap as handled, which keeps it from the scene
      // underneath.
      b->add_touch_listener([](const TouchEvent&) { return true; });
      b->add_tap_listener([](const TapEvent&) { return true; });
      stage().overlay_layer()->insert(stage().overlay_layer()->index_of(s->view_.get()) + 1, b);
      blocker = b;
    }
    double time = opt.effect == SceneEffect::None ? 0 : std::max(0.0, opt.time);
    spdlog::info("overlay {} shown over {} ({}, {} ms{})", name, parent ? parent->name_ : "none",
                 effect_name(opt.effect), time, modal ? ", modal" : "");
    overlay = std::move(s);
    Scene* ov = overlay.get();
    call(*ov, &Scene::create, ScenePhase::Did, parent);
    call(*ov, &Scene::show, ScenePhase::Will, parent);
    if (time > 0) {
      ov->view_->alpha = 0;
      fade(ov->view_, 1, time, 0);
    }
    after(time, [this, ov, parent] {
      if (overlay.get() == ov) {
        transition::cancel(ov->view_.get());
        ov->view_->alpha = 1;
        call(*ov, &Scene::show, ScenePhase::Did, parent);
      }
      done();
    });
  }

  void run_hide_overlay(SceneEffect effect, double time) {
    // Returns before busy is set, so the pump moves on without a call to done().
    if (!overlay) return;
    busy = true;
    time = effect == SceneEffect::None ? 0 : std::max(0.0, time);
    Scene* parent = current.get();
    spdlog::info("overlay {} hidden ({}, {} ms)", overlay->name_, effect_name(effect), time);
    Scene* ov = overlay.get();
    call(*ov, &Scene::hide, ScenePhase::Will, parent);
    if (time > 0 && overlay.get() == ov) fade(ov->view_, 0, time, 0);
    after(time, [this, ov, parent] {
      // The overlay may be gone by now, but done() must still run or the queue would stay blocked.
      if (overlay.get() == ov) finish_overlay_hide(parent);
      done();
    });
  }

  ~Impl() { drop_all(); }

  // Drops every scene without their events, the queue and a running transition.
  void drop_all() {
    // The pending callback holds raw scene pointers and must not run once the scenes below are
    // freed.
    if (timer) runtime().cancel_timer(timer);
    timer = 0;
    queue.clear();
    busy = false;
    for (auto* slot : {&overlay, &outgoing, &current}) {
      if (!*slot) continue;
      (*slot)->lifetime_.end();
      drop_view(**slot);
      slot->reset();
    }
    if (blocker) blocker->remove_self();
    blocker.reset();
    free_retired();
  }
};

SceneManager::SceneManager() : impl_(std::make_unique<Impl>()) {}

SceneManager::~SceneManager() = default;

SceneManager& scenes() {
  return Platform::current().scenes();
}

void SceneManager::drop_all() {
  impl_->drop_all();
}

void SceneManager::register_scene(const std::string& name, SceneFactory factory) {
  impl_->factories[name] = std::move(factory);
}

bool SceneManager::has_scene(const std::string& name) const {
  return impl_->factories.count(name) != 0;
}

// False means the name is not registered. True means the request was accepted: it runs at once
// when idle, otherwise after those ahead of it, and may still fail if the factory gives no scene.
bool SceneManager::goto_scene(const std::string& name, SceneOptions options) {
  if (!has_scene(name)) {
    spdlog::error("scene {} is not registered", name);
    return false;
  }
  impl_->queue.push_back(
      [this, name, opt = std::move(options)]() mutable { impl_->run_goto(name, std::move(opt)); });
  impl_->pump();
  return true;
}

bool SceneManager::show_overlay(const std::string& name, OverlayOptions options) {
  if (!has_scene(name)) {
    spdlog::error("overlay {} is not registered", name);
    return false;
  }
  impl_->queue.push_back([this, name, opt = std::move(options)]() mutable {
    impl_->run_show_overlay(name, std::move(opt));
  });
  impl_->pump();
  return true;
}

void SceneManager::hide_overlay(SceneEffect effect, double time) {
  impl_->queue.push_back([this, effect, time] { impl_->run_hide_overlay(effect, time); });
  impl_->pump();
}

// During a transition this is already the incoming scene; with no scene it is empty.
std::string SceneManager::current_scene_name() const {
  return impl_->current ? impl_->current->name() : std::string();
}

std::string SceneManager::overlay_name() const {
  return impl_->overlay ? impl_->overlay->name() : std::string();
}

Scene* SceneManager::current_scene() const {
  return impl_->current.get();
}
Scene* SceneManager::overlay() const {
  return impl_->overlay.get();
}
// Also true for requests that are waiting and have not begun.
bool SceneManager::busy() const {
  return impl_->busy || !impl_->queue.empty();
}

}  // namespace platform
