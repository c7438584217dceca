/*
 * Holds one reel symbol and swaps its view between a still image and an animated sprite. The
 * constructor looks up file and name once, and each swap removes the old view and builds the new
 * one from the stored id, file and position.
 */
#include "engine/korvane-slot/lib/symbol.hpp"

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/korvane-slot/lib/slot_main.hpp"

namespace app::engine::korvane_slot::lib {

namespace gui = generic_5x5::gui;

Symbol::Symbol(SlotMain& main, platform::Group& parent, int index, float x_, float y_, int reel_id_,
               int reel_index_)
    : id(index),
      x(x_),
      y(y_),
      reel_id(reel_id_),
      reel_index(reel_index_),
      main_(main),
      parent_(parent) {
  // Both lookups are bounds-checked on their own; a miss leaves that string empty and the image is
  // still requested.
  const auto* art = main.config->symbol;
  if (art && index >= 1 && index <= static_cast<int>(art->size()))
    filename = (*art)[static_cast<std::size_t>(index - 1)].file_for_reel(reel_id);
  if (main.game && index >= 1 && index <= static_cast<int>(main.game->symbol_list.size()))
    name = main.game->symbol_list[static_cast<std::size_t>(index - 1)].id;
  view = gui::symbol_image(*main.config, id, filename, x, y);
  parent_.insert(view);
}

Symbol::~Symbol() {
  if (view) view->remove_self();
}

void Symbol::position(float x_, float y_) {
  // Kept beside the view because animate_start and animate_stop build a fresh view from these
  // values.
  x = x_;
  y = y_;
  view->x = x;
  view->y = y;
}

void Symbol::animate_start() {
  if (animate) return;
  // The old view leaves the group before view is overwritten, as afterwards this object could no
  // longer reach it.
  view->remove_self();
  auto sprite = gui::symbol_sprite(*main_.config, id, filename, x, y);
  sprite->play();
  view = sprite;
  parent_.insert(view);
  animate = true;
}

void Symbol::animate_stop() {
  // Does nothing on a still symbol, so it may be called for any symbol after a spin.
  if (!animate) return;
  view->remove_self();
  view = gui::symbol_image(*main_.config, id, filename, x, y);
  parent_.insert(view);
  animate = false;
}

}  // namespace app::engine::korvane_slot::lib
