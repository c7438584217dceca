/*
 * Opens banners for the queue's requests and ends each through Banner::close, whichever of button
 * or timer comes first. The opener picks between this engine's skinned dialog and the shared one,
 * and fills in a missing free-spin count. Handlers hold the banner weakly, so a late call finds
 * nothing to close.
 */
#include "engine/wistrel-slot/view/game_event.hpp"

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "util/game_process.hpp"
#include "view/game_event.hpp"

namespace app::engine::wistrel_slot::view::game_event {

namespace gp = util::game_process;

void Banner::close() {
  if (closed) return;
  // Set before anything else, so a second close, even one made from on_close, returns at once.
  closed = true;
  if (close_timer) platform::runtime().cancel_timer(close_timer);
  close_timer = 0;
  life.end();
  // Copies: removing the banner may drop it.
  const auto done = on_close;
  // Keeps the banner alive to the end of this method once its parent lets go of it.
  const auto keep = shared_from_this();
  remove_self();
  if (done) done();
}

std::shared_ptr<Banner> dialog(lib::Skin& skin, std::function<void()> on_close,
                               const std::string& kind, std::int64_t amount,
                               std::optional<std::int64_t> freespin_count) {
  const Parameter& p = parameter();
  auto banner = std::make_shared<Banner>();
  banner->on_close = std::move(on_close);
  platform::stage().top_layer()->insert(banner);
  banner->name = "game_event." + kind;
  // The backdrop takes every touch meant for what lies under the banner.
  auto backdrop = assets::gui::general::background_alpha_rect(p.game_l, p.game_t);
  backdrop->add_touch_listener([](const platform::TouchEvent&) { return true; });
  backdrop->add_tap_listener([](const platform::TapEvent&) { return true; });
  banner->insert(backdrop);

  const bool bigwin = kind == "bigwin";
  banner->insert(bigwin ? skin.big_win_banner_background(p.halfW, p.halfH)
                        : skin.banner_background(p.halfW, p.halfH));
  lib::BannerInfo info;
  info.coin_count = amount;
  info.freespin_count = freespin_count;
  banner->insert(skin.banner_info(kind, info));

  // The banner owns the button that holds this handler, so a strong pointer here would form a
  // cycle and keep the banner alive.
  std::weak_ptr<Banner> weak = banner;
  const auto close = [weak] {
    if (auto b = weak.lock()) b->close();
  };
  lib::SkinButton& button = banner->button;
  if (kind == "freespin_begin") button = skin.start_button(close);
  if (kind == "freespin_end") button = skin.continue_button(close);
  if (bigwin) button = skin.collect_button(close);
  // A kind without a button, such as freespin_more, leaves the view empty and relies on the timer.
  if (button.view) {
    banner->insert(button.view);
    if (button.enable) button.enable(true);
  }
  // A big win gets no timer and waits for its collect button.
  if (!bigwin)
    banner->close_timer = platform::timer::perform_with_delay(
        kCloseMs,
        [weak](const platform::TimerEvent&) {
          if (auto b = weak.lock()) {
            // This timer has already fired, so its id is cleared first and close has nothing to
            // cancel.
            b->close_timer = 0;
            b->close();
          }
        },
        1, &banner->life);
  return banner;
}

void register_banners(std::function<std::optional<std::int64_t>()> award) {
  gp::register_opener(
      std::string("engine.wistrel-slot.view.game_event"),
      [award = std::move(award)](const gp::Request& r) -> gp::Opened {
        auto* config = dynamic_cast<lib::Config*>(r.config_t.get());
        // The cast gives null for a missing configuration or another engine's; gui_t is tested
        // here because the skinned dialog below dereferences it.
        if (r.kind == "freespin_share_end" || !config || !config->gui_t) {
          // The share offer is the shared banner's, drawn from the GUI factory.
          return app::view::game_event::dialog(r.data, r.hud_view, r.close, r.kind, r.amount,
                                               r.freespin_count);
        }
        auto count = r.freespin_count;
        // A count from the queue wins, even 0; award is asked only when there is none.
        if (!count && award && (r.kind == "freespin_begin" || r.kind == "freespin_more"))
          count = award();
        return dialog(*config->gui_t, r.close, r.kind, r.amount, count);
      });
}

}  // namespace app::engine::wistrel_slot::view::game_event
