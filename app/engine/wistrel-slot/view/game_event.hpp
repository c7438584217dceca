#pragma once
// The post-play queue's banners while an animated title runs: free-spin begin, more and end,
// and big win, drawn with the running title's skin over a backdrop that swallows every touch;
// the amounts show at once. Each banner closes once, by its button, its timer or its share.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/wistrel-slot/lib/pack.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::engine::wistrel_slot::view::game_event {

inline constexpr double kCloseMs = 2000;

// A banner is a group of the top layer, which owns it.
struct Banner : platform::Group {
  std::function<void()> on_close;
  platform::TimerId close_timer = 0;
  lib::SkinButton button;  // kept as long as the banner
  platform::Lifetime life;
  bool closed = false;
  // Removes the banner and calls `on_close`, once.
  void close();
};

// Shows a banner of `kind` drawn with `skin` on the top layer; closing it calls `on_close`.
std::shared_ptr<Banner> dialog(lib::Skin& skin, std::function<void()> on_close,
                               const std::string& kind, std::int64_t amount,
                               std::optional<std::int64_t> freespin_count);

// Makes the queue open these banners while its game type is this engine's; `award` gives the
// free spins the running spin added, shown by the begin and more banners the queue gives no
// count.
void register_banners(std::function<std::optional<std::int64_t>()> award);

}  // namespace app::engine::wistrel_slot::view::game_event
