#pragma once
// The scene manager: scenes registered by dotted name, scene changes with fades, and one
// overlay at a time above the current scene.
//
// A change to a scene runs, in this order: the new scene's create, the old scene's hide
// (will), the new scene's show (will), the transition, the old scene's hide (did), the new
// scene's show (did), the old scene's destroy. Scenes are rebuilt on every visit: the old one
// is destroyed once it has hidden (its object is freed at the next step, so a handler of its
// own that asked for the change may finish). Going to the current scene's name rebuilds it. A
// change or overlay asked for while another is under way (from a scene's own handler, say)
// runs once that one is done.
//
// Parameters travel as `std::any`. To hand a record by reference pass a pointer, a
// `std::shared_ptr` or a `std::reference_wrapper` to it; `scene_param<T>` reads any of them
// (and a T passed by value, which is the scene's own copy).

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace platform {

enum class SceneEffect { None, Fade, CrossFade };
enum class ScenePhase { Will, Did };

struct SceneOptions {
  SceneEffect effect = SceneEffect::None;
  double time = 500;  // ms of the whole transition
  std::any params;
};

struct OverlayOptions {
  SceneEffect effect = SceneEffect::None;
  double time = 500;
  std::any params;
  // A modal overlay stops every touch and tap to what is below it.
  bool modal = false;
};

class Scene;

struct SceneEvent {
  ScenePhase phase = ScenePhase::Did;  // Did for create and destroy
  const std::any& params;
  Scene* parent = nullptr;  // for an overlay: the scene below it
};

// The record a parameter points to: a T*, std::shared_ptr<T> or std::reference_wrapper<T>
// held by the any, or the scene's own copy when the any holds a T itself; nullptr otherwise.
template <class T>
T* scene_param(const std::any& a) {
  // The any is a scene's own parameter, never a const object, so its copy may be changed.
  if (auto* v = std::any_cast<T>(&a)) return const_cast<T*>(v);
  if (auto* p = std::any_cast<T*>(&a)) return *p;
  if (auto* p = std::any_cast<std::shared_ptr<T>>(&a)) return p->get();
  if (auto* p = std::any_cast<std::reference_wrapper<T>>(&a)) return &p->get();
  return nullptr;
}

// A screen. Subclasses build into `view()` and make timers and listeners through
// `lifetime()`, which ends when the scene has hidden.
class Scene {
 public:
  virtual ~Scene();
  virtual void create(const SceneEvent&) {}
  virtual void show(const SceneEvent&) {}
  virtual void hide(const SceneEvent&) {}
  virtual void destroy(const SceneEvent&) {}

  // The scene's own group (there from create on): in the scene layer, or in the overlay layer
  // for an overlay.
  Group& view() const { return *view_; }
  const GroupPtr& view_ptr() const { return view_; }
  Lifetime& lifetime() { return lifetime_; }
  const std::string& name() const { return name_; }
  const std::any& params() const { return params_; }
  bool is_overlay() const { return overlay_; }

 private:
  friend class SceneManager;
  GroupPtr view_;
  Lifetime lifetime_;
  std::string name_;
  std::any params_;
  bool overlay_ = false;
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Registers (or replaces) the factory of a dotted scene name.
  void register_scene(const std::string& name, SceneFactory factory);
  bool has_scene(const std::string& name) const;

  // Changes to the named scene; false (and logged) when the name is unknown. An open
  // overlay is hidden at once first.
  bool goto_scene(const std::string& name, SceneOptions options = {});
  // Shows the named scene as the overlay, hiding an open overlay at once first; false when
  // the name is unknown.
  bool show_overlay(const std::string& name, OverlayOptions options = {});
  // Hides the overlay (hide will, transition, hide did, destroy); nothing when none is open.
  void hide_overlay(SceneEffect effect = SceneEffect::None, double time = 500);

  // Name of the current scene (the incoming one while a change runs); "" before the first.
  std::string current_scene_name() const;
  std::string overlay_name() const;
  Scene* current_scene() const;
  Scene* overlay() const;
  // Whether a change or an overlay transition is under way.
  bool busy() const;

  // Drops every scene, the overlay, the queued changes and a running transition without their
  // events; the registered names stay. The app calls it as it ends, while what its scenes use
  // still exists.
  void drop_all();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

SceneManager& scenes();

}  // namespace platform
