/*
 * Builds the display objects of a 5x5 slot from the picture files of the title's folder. Each
 * constructor turns a relative name into a path, then creates an image, button or sprite without a
 * parent and places it, leaving the insertion to the caller. Reel art has fixed sizes, full-screen
 * art takes its size from `c.nuv`, and symbol art takes its size from the title's symbol list.
 */
#include "engine/drovel-slot/5x5_generic/gui.hpp"

#include <algorithm>

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "parameter.hpp"

namespace app::engine::drovel_slot::generic_5x5::gui {

namespace {

// A path the configuration cannot give becomes an empty string, which the constructors pass on as
// the file name.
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

// `index` counts from 1, so 1 reads element 0. A missing list, 0 or an index past the end gives
// the blank entry, which is static so that the returned reference stays valid.
const TitleSymbol& entry(const Config& c, int index) {
  static const TitleSymbol kNone;
  if (!c.symbol || index < 1 || index > static_cast<int>(c.symbol->size())) return kNone;
  return (*c.symbol)[static_cast<std::size_t>(index - 1)];
}

}  // namespace

platform::ImagePtr slot_background_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/background.png"), x, y, c.nuv->screen_w, c.nuv->screen_h);
}
platform::ImagePtr slot_background_freespin_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/background-freespin.png"), x, y, c.nuv->screen_w,
               c.nuv->screen_h);
}
platform::ImagePtr slot_reel_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/reelset.png"), x, y, 830, 432);
}
std::string slot_reel_mask(const Config& c) {
  return title(c, "image/ui/background-mask.png");
}
platform::ImagePtr slot_reelline_left_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/reelline-left.png"), x, y, 28, 432);
}
platform::ImagePtr slot_reelline_right_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/reelline-right.png"), x, y, 28, 432);
}

// Placed by its left and top edges, unlike the images; page 2 reads paytable_2.png.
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
  const TitleSymbol& e = entry(c, index);
  return image(title(c, "image/symbols/" + file), x, y, static_cast<float>(e.width),
               static_cast<float>(e.height));
}

platform::SpritePtr symbol_sprite(const Config& c, int index, const std::string& file, float x,
                                  float y, int loops) {
  const TitleSymbol& e = entry(c, index);
  // A frame count of 0 or less becomes 1, so neither the sheet nor the sequence is empty.
  const int frames = std::max(1, e.frame_count);
  auto sheet = platform::ImageSheet::grid(title(c, "image/sprites/" + file), e.width, e.height,
                                          frames, e.width_total, e.height_total);
  platform::SpriteSequence loop;
  loop.name = "loop";
  loop.start = 1;
  loop.count = frames;
  loop.time = e.frame_time;
  loop.loop_count = loops;
  auto s = platform::display::new_sprite(nullptr, sheet, {loop});
  s->x = x;
  s->y = y;
  return s;
}

}  // namespace app::engine::drovel_slot::generic_5x5::gui
