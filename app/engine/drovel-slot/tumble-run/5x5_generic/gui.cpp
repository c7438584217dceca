/*
 * Builds the screen's pictures as display objects without a parent, which the caller inserts and
 * scales. A relative art name is resolved through the configuration's title folder and then drawn
 * either at full screen size or at a fixed size. The paytable and the symbols are handed to the
 * family's skin with the same arguments. The load step runs before the sounds are loaded, because
 * it may change the configuration's game path.
 */
#include "engine/drovel-slot/tumble-run/5x5_generic/gui.hpp"

#include <algorithm>

#include "app.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/5x5_generic/gui.hpp"
#include "parameter.hpp"

namespace app::engine::drovel_slot::tumble_run::generic_5x5::gui {

namespace family = drovel_slot::generic_5x5::gui;

namespace {

using drovel_slot::generic_5x5::TitleSymbol;

// Whether the skin was loaded in this run.
struct SkinRecord {
  // Kept in the App's state, so it outlasts a single visit to the screen.
  bool loaded = false;
};

// An unresolved file becomes an empty path rather than an error.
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

platform::ImagePtr screen_image(const Config& c, const std::string& relative, float x, float y) {
  return image(title(c, relative), x, y, c.nuv->screen_w, c.nuv->screen_h);
}

}  // namespace

// The flag is set on the first call, so a later visit keeps whatever `game_path` its caller has
// bound.
void load(Config& c) {
  auto& record = App::current().state<SkinRecord>();
  if (record.loaded) return;
  record.loaded = true;
  c.game_path = kFirstLoadFolder;
}

platform::ImagePtr slot_background_image(const Config& c, float x, float y) {
  return screen_image(c, "tumble-run/jo-feature-back.png", x, y);
}
platform::ImagePtr slot_feature_image(const Config& c, float x, float y) {
  return screen_image(c, "tumble-run/feature-reel-app.png", x, y);
}
// The size is before scaling: the screen's 0.6 by 0.4 brings 524 by 142 to about 314 by 57.
platform::ImagePtr logo_image(const Config& c, float x, float y) {
  return image(title(c, "image/ui/logo-small.png"), x, y, 524, 142);
}
platform::ImagePtr slot_background_freespin_image(const Config& c, float x, float y) {
  return screen_image(c, "image/ui/background-freespin.png", x, y);
}
std::string slot_reel_mask(const Config& c) {
  return title(c, "image/ui/background-mask.png");
}

// The paytable and the symbols are the family's; only the sprites repeat without end.
platform::ButtonPtr slot_paytable_image(const Config& c, int page, float left, float top,
                                        Handler on_release) {
  return family::slot_paytable_image(c, page, left, top, std::move(on_release));
}

platform::ImagePtr symbol_image(const Config& c, int index, const std::string& file, float x,
                                float y) {
  return family::symbol_image(c, index, file, x, y);
}

platform::SpritePtr symbol_sprite(const Config& c, int index, const std::string& file, float x,
                                  float y) {
  return family::symbol_sprite(c, index, file, x, y, 0);
}

}  // namespace app::engine::drovel_slot::tumble_run::generic_5x5::gui
