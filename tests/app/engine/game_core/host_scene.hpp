#pragma once
// A scene for tests of game scenes defined in the tests: it builds one object when created,
// shows it, closes and drops it when hidden, and lets the fixture reach it while it lives.

#include <functional>
#include <memory>

#include "data.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"

namespace game_core_test {

template <class T>
class HostScene final : public platform::Scene {
 public:
  using Make = std::function<std::unique_ptr<T>(app::Data& data, platform::Group& view)>;
  using Close = std::function<void(T&)>;

  // `running` points at the object while the scene holds it and is null otherwise.
  HostScene(Make make, Close close, T*& running)
      : make_(std::move(make)), close_(std::move(close)), running_(running) {}

  void create(const platform::SceneEvent& ev) override {
    app::Data* data = app::scene::data_param(ev);
    if (!data) return;
    object_ = make_(*data, view());
    running_ = object_.get();
  }
  void show(const platform::SceneEvent& ev) override {
    if (ev.phase == platform::ScenePhase::Did && object_) object_->show();
  }
  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !object_) return;
    close_(*object_);
    object_.reset();
    running_ = nullptr;
  }

 private:
  Make make_;
  Close close_;
  T*& running_;
  std::unique_ptr<T> object_;
};

}  // namespace game_core_test
