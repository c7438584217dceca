/*
 * Builds the callbacks through which the shared symbol code draws this family's symbols. They hold
 * the main object by reference and read its config and game when called, so both pointers may be
 * set after the art is made.
 */
#include "engine/drovel-slot/lib/symbol.hpp"

#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/5x5_generic/gui.hpp"
#include "engine/drovel-slot/lib/slot_main.hpp"

namespace app::engine::drovel_slot::lib {

namespace gui = generic_5x5::gui;

slot_core::SymbolArt symbol_art(SlotMain& main) {
  slot_core::SymbolArt art;
  art.file = [&main](int index, int) {
    // The list pointer is null until a title is chosen. Indices count from 1: index 3 reads entry
    // 2, while 0 or one past the end gives an empty file name.
    const auto* list = main.config->symbol;
    if (!list || index < 1 || index > static_cast<int>(list->size())) return std::string();
    return (*list)[static_cast<std::size_t>(index - 1)].filename;
  };
  art.name = [&main](int index) {
    if (main.game && index >= 1 && index <= static_cast<int>(main.game->symbol_list.size()))
      return main.game->symbol_list[static_cast<std::size_t>(index - 1)].id;
    return std::string();
  };
  art.still = [&main](int index, const std::string& file, float x, float y) {
    return platform::ObjectPtr(gui::symbol_image(*main.config, index, file, x, y));
  };
  art.sprite = [&main](int index, const std::string& file, float x, float y,
                       slot_core::SpritePlay) {
    return gui::symbol_sprite(*main.config, index, file, x, y);
  };
  art.play = slot_core::SpritePlay::Once;
  return art;
}

}  // namespace app::engine::drovel_slot::lib
