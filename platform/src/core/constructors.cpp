// The display constructors: make an object and put it on top of its parent.

#include "platform/display.hpp"

namespace platform::display {

namespace {
// Shared last step of the constructors. With a null parent the object stays unattached and the
// returned pointer is its owner; otherwise parent and caller share it. If the parent was already
// removed, insert marks the object removed too, yet it is still returned.
template <class T>
std::shared_ptr<T> placed(Group* parent, std::shared_ptr<T> obj) {
  if (parent) parent->insert(obj);
  return obj;
}
}  // namespace

std::shared_ptr<Container> new_container(Group* parent, float w, float h) {
  return placed(parent, std::make_shared<Container>(w, h));
}

ImagePtr new_image(Group* parent, const std::string& path, float w, float h) {
  return placed(parent, std::make_shared<Image>(path, w, h));
}

ImagePtr new_image(Group* parent, const SheetPtr& sheet, int frame, float w, float h) {
  return placed(parent, std::make_shared<Image>(sheet, frame, w, h));
}

SpritePtr new_sprite(Group* parent, const SheetPtr& sheet, std::vector<SpriteSequence> seqs) {
  return placed(parent, std::make_shared<Sprite>(sheet, std::move(seqs)));
}

// The options arrive by value, so a caller can reuse its own copy after the text has taken this
// one.
TextPtr new_text(Group* parent, TextOptions opt) {
  return placed(parent, std::make_shared<Text>(std::move(opt)));
}

std::shared_ptr<EmbossedText> new_embossed_text(Group* parent, TextOptions opt) {
  return placed(parent, std::make_shared<EmbossedText>(std::move(opt)));
}

std::shared_ptr<Rect> new_rect(Group* parent, float x, float y, float w, float h) {
  auto r = std::make_shared<Rect>(w, h);
  // Position is set before insertion, so the shape never sits in the parent at a default place. x
  // and y are in the parent's coordinates.
  r->x = x;
  r->y = y;
  return placed(parent, std::move(r));
}

std::shared_ptr<RoundedRect> new_rounded_rect(Group* parent, float x, float y, float w, float h,
                                              float radius) {
  auto r = std::make_shared<RoundedRect>(w, h, radius);
  r->x = x;
  r->y = y;
  return placed(parent, std::move(r));
}

std::shared_ptr<Circle> new_circle(Group* parent, float x, float y, float radius) {
  auto c = std::make_shared<Circle>(radius);
  c->x = x;
  c->y = y;
  return placed(parent, std::move(c));
}

std::shared_ptr<Line> new_line(Group* parent, Point from, Point to) {
  // Both ends go to the constructor, so no position is set here.
  return placed(parent, std::make_shared<Line>(from, to));
}

}  // namespace platform::display
