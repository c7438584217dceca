/*
 * Implements the scene tree: transforms, parent links, drawing, listener dispatch and the stage
 * with its layers. Groups own their children through shared pointers, while a child holds a plain
 * pointer back, so insert, detach and the Group destructor must keep both sides in step. Points
 * reach content space through the product of the transforms up the parent chain and return through
 * its inverse. Removal sets removed_, cancels transitions, drops listeners and spreads to
 * children; drawing then skips the object.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/display.hpp"
#include "platform/transition.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {
ListenerId next_listener_id() {
  // One counter serves touch and tap listeners alike, which lets remove_listener work from the id
  // alone.
  return Platform::current().parts().next_listener_id++;
}

Bounds empty_bounds() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Inverted infinities make the first point grown into the box set all four edges.
  return {inf, inf, -inf, -inf};
}

bool is_empty(const Bounds& b) {
  // The comparison is strict, so a box of zero size, such as a single point, is not empty.
  return b.x_min > b.x_max || b.y_min > b.y_max;
}

void grow(Bounds& b, Point p) {
  b.x_min = std::min(b.x_min, p.x);
  b.y_min = std::min(b.y_min, p.y);
  b.x_max = std::max(b.x_max, p.x);
  b.y_max = std::max(b.y_max, p.y);
}

void grow(Bounds& b, const Bounds& o) {
  // An empty box has infinite corners, and growing by them would make the result infinite.
  if (is_empty(o)) return;
  grow(b, Point{o.x_min, o.y_min});
  grow(b, Point{o.x_max, o.y_max});
}

// Whether a listener list still holds the listener with this id.
template <class List>
bool has_listener(const List& v, ListenerId id) {
  return std::any_of(v.begin(), v.end(), [id](const auto& l) { return l.id == id; });
}

Bounds transformed(const Transform& tf, const Bounds& box) {
  // Rotation can make any corner the outermost. A box from -1 to 1 turned 45 degrees spans about
  // -1.41 to 1.41, but two opposite corners alone would give it zero width.
  Bounds out = empty_bounds();
  grow(out, tf.apply({box.x_min, box.y_min}));
  grow(out, tf.apply({box.x_max, box.y_min}));
  grow(out, tf.apply({box.x_min, box.y_max}));
  grow(out, tf.apply({box.x_max, box.y_max}));
  return out;
}
}  // namespace

// ---- Transform -------------------------------------------------------------

Transform Transform::operator*(const Transform& o) const {
  // The product applies o first and this second, so a parent goes on the left. With a scale of 2
  // and tx 10 here and tx 5 in o, the result has tx 2 * 5 + 10 = 20.
  Transform r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

std::optional<Transform> Transform::inverse() const {
  float det = a * d - b * c;
  // A zero scale flattens the plane and has no inverse. Scales of 0.001 on both axes give 0.000001
  // and still pass.
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  Transform r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // Uses the inverted terms just computed, so these two lines must come after them.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// ---- DisplayObject -----------------------------------------------------------

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

float DisplayObject::content_width() const {
  // Counts only the object's own scale, not that of its parents or the rotation. A mirrored object
  // stays positive: width 100 at scale -0.5 gives 50.
  return width() * std::fabs(x_scale);
}
float DisplayObject::content_height() const {
  return height() * std::fabs(y_scale);
}

void DisplayObject::remove_self() {
  if (removed_) return;
  // Keep the object alive while it leaves its parent, which may hold the last reference.
  auto keep = weak_from_this().lock();
  // Detaching comes first, so on_removed runs with no parent set.
  if (parent_) parent_->detach(this);
  mark_removed();
}

void DisplayObject::mark_removed() {
  if (removed_) return;
  // Set before the calls below, so a removal triggered from inside them returns at once.
  removed_ = true;
  transition::cancel(this);
  clear_listeners();
  on_removed();
}

void DisplayObject::on_removed() {}

void DisplayObject::to_front() {
  if (parent_) parent_->move_to_front(this);
}

void DisplayObject::to_back() {
  if (parent_) parent_->move_to_back(this);
}

Bounds DisplayObject::local_box() const {
  float w = width(), h = height();
  // The anchor point lies at the local origin: width 100 with anchor 0.25 spans -25 to 75.
  return {-anchor_x * w, -anchor_y * h, (1 - anchor_x) * w, (1 - anchor_y) * h};
}

Transform DisplayObject::local_transform() const {
  float rad = rotation * static_cast<float>(M_PI) / 180.f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Transform t;
  // Scale acts first, then rotation in degrees, then the shift. With rotation 90 and x_scale 2,
  // the point (1, 0) lands at (0, 2) before x and y are added.
  t.a = cs * x_scale;
  t.b = sn * x_scale;
  t.c = -sn * y_scale;
  t.d = cs * y_scale;
  t.tx = x;
  t.ty = y;
  return t;
}

Transform DisplayObject::content_transform() const {
  Transform t = local_transform();
  // Each ancestor is multiplied on the left, so its transform acts after those below it.
  for (const Group* p = parent_; p; p = p->parent()) t = p->local_transform() * t;
  return t;
}

Point DisplayObject::local_to_content(Point p) const {
  return content_transform().apply(p);
}

std::optional<Point> DisplayObject::content_to_local(Point p) const {
  auto inv = content_transform().inverse();
  if (!inv) return std::nullopt;
  return inv->apply(p);
}

Bounds DisplayObject::content_bounds() const {
  return transformed(content_transform(), local_box());
}

bool DisplayObject::effectively_visible() const {
  for (const DisplayObject* o = this; o; o = o->parent_) {
    // One hidden or removed ancestor is enough; alpha plays no part here.
    if (o->removed_ || !o->visible) return false;
  }
  return true;
}

float DisplayObject::effective_alpha() const {
  float a = 1;
  // Alphas multiply: 0.5 inside a parent of 0.5 gives 0.25.
  for (const DisplayObject* o = this; o; o = o->parent_) a *= o->alpha;
  return a;
}

ListenerId DisplayObject::add_touch_listener(TouchHandler fn) {
  ListenerId id = next_listener_id();
  touch_listeners_.push_back({id, std::move(fn), {}});
  return id;
}

ListenerId DisplayObject::add_tap_listener(TapHandler fn) {
  ListenerId id = next_listener_id();
  tap_listeners_.push_back({id, {}, std::move(fn)});
  return id;
}

void DisplayObject::remove_listener(ListenerId id) {
  auto drop = [id](std::vector<Listener>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [id](const Listener& l) { return l.id == id; }),
            v.end());
  };
  // An id sits in one list at most, so searching both is harmless and an unknown id does nothing.
  drop(touch_listeners_);
  drop(tap_listeners_);
}

void DisplayObject::clear_listeners() {
  touch_listeners_.clear();
  tap_listeners_.clear();
}

bool DisplayObject::dispatch_touch(const TouchEvent& ev) {
  // A listener may remove listeners or the object itself; walk a copy.
  auto keep = weak_from_this().lock();
  auto listeners = touch_listeners_;
  TouchEvent e = ev;
  // The target is set on a local copy, leaving the caller's event as it was.
  e.target = this;
  for (auto& l : listeners) {
    if (!has_listener(touch_listeners_, l.id)) continue;  // removed by an earlier one
    if (l.touch && l.touch(e)) return true;
    // Removal counts as handled, so the caller does not take the event for unused.
    if (removed_) return true;
  }
  return false;
}

// Follows the same rules as dispatch_touch: the first listener to return true ends the walk.
bool DisplayObject::dispatch_tap(const TapEvent& ev) {
  auto keep = weak_from_this().lock();
  auto listeners = tap_listeners_;
  TapEvent e = ev;
  e.target = this;
  for (auto& l : listeners) {
    if (!has_listener(tap_listeners_, l.id)) continue;  // removed by an earlier one
    if (l.tap && l.tap(e)) return true;
    if (removed_) return true;
  }
  return false;
}

bool DisplayObject::hit_local(Point p) const {
  return local_box().contains(p);
}

void DisplayObject::draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const {
  if (!visible || removed_) return;
  float a = parent_alpha * alpha;
  if (a <= 0) return;
  // Subclasses that override draw_self receive the combined transform and alpha, with hidden and
  // fully transparent objects already ruled out.
  draw_self(ctx, parent_tf * local_transform(), a);
}

void DisplayObject::draw_self(DrawContext&, const Transform&, float) const {}

std::string DisplayObject::describe() const {
  char buf[160];
  // Only the numbers go through the fixed buffer; name and source are appended to the string and
  // may be of any length.
  std::snprintf(buf, sizeof buf, " at (%.1f, %.1f) size %.1f x %.1f", x, y, width(), height());
  std::string out = kind();
  if (!name.empty()) out += " '" + name + "'";
  if (!source.empty()) out += " [" + source + "]";
  out += buf;
  if (!visible) out += " hidden";
  if (alpha != 1) out += " alpha=" + std::to_string(alpha);
  return out;
}

// ---- Group -------------------------------------------------------------------

Group::~Group() {
  // A child held elsewhere can outlive the group and would otherwise keep a dangling parent
  // pointer.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(ObjectPtr child) {
  // Indexes start at 1, so one past the count appends.
  insert(num_children() + 1, std::move(child));
}

void Group::insert(int index, ObjectPtr child) {
  if (!child || child.get() == this) return;
  for (const Group* p = this; p; p = p->parent()) {
    if (p == child.get()) return;  // would make a cycle
  }
  // Leaving the old parent comes before the position is worked out, which also makes this a move
  // within one group: inserting A at 3 into A, B, C gives B, C, A.
  if (child->parent_) child->parent_->detach(child.get());
  // Out-of-range indexes are clamped: 0 or below goes first, 99 goes last.
  int pos = std::clamp(index - 1, 0, num_children());
  child->parent_ = this;
  DisplayObject* added = child.get();
  children_.insert(children_.begin() + pos, std::move(child));
  // What joins a removed group (a late callback of a closed screen) is removed with it.
  if (removed()) added->mark_removed();
}

void Group::detach(DisplayObject* child) {
  int i = index_of(child);
  if (i < 0) return;
  // Holds the child across the erase, which may drop the last other reference, so that parent_ can
  // still be cleared.
  ObjectPtr keep = children_[static_cast<std::size_t>(i)];
  children_.erase(children_.begin() + i);
  keep->parent_ = nullptr;
}

int Group::index_of(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

void Group::move_to_front(DisplayObject* child) {
  int i = index_of(child);
  if (i < 0) return;
  ObjectPtr keep = children_[static_cast<std::size_t>(i)];
  children_.erase(children_.begin() + i);
  // Children draw in list order, so the last one appears on top.
  children_.push_back(std::move(keep));
}

void Group::move_to_back(DisplayObject* child) {
  int i = index_of(child);
  if (i < 0) return;
  ObjectPtr keep = children_[static_cast<std::size_t>(i)];
  children_.erase(children_.begin() + i);
  // The first in the list is drawn first, beneath its siblings.
  children_.insert(children_.begin(), std::move(keep));
}

namespace {
// Bounds of a group's children in the group's local coordinates.
Bounds children_local_bounds(const Group& g) {
  Bounds b = empty_bounds();
  for (auto& c : g.children()) {
    if (!c->visible) continue;
    if (c->sized_by_children()) {
      // A nested child-sized group is measured by where its children really are. If they span 100
      // to 150, that offset survives, whereas local_box would place a width of 50 around the
      // anchor.
      Bounds inner = children_local_bounds(static_cast<const Group&>(*c));
      // Transforming infinite edges could yield NaN, so an empty group is left out.
      if (!is_empty(inner)) grow(b, transformed(c->local_transform(), inner));
    } else {
      grow(b, transformed(c->local_transform(), c->local_box()));
    }
  }
  return b;
}
}  // namespace

float Group::width() const {
  // Measured afresh on each call by walking the visible subtree; nothing is cached.
  Bounds b = children_local_bounds(*this);
  return is_empty(b) ? 0 : b.width();
}

float Group::height() const {
  Bounds b = children_local_bounds(*this);
  return is_empty(b) ? 0 : b.height();
}

Bounds Group::content_bounds() const {
  Bounds b = empty_bounds();
  for (auto& c : children_) {
    if (c->visible) grow(b, c->content_bounds());
  }
  if (is_empty(b)) {
    // With nothing visible, the result shrinks to the group's own origin instead of infinite
    // bounds.
    Point p = local_to_content({0, 0});
    return {p.x, p.y, p.x, p.y};
  }
  return b;
}

void Group::draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const {
  if (!visible || removed()) return;
  float a = parent_alpha * alpha;
  if (a <= 0) return;
  Transform tf = parent_tf * local_transform();
  if (!mask_path_.empty()) return draw_masked(ctx, tf, a);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->draw(ctx, tf, a);
}

void Group::on_removed() {
  // Children stay in the group (a holder may still walk it) but are removed with it.
  auto kids = children_;
  // Walks a copy, since an on_removed override may change children_.
  for (auto& c : kids) c->mark_removed();
}

// ---- Stage --------------------------------------------------------------------

Stage::Stage()
    : root_(std::make_shared<Group>()),
      scene_layer_(std::make_shared<Group>()),
      overlay_layer_(std::make_shared<Group>()),
      top_layer_(std::make_shared<Group>()) {
  root_->name = "stage";
  scene_layer_->name = "scene_layer";
  overlay_layer_->name = "overlay_layer";
  top_layer_->name = "top_layer";
  // Layers have their origin at the content area's top-left, so they are not anchored.
  root_->insert(scene_layer_);
  // Insertion order is drawing order: the overlay covers the scene, and the top layer covers both.
  root_->insert(overlay_layer_);
  root_->insert(top_layer_);
  metrics_ = compute_letterbox(960, 640);
}

void Stage::set_window_size(int w, int h) {
  // The current content size is passed back in, so a resize changes only how it fits the window.
  metrics_ = compute_letterbox(w, h, metrics_.content_width, metrics_.content_height);
}

void Stage::clear() {
  for (auto& layer : {scene_layer_, overlay_layer_, top_layer_}) {
    // remove_self takes each child out of the layer, so the loop needs its own copy. The layers
    // themselves stay.
    auto kids = layer->children();
    for (auto& c : kids) c->remove_self();
  }
}

Stage& stage() {
  return Platform::current().stage();
}

// ---- constructors and walking ---------------------------------------------------

namespace display {

GroupPtr new_group(Group* parent) {
  auto g = std::make_shared<Group>();
  if (parent) parent->insert(g);
  return g;
}

void walk(const DisplayObject& root,
          const std::function<void(const DisplayObject&, int depth)>& fn) {
  std::function<void(const DisplayObject&, int)> rec = [&](const DisplayObject& o, int depth) {
    // A parent is visited before its children, with depth 0 at the root.
    fn(o, depth);
    if (auto* g = dynamic_cast<const Group*>(&o)) {
      for (auto& c : g->children()) rec(*c, depth + 1);
    }
  };
  rec(root, 0);
}

std::string dump(const DisplayObject& root) {
  std::string out;
  walk(root, [&](const DisplayObject& o, int depth) {
    // Two spaces per level, so depth 3 is indented by 6.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.describe();
    out += '\n';
  });
  return out;
}

}  // namespace display
}  // namespace platform
