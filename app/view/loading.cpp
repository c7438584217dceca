#include "view/loading.hpp"

#include <memory>

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "platform/transition.hpp"
#include "util/tilebg.hpp"

namespace app::view::loading {

namespace {

// The backdrop; its drift clock stops when it is removed.
class Backdrop : public platform::Group {
 public:
  platform::TimerId drift_timer = 0;

 protected:
  void on_removed() override {
    platform::timer::cancel(drift_timer);
    Group::on_removed();
  }
};

// Puts the tiles back at rest and moves them by one tile over one drift period.
void drift(platform::DisplayObject& tiles) {
  platform::transition::cancel(&tiles);
  tiles.x = kTileRestX;
  tiles.y = kTileRestY;
  platform::TweenParams move;
  move.x = kTileRestX - kTileWidth;
  move.y = kTileRestY - kTileHeight;
  move.time = kDriftMs;
  move.easing = platform::Easing::Linear;
  platform::transition::to(tiles.shared_from_this(), std::move(move));
}

}  // namespace

platform::GroupPtr init() {
  const Parameter& p = parameter();
  auto group = std::make_shared<Backdrop>();
  group->name = "loading_backdrop";
  auto tiles =
      util::tilebg::tileBG("assets/general/star-tile.png", kTileWidth, kTileHeight, group.get());
  tiles->name = "loading_tiles";
  // Each period starts on the clock, so the tiles are at rest exactly every period.
  drift(*tiles);
  std::weak_ptr<platform::DisplayObject> weak = tiles;
  group->drift_timer = platform::timer::perform_with_delay(
      kDriftMs,
      [weak](const platform::TimerEvent& ev) {
        auto t = weak.lock();
        if (!t || t->removed()) {
          platform::timer::cancel(ev.source);
          return;
        }
        drift(*t);
      },
      0);
  group->insert(assets::gui::general::logo_loading_image(p.halfW, p.halfH - 48));
  group->alpha = 0;
  platform::TweenParams fade;
  fade.alpha = 1;
  fade.time = kFadeMs;
  fade.easing = platform::Easing::Linear;
  platform::transition::to(group, std::move(fade));
  return group;
}

platform::GroupPtr init(platform::Group& parent) {
  auto group = init();
  parent.insert(1, group);
  return group;
}

}  // namespace app::view::loading
