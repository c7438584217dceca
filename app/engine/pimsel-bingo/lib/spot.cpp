/*
 * Shows one number of a card, with a picture behind it while it is marked. The constructor builds
 * the number and calls `clear` for the default look; `set` goes through `clear` as well, so a new
 * mark replaces the old picture instead of piling up on it.
 */
#include "engine/pimsel-bingo/lib/spot.hpp"

#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"

namespace app::engine::pimsel_bingo::lib {

Spot::Spot(const partyhall::Config& config, platform::Group& parent, int i, int v, float x, float y,
           float width, float height)
    : index(i), value(v), config_(config), width_(width), height_(height) {
  group = platform::display::new_group(&parent);
  group->x = x;
  group->y = y;
  index_text =
      assets::gui::general::text_outline(static_cast<double>(value), 2, -2, width, 0,
                                         config.font_default, 24, 1, platform::TextAlign::Left);
  group->insert(index_text);
  clear();
}

void Spot::clear() {
  state.clear();
  if (background_image) background_image->remove_self();
  background_image.reset();
  const auto& c = config_.spot.text_default;
  index_text->color(c.text, c.outline);
}

void Spot::set(const std::string& s) {
  clear();
  state = s;
  background_image = partyhall::gui::spot_image(config_, s, 0, 0);
  background_image->set_width(width_);
  background_image->set_height(height_);
  group->insert(background_image);
  // A state other than "win" and "anticipation" gets the match colours.
  const auto& c = s == "win"            ? config_.spot.text_win
                  : s == "anticipation" ? config_.spot.text_anticipation
                                        : config_.spot.text_match;
  index_text->color(c.text, c.outline);
  // The picture was inserted after the number and would cover it without this.
  index_text->to_front();
}

}  // namespace app::engine::pimsel_bingo::lib
