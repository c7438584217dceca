/*
 * Keeps one display object per reel symbol and swaps it when the symbol turns still, blurred or
 * animated. Each switch gets a new picture from the skin and gives it to replace(), which takes
 * the old one off the parent. x and y hold the slot position without the art's padding, which is
 * added when the view is placed.
 */
#include "engine/wistrel-slot/lib/symbol.hpp"

namespace app::engine::wistrel_slot::lib {

Symbol::Symbol(const Config& config, Skin& skin, platform::Group& parent, int id_,
               std::string name_, float x_, float y_, int reel_id_, int reel_index_)
    : id(id_),
      name(std::move(name_)),
      x(x_),
      y(y_),
      reel_id(reel_id_),
      reel_index(reel_index_),
      art_(config.art(id_)),
      skin_(skin),
      parent_(parent) {
  if (art_) {
    paddingX = art_->paddingX;
    paddingY = art_->paddingY;
    if (!art_->filename.empty()) filename = art_->filename.front();
  }
  view = skin_.symbol_image(id, filename, x + paddingX, y + paddingY);
  parent_.insert(view);
}

Symbol::~Symbol() {
  if (view) view->remove_self();
}

void Symbol::replace(platform::ObjectPtr next, float vx, float vy) {
  if (view) view->remove_self();
  view = std::move(next);
  view->x = vx;
  view->y = vy;
  parent_.insert(view);
}

void Symbol::position(float x_, float y_) {
  x = x_;
  y = y_;
  view->x = x + paddingX;
  view->y = y + paddingY;
}

platform::ObjectPtr Symbol::set_static() {
  blur = false;
  animate = false;
  replace(skin_.symbol_image(id, filename, x, y), x + paddingX, y + paddingY);
  return view;
}

platform::ObjectPtr Symbol::set_blur() {
  // The reel calls this on every frame at forward speed, so an already blurred symbol must not
  // build its picture again.
  if (blur) return nullptr;
  blur = true;
  animate = false;
  replace(skin_.symbol_image_blur(id, filename, x, y), x + paddingX, y + paddingY);
  return view;
}

platform::ObjectPtr Symbol::animate_start() {
  if (animate) return nullptr;
  blur = false;
  animate = true;
  const int p = reel_index_position;
  platform::SpritePtr sprite;
  float sy = y + paddingY;
  // Only a symbol resting in a visible slot with a file for its stage grows. At p = 3 it plays
  // stage 2 from filename[1], raised by 48 and moved by three times paddingY; otherwise the single
  // sprite is used.
  if (art_ && art_->grow && p >= 2 && p - 2 < static_cast<int>(art_->filename.size())) {
    // Stage p - 1 grows over the rows above the symbol's own.
    const int stage = p - 1;
    sprite =
        skin_.symbol_sprite(id, art_->filename[static_cast<std::size_t>(stage - 1)], x, y, stage);
    sy = y - static_cast<float>(p - 2) * 48 + paddingY * static_cast<float>(p);
  } else {
    sprite = skin_.symbol_sprite(id, filename, x, y, 1);
  }
  replace(sprite, x + paddingX, sy);
  sprite->play();
  return view;
}

}  // namespace app::engine::wistrel_slot::lib
