/*
 * Helpers for scenes that load data: finding the session record, drawing the loading screen and
 * offering a retry. Positions are read from the settings table on each call, so changed geometry
 * applies to the next screen built.
 */
#include "scene/common.hpp"

#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "view/loading.hpp"

namespace app::scene {

Data* data_param(const platform::SceneEvent& ev) {
  auto* given = platform::scene_param<Data*>(ev.params);
  // Falls back both when the params hold no record and when they hold a null one.
  return given && *given ? *given : app::data();
}

void show_loading_screen(platform::Group& view, LoadingPulse pulse) {
  const auto& p = parameter();
  view::loading::init(view);
  if (pulse == LoadingPulse::Shown)
    view.insert(assets::gui::general::loading_sprite(p.halfW, p.screenH - 60));
  view.insert(assets::gui::lobby::loading_widget(p.halfW, p.halfH));
}

std::shared_ptr<platform::Group> retry_bar(std::function<void()> on_touch) {
  const auto& p = parameter();
  auto bar = platform::display::new_group(platform::stage().top_layer().get());
  bar->name = "retry_bar";
  auto dim = platform::display::new_rect(bar.get(), p.game_l, p.game_t, p.screen_w, p.screen_h);
  dim->anchor_x = 0;
  dim->anchor_y = 0;
  dim->fill = {0, 0, 0, 0.75f};
  bar->insert(assets::gui::general::network_bar_image(p.halfW, 40));
  bar->insert(assets::gui::general::text(text_entry("CONNECTION_RETRY"), p.halfW, 40, p.screenW, 50,
                                         p.hudFont, 40, platform::TextAlign::Center));
  // The bar owns the rectangle and the rectangle owns this listener, so a strong pointer here
  // would keep the bar alive through itself.
  std::weak_ptr<platform::Group> weak = bar;
  dim->add_touch_listener([weak, on_touch](const platform::TouchEvent& ev) {
    if (ev.phase != platform::TouchPhase::Ended) return true;
    if (auto b = weak.lock()) b->remove_self();
    if (on_touch) on_touch();
    return true;
  });
  return bar;
}

}  // namespace app::scene
