#pragma once
// The keno ticket: for the picks on the card, one row per hit count with its prize at the
// current bet, a header with the pick count, the hit marker that climbs a row with every hit of
// a draw (with the hit sounds) and, on a split card, the top-or-bottom prize panel.

#include <memory>
#include <vector>

#include "engine/korvane-keno/lib/config.hpp"
#include "engine/korvane-keno/lib/pick.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_keno::lib {

// What a hit tells the ticket: the type of the ball that hit.
enum class BallType { Default, Special };

class Ticket {
 public:
  // Builds the ticket at (x, y); its delayed hit sounds run through `lifetime`.
  Ticket(Config& c, platform::Lifetime& lifetime, float x, float y);

  // A pick added on the card: one more row, every prize for `option`.
  void pick_add(int spot_index, std::int64_t option);
  // A pick dropped: the top row goes, the prizes are computed again.
  void pick_remove(std::int64_t option);
  // The prizes, the rows' places, the header and the split panel for `option`.
  void pick_update(std::int64_t option);
  // Before a draw: the marker hidden one step below the row for one hit.
  void reset();
  // A hit of the draw: its sound and the marker one row up.
  void pick_matched(BallType type, int match_count);
  // Every row removed; the split panel keeps its values.
  void clear();
  void destroy();

  int pick_count = 0;
  std::vector<std::unique_ptr<PickRow>> pick_list;
  platform::GroupPtr view;
  platform::SpritePtr pick_marker_sprite;
  float pick_marker_sprite_y = 0;
  platform::ImagePtr pick_number_image;
  assets::gui::ShadowTextPtr pick_number_text;
  std::optional<skin::SplitPanel> split_widget;

 private:
  void split_update(std::int64_t amount);
  Config& c_;
  platform::Lifetime& lifetime_;
};

}  // namespace app::engine::korvane_keno::lib
