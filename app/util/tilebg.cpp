/*
 * Lays one image out as a grid of tiles in a group placed behind its siblings, and takes that grid
 * down again.
 */
#include "util/tilebg.hpp"

#include <cmath>

namespace app::util::tilebg {

void TileBackground::removeBG() {
  // Counting down keeps the remaining indexes valid as each removal shortens the child list.
  for (int i = num_children() - 1; i >= 0; --i) child(i)->remove_self();
  remove_self();
}

TileBackgroundPtr tileBG(const std::string& file, float tile_width, float tile_height,
                         platform::Group* parent) {
  // The negated test replaces NaN as well as zero and negative sizes.
  if (!(tile_width > 0)) tile_width = 100;
  if (!(tile_height > 0)) tile_height = 100;
  const auto& m = platform::stage().metrics();
  // A content width of 320 with 100-wide tiles gives ceil(3.2) = 4, then floor(5.0) = 5 columns.
  const int columns = static_cast<int>(std::floor(std::ceil(m.content_width / tile_width) * 1.25));
  const int rows = static_cast<int>(std::floor(std::ceil(m.content_height / tile_height) * 1.25));
  auto group = std::make_shared<TileBackground>();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto tile = std::make_shared<platform::Image>(file);
      tile->anchor_x = 0;
      tile->anchor_y = 0;
      tile->x = static_cast<float>(c) * tile_width;
      tile->y = static_cast<float>(r) * tile_height;
      group->insert(tile);
    }
  }
  platform::Group& into = parent ? *parent : *platform::stage().scene_layer();
  into.insert(group);
  group->to_back();
  return group;
}

}  // namespace app::util::tilebg
