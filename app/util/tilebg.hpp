#pragma once
// A background tiled from one image, reaching past the content area on every side.

#include <memory>
#include <string>

#include "platform/display.hpp"

namespace app::util::tilebg {

// The tiled group; `removeBG` takes it down.
class TileBackground : public platform::Group {
 public:
  // Removes the tiles from the last to the first, then the group itself.
  void removeBG();
};
using TileBackgroundPtr = std::shared_ptr<TileBackground>;

// Tiles the image over floor(ceil(content width / tile width) * 1.25) columns and as many
// rows by height, each tile anchored at its top-left corner, and puts the group behind
// everything else of `parent` (the stage's scene layer when none is given).
TileBackgroundPtr tileBG(const std::string& file = "tileBG.jpg", float tile_width = 100,
                         float tile_height = 100, platform::Group* parent = nullptr);

}  // namespace app::util::tilebg
