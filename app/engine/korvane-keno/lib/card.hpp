#pragma once
// The keno card: the grid of numbered spots on which the player picks and the drawn balls land.
// It keeps the picks within the title's limit, reports every pick change to the scene, gives the
// picks for the request and the drawn spots for the flights, counts the drawn balls per half of
// a split card, and shows one message line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "engine/korvane-keno/lib/spot.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_keno::lib {

// What the card reports to the scene.
struct CardMain {
  std::function<void(int number)> spot_add;
  std::function<void(int number)> spot_remove;
};

// A drawn ball as the card reads it when it lands.
struct LandedBall {
  Spot* spot = nullptr;
};

class Card {
 public:
  // Builds the card's group at (x, y) with the title's spots, split indicators and guide; the
  // guide's rotation runs through `lifetime`.
  Card(Config& c, CardMain main, platform::Lifetime& lifetime, float x, float y);

  // Picks `number` and reports it, or refuses at the pick limit with the disabled sound.
  void spot_add(int number, bool with_sound);
  // Drops `number` and reports it, or refuses with no pick to drop.
  void spot_remove(int number, bool with_sound);
  void enable();
  void disable();
  // Clears the previous draw: hits, split counts, marks.
  void reset();
  // Drops every pick without sounds or reports, then `reset`.
  void clear();
  // The picked numbers in ascending order.
  std::vector<std::int64_t> pick_process() const;
  // The spots of the drawn numbers in draw order, each marked matched when its ball is.
  // `balls` are (number, matched) pairs already checked against the card.
  std::vector<Spot*> spot_process(const std::vector<std::pair<int, bool>>& balls);
  // A landed ball: split counts and the spot's marks.
  void ball_update(const Spot& spot);
  // Replaces the message line.
  void message_set(const assets::gui::Entry& entry);
  // Stops the guide's rotation and drops every pick.
  void destroy();

  const std::string& message() const { return message_; }
  int spot_count = 0;  // picks
  int top_count = 0, bottom_count = 0;
  std::vector<std::unique_ptr<Spot>> spot_list;  // by number - 1
  platform::GroupPtr view;
  platform::GroupPtr top_widget, bottom_widget;
  assets::gui::ShadowTextPtr number_top, number_bottom;

 private:
  void draw_counts();
  Config& c_;
  CardMain main_;
  platform::Lifetime& lifetime_;
  skin::MessageWidget box_;
  assets::gui::ShadowTextPtr message_text_;
  std::string message_;
  platform::TimerId guide_timer_ = 0;
  int flint_message_count = 1;
};

}  // namespace app::engine::korvane_keno::lib
