/*
 * Takes the family's symbol art and replaces its sprite maker with this skin's endless one.
 */
#include "engine/drovel-slot/tumble-run/lib/symbol.hpp"

#include "engine/drovel-slot/lib/slot_main.hpp"
#include "engine/drovel-slot/lib/symbol.hpp"
#include "engine/drovel-slot/tumble-run/5x5_generic/gui.hpp"

namespace app::engine::drovel_slot::tumble_run::lib {

namespace gui = tumble_run::generic_5x5::gui;

slot_core::SymbolArt symbol_art(drovel_slot::lib::SlotMain& main) {
  slot_core::SymbolArt art = drovel_slot::lib::symbol_art(main);
  // The play mode passed in is ignored, since the skin's sprites repeat anyway. The configuration
  // is read from `main` when a sprite is made, not when the art is built.
  art.sprite = [&main](int index, const std::string& file, float x, float y,
                       slot_core::SpritePlay) {
    return gui::symbol_sprite(*main.config, index, file, x, y);
  };
  art.play = slot_core::SpritePlay::Repeat;
  return art;
}

}  // namespace app::engine::drovel_slot::tumble_run::lib
