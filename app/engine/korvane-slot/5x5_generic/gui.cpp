/*
 * Creates the slot's display objects from the Config of the current visit. Pictures and sheets are
 * looked up in the title's folder, and symbol sizes come from the art list behind `c.symbol`. The
 * scene must therefore have set `game_path` and `symbol`, and `nuv` for the full-screen pieces,
 * before calling in. Objects are created with a null parent, so placing them in a group is left to
 * the caller.
 */
#include "engine/korvane-slot/5x5_generic/gui.hpp"

#include <algorithm>
#include <string>

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"

namespace app::engine::korvane_slot::generic_5x5::gui {

namespace {

// Gives an empty path when the Config refuses the name.
std::string title(const Config& c, const std::string& relative) {
  const auto p = c.title_file(relative);
  return p ? p->string() : std::string();
}

platform::ImagePtr image(const std::string& path, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

// Symbol indexes count from 1, so index 3 reads element 2. No art list, index 0 or an index past
// the end gives null, which callers must handle.
const TitleSymbol* entry(const Config& c, int index) {
  if (!c.symbol || index < 1 || index > static_cast<int>(c.symbol->size())) return nullptr;
  return &(*c.symbol)[static_cast<std::size_t>(index - 1)];
}

}  // namespace

platform::ImagePtr slot_background_image(const Config& c, float x, float y) {
  const Parameter& p = *c.nuv;
  return image(title(c, "image/ui/background.png"), x, y, p.screen_w, p.screen_h);
}
platform::ImagePtr slot_background_freespin_image(const Config& c, float x, float y) {
  const Parameter& p = *c.nuv;
  return image(title(c, "image/ui/background-freespin.png"), x, y, p.screen_w, p.screen_h);
}
std::string slot_reel_mask(const Config& c) {
  return title(c, "image/ui/background-mask.png");
}

platform::ButtonPtr slot_paytable_image(const Config& c, int page, float left, float top,
                                        Handler on_release) {
  platform::ButtonOptions opt;
  opt.default_file = title(c, "image/paytables/paytable_" + std::to_string(page) + ".png");
  opt.left = left;
  opt.top = top;
  opt.width = c.nuv->screen_w;
  opt.height = c.nuv->screen_h;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  return b;
}

platform::ImagePtr symbol_image(const Config& c, int index, const std::string& file, float x,
                                float y) {
  const TitleSymbol* e = entry(c, index);
  // An unknown index still gets a picture, at the default cell size of 128.
  return image(title(c, "image/symbols/" + file), x, y, e ? e->width : 128, e ? e->height : 128);
}

platform::SpritePtr symbol_sprite(const Config& c, int index, const std::string& file, float x,
                                  float y, slot_core::SpritePlay play) {
  const TitleSymbol* e = entry(c, index);
  // Stands in for a missing entry; it must stay alive as long as `art`, which may refer to it.
  const TitleSymbol fallback;
  const TitleSymbol& art = e ? *e : fallback;
  auto sheet =
      platform::ImageSheet::grid(title(c, "image/sprites/" + file), art.width, art.height,
                                 std::max(1, art.frame_count), art.width_total, art.height_total);
  platform::SpriteSequence loop;
  loop.name = "loop";
  loop.start = 1;
  loop.count = std::max(1, art.frame_count);
  loop.time = art.frame_time;
  // One pass for Once; 0 repeats without end. The sequence is named "loop" in both cases.
  loop.loop_count = play == slot_core::SpritePlay::Once ? 1 : 0;
  auto s = platform::display::new_sprite(nullptr, sheet, {loop});
  s->x = x;
  s->y = y;
  return s;
}

}  // namespace app::engine::korvane_slot::generic_5x5::gui
