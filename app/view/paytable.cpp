/*
 * Builds a full-screen viewer that stacks a game's paytable pictures at the same spot and keeps
 * one of them visible. init checks the folder name, then adds a touch blocker, one image for each
 * page and the buttons, in that order, and puts the finished group on the stage's top layer. The
 * arrow handlers lead to previous and next, which work out the wrapped page number and leave the
 * switch to show.
 */
#include "view/paytable.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "util/functions.hpp"

namespace app::view::paytable {

namespace gui = assets::gui;

void Viewer::show(int n) {
  if (pages.empty()) return;
  // The old page is hidden before `page` changes, since `page` alone tells which picture is up. It
  // counts from 1, hence the index one lower.
  pages[static_cast<std::size_t>(page - 1)]->visible = false;
  page = n;
  pages[static_cast<std::size_t>(page - 1)]->visible = true;
}

void Viewer::previous() {
  const int count = static_cast<int>(pages.size());
  show(page <= 1 ? count : page - 1);
}

void Viewer::next() {
  const int count = static_cast<int>(pages.size());
  show(page >= count ? 1 : page + 1);
}

void Viewer::close() {
  remove_self();
}

ViewerPtr init(Data& params, const Game& game) {
  const Parameter& p = parameter();
  const std::string folder = game.getCanonicalName();
  if (!platform::files::valid_name(folder)) {
    spdlog::warn("paytable: unusable game folder name");
    return nullptr;
  }
  // A count of 0 becomes 1 and 80 becomes 50.
  const int count = std::clamp(game.getPaytable().pages, 1, kMaxPages);

  auto viewer = std::make_shared<Viewer>();
  viewer->name = "paytable";
  // Nothing beneath the viewer reacts while it is open.
  auto blocker =
      platform::display::new_rect(viewer.get(), p.game_l, p.game_t, p.screen_w, p.screen_h);
  blocker->anchor_x = 0;
  blocker->anchor_y = 0;
  blocker->visible = false;
  blocker->hit_test_when_hidden = true;
  blocker->add_touch_listener(util::functions::noop);
  blocker->add_tap_listener(util::functions::noop);

  const auto base = platform::files::documents_folder();
  for (int n = 1; n <= count; ++n) {
    // Without a usable path the image gets an empty name but still takes its slot, so pages[n - 1]
    // stays page n.
    auto file = platform::files::join_under(
        base, folder + "/image/paytables/paytable_" + std::to_string(n) + ".png");
    auto page = platform::display::new_image(viewer.get(), file ? file->string() : std::string(),
                                             p.screenW, p.screenH);
    page->x = p.halfW;
    page->y = p.halfH;
    page->visible = n == 1;
    viewer->pages.push_back(std::move(page));
  }

  // The viewer owns the buttons and they own these handlers; a shared pointer here would keep the
  // viewer alive for good.
  std::weak_ptr<Viewer> weak = viewer;
  Data* data = &params;
  auto action = [weak, data](void (Viewer::*what)()) {
    return [weak, data, what](const platform::TouchEvent&) {
      auto v = weak.lock();
      if (!v || v->removed()) return;
      if (data->audio.button_press) platform::audio::play(data->audio.button_press);
      ((*v).*what)();
    };
  };
  if (count > 1) {
    auto left = gui::general::arrow_left_button(8, 558, action(&Viewer::previous));
    auto right = gui::general::arrow_right_button(886, 558, action(&Viewer::next));
    viewer->insert(left);
    viewer->insert(right);
    viewer->left_arrow = left;
    viewer->right_arrow = right;
  }
  auto close = gui::general::button(
      p.locale ? p.locale->get("CLOSE_BUTTON") : locale::locale_entry{"CLOSE_BUTTON", 1, 1},
      "green", p.halfW - 69, 558, 200, 62, action(&Viewer::close));
  viewer->insert(close);
  viewer->close_button = close;

  platform::stage().top_layer()->insert(viewer);
  return viewer;
}

}  // namespace app::view::paytable
