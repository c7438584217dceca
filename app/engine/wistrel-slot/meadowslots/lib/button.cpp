/*
 * Builds a button from three stacked layers and turns touches into press and release calls. A new
 * button has to go through enable, which picks the one layer to show and adds the touch listener
 * on its first call. After that the enabled and held flags steer touch: the first decides whether
 * a touch is taken at all, the second whether its moves and its end count.
 */
#include "engine/wistrel-slot/meadowslots/lib/button.hpp"

#include "engine/game_core/title_files.hpp"
#include "platform/input.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::button {

namespace {

constexpr float kHitX = 102, kHitY = 85;

void show_layer(Button& b, Layer layer) {
  b.default_view->visible = layer == kDefault;
  b.over_view->visible = layer == kOver;
  b.disable_view->visible = layer == kDisable;
}

}  // namespace

platform::ImagePtr create_background(const std::string& game_path, const Background& spec) {
  // Drops a leading slash so that the name is looked up relative to the title folder. If the
  // lookup finds nothing, an image object of the given size is still requested.
  const auto path = game_core::title_file(
      game_path, spec.filename.starts_with('/') ? spec.filename.substr(1) : spec.filename);
  auto image =
      platform::display::new_image(nullptr, path ? path->string() : "", spec.width, spec.height);
  image->x = spec.x;
  image->y = spec.y;
  return image;
}

ButtonPtr new_(const std::string& game_path,
               const std::array<std::optional<Background>, 3>& backgrounds,
               const std::array<std::optional<wistrel_slot::lib::text::Spec>, 3>& labels,
               Handler release_function, Handler press_function) {
  auto b = std::make_shared<Button>();
  // A weak reference, so the button does not keep itself alive; whoever holds the ButtonPtr owns
  // it.
  b->self = b;
  b->view = platform::display::new_group(nullptr);
  platform::GroupPtr* layers[3] = {&b->default_view, &b->over_view, &b->disable_view};
  for (std::size_t i = 0; i < 3; ++i) {
    *layers[i] = platform::display::new_group(b->view.get());
    if (backgrounds[i]) (*layers[i])->insert(create_background(game_path, *backgrounds[i]));
    if (labels[i]) (*layers[i])->insert(wistrel_slot::lib::text::new_(*labels[i]).view);
  }
  b->release_function = std::move(release_function);
  b->press_function = std::move(press_function);
  return b;
}

void visible(Button& b, bool flag) {
  b.view->visible = flag;
}

void enable(Button& b, bool flag) {
  // Enabling an enabled button again must change nothing, or it would show the idle layer in the
  // middle of a press.
  if (flag && b.enabled && b.touch_listener) return;
  b.enabled = flag;
  show_layer(b, flag ? kDefault : kDisable);
  if (!b.touch_listener) {
    b.touch_listener = b.view->add_touch_listener([weak = b.self](const platform::TouchEvent& ev) {
      const ButtonPtr self = weak.lock();
      return self && touch(*self, ev);
    });
  }
  // Disabling during a press gives up the touch, so its end cannot fire the release, even if the
  // button is enabled again before then.
  if (!flag && b.held) {
    b.held = false;
    platform::input().clear_focus();
  }
}

bool hasCollided(const Button& b, const platform::TouchEvent& ev) {
  const auto local = b.view->content_to_local({ev.x, ev.y});
  if (!local) return false;
  // The point (51, 42.5) gives 0.25 + 0.25 and is inside; (80, 70) gives about 0.62 + 0.68 and is
  // outside. The edge itself counts as inside.
  return (local->x * local->x) / (kHitX * kHitX) + (local->y * local->y) / (kHitY * kHitY) <= 1;
}

bool touch(Button& b, const platform::TouchEvent& ev) {
  if (!b.enabled) return false;
  switch (ev.phase) {
    case platform::TouchPhase::Began:
      show_layer(b, kOver);
      b.held = true;
      platform::input().set_focus(b.view.get(), ev.id);
      if (b.press_function) b.press_function(ev);
      return true;
    case platform::TouchPhase::Moved:
      if (b.held) show_layer(b, hasCollided(b, ev) ? kOver : kDefault);
      return true;
    case platform::TouchPhase::Ended:
    case platform::TouchPhase::Cancelled: {
      if (!b.held) return true;
      b.held = false;
      show_layer(b, kDefault);
      platform::input().set_focus(nullptr, ev.id);
      // Tested before the handler runs, while the view is still in place. A cancelled touch never
      // releases.
      const bool inside = ev.phase == platform::TouchPhase::Ended && hasCollided(b, ev);
      // The release may remove the button; the handler is copied first.
      const Handler release = b.release_function;
      if (inside && release) release(ev);
      return true;
    }
  }
  return true;
}

}  // namespace app::engine::wistrel_slot::meadowslots::lib::button
