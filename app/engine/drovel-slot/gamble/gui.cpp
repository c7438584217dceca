/*
 * Builds the gamble's background and cards from the title's image files, without a parent, so the
 * caller must insert them. The scales come from offset(), which keeps its first answer in the
 * App's state. `c.nuv` must be set before background_image() is called, since it is read there
 * without a check.
 */
#include "engine/drovel-slot/gamble/gui.hpp"

#include "app.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "parameter.hpp"

namespace app::engine::drovel_slot::gamble::gui {

namespace {

struct SkinState {
  std::optional<Offset> offset;
};

// Gives an empty path when the title has no such file.
std::string gamble_file(const generic_5x5::Config& c, const std::string& relative) {
  const auto p = c.title_file("gamble/image/" + relative);
  return p ? p->string() : std::string();
}

}  // namespace

Offset offset(const generic_5x5::Config& c) {
  auto& s = App::current().state<SkinState>();
  // A first call while `nuv` is null would fix the y scale at 1 for later calls too.
  if (!s.offset) s.offset = Offset{1, c.nuv && c.nuv->screen_h > 641 ? 0.95f : 1.f};
  return *s.offset;
}

platform::ImagePtr background_image(const generic_5x5::Config& c, float x, float y) {
  // On a screen 720 high the image is 480 high, then drawn at 456 by the 0.95 scale.
  auto img = platform::display::new_image(nullptr, gamble_file(c, "background.png"),
                                          c.nuv->screen_w / 1.37f, c.nuv->screen_h / 1.5f);
  img->x = x;
  img->y = y;
  const Offset o = offset(c);
  img->x_scale = o.x;
  img->y_scale = o.y;
  return img;
}

platform::SpritePtr card_sprite(const generic_5x5::Config& c, float x, float y, int first,
                                int count, float x_scale, float y_scale) {
  // The grid has twelve cells, of which the first ten are frames.
  auto sheet = platform::ImageSheet::grid(gamble_file(c, "card-gamble.png"), kCardW, kCardH,
                                          kCardFrames, 6 * kCardW, 2 * kCardH);
  platform::SpriteSequence seq;
  seq.name = "loop";
  seq.start = first;
  seq.count = count;
  seq.time = kLoopMs;
  seq.loop_count = 0;
  auto s = platform::display::new_sprite(nullptr, sheet, {seq});
  s->x = x;
  s->y = y;
  s->x_scale = x_scale;
  s->y_scale = y_scale;
  if (count > 1) s->play();
  return s;
}

}  // namespace app::engine::drovel_slot::gamble::gui
