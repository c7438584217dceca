/*
 * Takes a big ball through up to two tweens, one in and one out, both set as offsets from the
 * configured window position; the second removes the group when it ends.
 */
#include "engine/pimsel-bingo/lib/balldraw.hpp"

#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
#include "platform/transition.hpp"

namespace app::engine::pimsel_bingo::lib {

BallDraw::BallDraw(const partyhall::Config& config, platform::Group& parent, BallKind k, int i,
                   int v, const std::string& l)
    : kind(k), index(i), value(v), letter(l), config_(config) {
  group = platform::display::new_group(&parent);
  group->name = k == BallKind::Letter ? "balldraw-" + l : "balldraw-" + std::to_string(v);
  group->visible = false;
  group->insert(k == BallKind::Letter ? partyhall::gui::ball_letter_image(config, l, 0, 0)
                                      : partyhall::gui::ball_image(config, v, 0, 0));
}

BallDraw::~BallDraw() {
  destroy();
}

void BallDraw::transition_init(Leave leave) {
  const auto& d = config_.balldraw;
  group->x = d.position.x + d.init_offset.x;
  group->y = d.position.y + d.init_offset.y;
  group->x_scale = group->y_scale = d.init_scale;
  group->visible = true;
  platform::TweenParams t;
  t.x = d.position.x + d.in_offset.x;
  t.y = d.position.y + d.in_offset.y;
  t.x_scale = t.y_scale = d.in_scale;
  t.time = d.in_time;
  t.on_complete = [this, leave](platform::DisplayObject&) {
    // This callback holds `this`, so the object has to outlive the entering tween or cancel it.
    arrived = true;
    if (leave == Leave::AfterArriving) transition_out();
  };
  platform::transition::to(group, std::move(t));
}

void BallDraw::transition_out() {
  const auto& d = config_.balldraw;
  // Ends an entry still under way, so that two tweens do not pull at one group; the ball then
  // leaves from wherever it is.
  platform::transition::cancel(group.get());
  platform::TweenParams t;
  t.x = d.position.x + d.out_offset.x;
  t.y = d.position.y + d.out_offset.y;
  t.x_scale = t.y_scale = d.out_scale;
  t.time = d.out_time;
  // Works on the object it is given and not on `this`, because the launcher drops the BallDraw
  // once the exit has begun.
  t.on_complete = [](platform::DisplayObject& o) { o.remove_self(); };
  platform::transition::to(group, std::move(t));
}

void BallDraw::destroy() {
  // The group is null when the launcher has let go of it so that the ball can finish leaving.
  if (group) group->remove_self();
}

}  // namespace app::engine::pimsel_bingo::lib
