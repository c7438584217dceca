/*
 * Holds one image per state and shows a state by visibility alone, so changing it creates and
 * removes nothing.
 */
#include "engine/pimsel-bingo/lib/cell.hpp"

#include "engine/pimsel-bingo/partyhall/gui.hpp"

namespace app::engine::pimsel_bingo::lib {

namespace {
// The order fixes which slot of image_list belongs to which state; set() and shown() both rely on
// it.
constexpr std::array<const char*, 3> kStates = {"match", "anticipation", "win"};
}

Cell::Cell(const partyhall::Config& config, platform::Group& parent, int i, float x, float y)
    : index(i) {
  group = platform::display::new_group(&parent);
  group->x = x;
  group->y = y;
  for (std::size_t s = 0; s < kStates.size(); ++s) {
    image_list[s] = partyhall::gui::cell_image(config, kStates[s], x, y);
    image_list[s]->visible = false;
    group->insert(image_list[s]);
  }
}

void Cell::set(const std::string& state) {
  // At most one image ends up visible; a state not in kStates hides them all.
  for (std::size_t s = 0; s < kStates.size(); ++s) image_list[s]->visible = state == kStates[s];
}

void Cell::clear() {
  for (auto& image : image_list) image->visible = false;
}

std::string Cell::shown() const {
  for (std::size_t s = 0; s < kStates.size(); ++s)
    if (image_list[s]->visible) return kStates[s];
  return "";
}

}  // namespace app::engine::pimsel_bingo::lib
