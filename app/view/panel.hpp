#pragma once
// A panel of the profile's panel area: a group that owns a lifetime, so its timers and request
// callbacks end when it is removed (a late reply to a panel that is gone changes nothing).

#include <functional>
#include <memory>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace app::view::panel {

// What a panel calls to have the profile build it anew.
using Reload = std::function<void()>;

class Panel : public platform::Group {
 public:
  // Ends with the panel: timers and request callbacks made through it.
  platform::Lifetime life;
  util::apiClient::Client api{&life};

 protected:
  void on_removed() override {
    life.end();
    Group::on_removed();
  }
};
using PanelPtr = std::shared_ptr<Panel>;

// Closes `dialog` without its close callback when `owner` ends (the profile visit that opened
// it); nothing when no owner is given.
template <class DialogPtr>
void close_with(platform::Lifetime* owner, const DialogPtr& dialog) {
  if (!owner || !dialog) return;
  std::weak_ptr<typename DialogPtr::element_type> weak = dialog;
  owner->on_end([weak] {
    if (auto d = weak.lock(); d && !d->closed()) d->close_silently();
  });
}

}  // namespace app::view::panel
