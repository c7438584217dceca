#pragma once
// The header bar along the top of every scene with a player view: level meter and number, gem
// meter and count, the coin with the credit count, a left button (Profile in the lobby, Back
// elsewhere) and the Store button. One bar is live at a time: the scene that builds it hands it
// to the app (`app::hudView()`), which holds it while the scene runs; others keep weak handles.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace platform {
class Rect;
}
namespace app {
struct Data;
}
namespace app::assets::gui {
class LabelledButton;
}

namespace app::view::hud {

// The bar: a display group with the figures last shown and the operations of the bar.
struct Hud : public platform::Group {
  // The values last shown with an animation (raised by `update`).
  double levelPercentage = 0;
  double gemPercentage = 0;
  std::int64_t level = 0;
  std::int64_t gems = 0;

  int kind = 0;       // the scene kind code it was built for
  std::string title;  // the title key it was built with ("" when none)
  float top = 0;      // the bar's top line

  // Refreshes meters and level at once and starts a credit count-up towards the player's
  // credits (a fall is shown at once).
  void update();
  // Shows `value` as the credit figure at once.
  void update_credit(std::int64_t value);
  // Shows the player's credits at once and ends a running count-up; scenes call it when hidden.
  void hide();
  // Enables or disables the left button and the Store button together.
  void setEnabled(bool enabled);
  // Shows these credit and gem figures, each at its built size or smaller to fit its room.
  void show_figures(const std::string& credits, const std::string& gems_shown);

  // The pieces, in stacking order (bottom first).
  platform::SpritePtr gem_meter;
  std::shared_ptr<platform::Rect> gem_cover;
  platform::SpritePtr level_meter;
  std::shared_ptr<platform::Rect> level_cover;
  platform::ImagePtr background;
  platform::SpritePtr level_frame;
  platform::SpritePtr gem_frame;
  platform::SpritePtr gem_icon;
  platform::SpritePtr coin;
  platform::SpritePtr level_badge;
  platform::TextPtr level_text;
  platform::TextPtr gem_text;
  platform::TextPtr credit_text;
  std::shared_ptr<assets::gui::LabelledButton> left_button;
  std::shared_ptr<assets::gui::LabelledButton> store_button;

  // Built size and widest room of each figure, set by `init`.
  float level_size = 30, level_room = 0;
  float gem_size = 28, gem_room = 0;
  float credit_size = 28, credit_room = 0;

  // The session data record the bar reads (lives for the run).
  Data* data = nullptr;

 protected:
  void on_removed() override;

 private:
  void count_step();
  void start_step();
  void stop_chains();
  std::vector<platform::TimerId> chains_;  // the count-up steps waiting to run
};

using HudPtr = std::shared_ptr<Hud>;

// Builds a new bar for scene kind `kind` (a type code of the settings table) over the player of
// `data` (which must live for the run) and an optional title key, inserts it on top of the view
// of the scene being built when there is one, keeps `data` for the module-level actions and
// sets `offset`.
HudPtr init(int kind, Data& data, std::optional<std::string> title = std::nullopt);

// 0 after a bar for a game kind was built, 80 after one for the lobby or the profile.
float offset();

// The module-level actions on the record of the last `init`; each returns true (handled).
// As the bar's Back button: back to the lobby through the transition scene.
bool back(const platform::TouchEvent& event);
// As the bar's Profile button: to the profile through the transition scene.
bool profile(const platform::TouchEvent& event);
// As the bar's Store button, for the app's running bar.
bool openStoreDialog(const platform::TouchEvent& event);

// What opens the credit store: the dialog module installs it. Given the session data record,
// the bar's kind code and the bar to refresh after a purchase.
using StoreOpener = std::function<void(Data& data, int kind, const HudPtr& hud)>;
// Installs (or, with an empty function, removes) the credit store's opener; while none is
// installed the Store button only logs.
void set_store_opener(StoreOpener opener);

}  // namespace app::view::hud
