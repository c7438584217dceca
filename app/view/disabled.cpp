/*
 * Lays a full-screen sheet that swallows input on the stage's top layer, sets the dialog image and
 * two texts over it, and registers a frame listener that keeps the group in front. The listener
 * unregisters itself once the group has been removed or destroyed.
 */
#include "view/disabled.hpp"

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "platform/runtime.hpp"
#include "util/functions.hpp"

namespace app::view::disabled {

namespace {

namespace gui = assets::gui;

}  // namespace

platform::GroupPtr show() {
  const Parameter& p = parameter();
  auto notice = platform::display::new_group(platform::stage().top_layer().get());
  notice->name = "disabled_notice";

  auto dim = gui::general::background_alpha_rect(p.game_l, p.game_t);
  dim->add_touch_listener(util::functions::noop);
  dim->add_tap_listener(util::functions::noop);
  notice->insert(dim);

  notice->insert(gui::notification::dialog_image(p.halfW, p.halfH));
  auto title = gui::general::text(text_entry("DISABLED_TITLE"), p.halfW, p.halfH - 120, 540, 50,
                                  p.hudFont, 40, platform::TextAlign::Center);
  title->set_color({1, 0, 0, 1});
  notice->insert(title);
  auto description = gui::general::text(text_entry("DISABLED_DESCRIPTION"), p.halfW, p.halfH - 80,
                                        540, 300, p.thinFont, 36, platform::TextAlign::Center);
  // Hangs from its top edge.
  description->anchor_y = 0;
  description->y = p.halfH - 80;
  notice->insert(description);

  // Whatever is put on the top layer later goes beneath the notice.
  std::weak_ptr<platform::Group> weak = notice;
  // The id exists only after registration, yet the callback needs it to unregister itself, so both
  // share a box that is filled afterwards. The weak pointer keeps the callback from holding the
  // notice alive.
  auto listener = std::make_shared<platform::ListenerId>(0);
  *listener = platform::runtime().add_frame_listener([weak, listener](double) {
    auto n = weak.lock();
    if (!n || n->removed()) {
      platform::runtime().remove_frame_listener(*listener);
      return;
    }
    const auto& layer = platform::stage().top_layer();
    // Raises the notice only while it still sits on the top layer and something else is last
    // there.
    if (n->parent() == layer.get() && layer->children().back() != n) n->to_front();
  });
  return notice;
}

}  // namespace app::view::disabled
