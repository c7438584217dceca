/*
 * Derives the console's layout from the family's and builds the shared console with it.
 */
#include "engine/drovel-slot/tumble-run/lib/console.hpp"

#include "engine/drovel-slot/lib/console.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

// Works on a copy, so the family's constant keeps its own values. The boost button's height
// follows the screen: 640 points high gives -640 + 150 = -490.
slot_core::ConsoleLayout console_layout(float screen_h) {
  slot_core::ConsoleLayout layout = drovel_slot::lib::kConsoleLayout;
  layout.boost_button = {1, -550, -screen_h + 150};
  layout.spin_when_disabled = slot_core::SpinWhenDisabled::Usable;
  layout.fields = slot_core::ConsoleFields::Dark;
  layout.boost = slot_core::BoostButton::Hidden;
  return layout;
}

std::unique_ptr<slot_core::Console> new_console(slot_core::ConsoleMain main, float game_r,
                                                float screen_h, float x, float y) {
  return std::make_unique<slot_core::Console>(std::move(main), console_layout(screen_h), game_r, x,
                                              y);
}

}  // namespace app::engine::drovel_slot::tumble_run::lib
