/*
 * Keeps one view of a symbol in its parent group and swaps it between the still, blurred and
 * animated pictures. Each swap builds a new object from the art table and passes it through show,
 * while the animate and blur flags decide which swaps may happen.
 */
#include "engine/slot_core/symbol.hpp"

namespace app::engine::slot_core {

Symbol::Symbol(const SymbolArt& art, platform::Group& parent, int index, float x_, float y_,
               int reel_id_, int reel_index_)
    : id(index),
      x(x_),
      y(y_),
      reel_id(reel_id_),
      reel_index(reel_index_),
      art_(art),
      parent_(parent) {
  if (art_.file) filename = art_.file(index, reel_id);
  if (art_.name) name = art_.name(index);
  view = art_.still(id, filename, x, y);
  parent_.insert(view);
}

Symbol::~Symbol() {
  if (view) view->remove_self();
}

void Symbol::show(platform::ObjectPtr next) {
  // The old view must leave the group before the pointer is overwritten, because afterwards this
  // object no longer refers to it.
  view->remove_self();
  view = std::move(next);
  parent_.insert(view);
}

void Symbol::position(float x_, float y_) {
  x = x_;
  y = y_;
  view->x = x;
  view->y = y;
}

void Symbol::animate_start() {
  if (animate) return;
  auto sprite = art_.sprite(id, filename, x, y, art_.play);
  sprite->play();
  show(sprite);
  animate = true;
  // An animation may replace a blurred picture; if the flag stayed set, set_still would swap the
  // running animation for the still.
  blur = false;
}

void Symbol::animate_stop() {
  if (!animate) return;
  show(art_.still(id, filename, x, y));
  animate = false;
}

void Symbol::set_blur() {
  if (blur || animate || !art_.blur) return;
  show(art_.blur(id, filename, x, y));
  blur = true;
}

void Symbol::set_still() {
  if (!blur) return;
  show(art_.still(id, filename, x, y));
  blur = false;
}

}  // namespace app::engine::slot_core
