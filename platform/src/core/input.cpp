/*
 * Routes touches, taps, keys and application events to display objects and listeners. A touch has
 * a record from Began until Ended or Cancelled; its events go to the object holding its focus, or
 * else to a fresh hit test from the top-most object down. Moves may be claimed by intercepting
 * ancestors, and a short, still touch ends in a tap. Handlers can change all of this state while
 * they run, so records are looked up again after each dispatch, and listener lists are copied
 * before they are walked.
 */
#include "platform/input.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/transition.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {

float distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool hidden(const DisplayObject& o) {
  return !o.visible || o.alpha <= 0;
}

// Appends the hit objects of `o`'s subtree, top-most first, each group after its children.
bool collect_hits(const ObjectPtr& o, Point p, std::vector<ObjectPtr>& out) {
  // A removed or hidden object ends the search for its whole subtree, so its children cannot be
  // hit either.
  if (o->removed()) return false;
  if (hidden(*o) && !o->hit_test_when_hidden) return false;
  bool any_child = false;
  bool inside = true;
  if (auto* g = dynamic_cast<Group*>(o.get())) {
    // A Container limits its children to its own box: a point outside hits neither it nor them.
    // Other groups have no such limit, so a child lying outside its group can still be hit.
    if (dynamic_cast<Container*>(g)) {
      auto local = g->content_to_local(p);
      inside = local && g->local_box().contains(*local);
    }
    if (inside) {
      const auto& kids = g->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // The walk goes on after a hit, since the objects behind must be in the list too in case
        // the front one declines the event.
        if (collect_hits(*it, p, out)) any_child = true;
      }
    }
  }
  bool self = false;
  if (inside && o->hit_testable_self()) {
    auto local = o->content_to_local(p);
    self = local && o->hit_local(*local);
  }
  // A group counts as hit when any child is, even if it cannot be hit itself; this is how a
  // listener on a group hears touches on its contents.
  if (!any_child && !self) return false;
  out.push_back(o);
  return true;
}

struct TouchRecord {
  Point start, last;
  double start_time = 0;
  // Kept apart from the weak pointer to tell "no focus" from "the focused object is gone". The
  // first falls back to hit testing; the second silences the rest of the touch.
  bool has_focus = false;
  std::weak_ptr<DisplayObject> focus;
  std::weak_ptr<DisplayObject> handler;  // whose listener last returned true
  bool taken = false;                    // handed over with take_touch
  // Goes to false when the touch strays too far or is taken over, and never back, so returning to
  // the start point does not make it a tap again.
  bool tap_possible = true;
};

// Keyed by address, so the object's own weak handle tells a live entry from one left by an
// object that is gone. An object still being made has no handle yet; it is bound when first
// met as an ancestor.
struct Interceptor {
  std::weak_ptr<DisplayObject> owner;
  bool bound = false;
  TouchHandler fn;
};

struct KeyListener {
  ListenerId id;
  KeyHandler fn;
};

struct AppListener {
  ListenerId id;
  AppHandler fn;
  // Such a listener ignores other events and is removed just before its single call.
  bool once_on_resume = false;
};

}  // namespace

struct Input::Impl {
  int next_touch_id = 1;
  // Key and application listeners draw from one counter, so an id belongs to at most one of the
  // two lists and remove_listener can try both.
  ListenerId next_listener_id = 1;
  std::map<int, TouchRecord> touches;
  std::unordered_map<const DisplayObject*, Interceptor> interceptors;
  std::vector<KeyListener> key_listeners;
  std::vector<AppListener> app_listeners;
  // The owners' clean-ups of key and application listeners, given back on removal.
  std::map<ListenerId, Lifetime::Link> links;
  bool suspended = false;
  // Far in the past, so the first tap starts a new count.
  double last_tap_time = -1e9;
  Point last_tap_point;
  int last_tap_count = 0;

  // The pointer holds until this touch is erased. Any handler may cause that, so code that has
  // called one must call find again before using the record.
  TouchRecord* find(int id) {
    auto it = touches.find(id);
    return it == touches.end() ? nullptr : &it->second;
  }

  TouchEvent make_event(TouchPhase phase, const TouchRecord& rec, Point p, int id) const {
    TouchEvent ev;
    ev.phase = phase;
    ev.x = p.x;
    ev.y = p.y;
    ev.x_start = rec.start.x;
    ev.y_start = rec.start.y;
    ev.id = id;
    ev.time = runtime().now();
    return ev;
  }
};

Input::Input() : impl_(std::make_unique<Impl>()) {}

Input::~Input() = default;

Input& input() {
  return Platform::current().input();
}

int Input::new_touch_id() {
  return impl_->next_touch_id++;
}

bool Input::touch_active(int id) const {
  return impl_->touches.count(id) != 0;
}

std::optional<Point> Input::touch_point(int id) const {
  auto it = impl_->touches.find(id);
  if (it == impl_->touches.end()) return std::nullopt;
  return it->second.last;
}

std::vector<ObjectPtr> Input::hit_list(Point content) const {
  std::vector<ObjectPtr> out;
  const auto& layers = stage().root().children();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) collect_hits(*it, content, out);
  return out;
}

namespace {
// Offers an event to the hit objects top-most first; returns the one that handled it.
ObjectPtr dispatch_to_hits(const Input& in, const TouchEvent& ev) {
  // The list shares ownership of the hit objects, so one that a handler removes stays alive for
  // the loop; the removed() test then skips it.
  for (auto& o : in.hit_list({ev.x, ev.y})) {
    if (o->removed() || !o->has_touch_listeners()) continue;
    if (o->dispatch_touch(ev)) return o;
  }
  return nullptr;
}

bool inside(const DisplayObject& o, const DisplayObject& ancestor) {
  // Starts at the parent, so an object is not inside itself.
  for (const DisplayObject* a = o.parent(); a; a = a->parent())
    if (a == &ancestor) return true;
  return false;
}
}  // namespace

bool Input::reaches(const DisplayObject& target, Point content) const {
  for (auto& o : hit_list(content)) {
    if (o.get() == &target) return true;
    // A touch or tap is offered to every listener on the way down, and any of them may keep it.
    const bool listens = o->has_touch_listeners() || o->has_tap_listeners();
    // A listener in front of the target blocks it, unless that listener is one of the target's own
    // descendants.
    if (listens && !o->removed() && !inside(*o, target)) return false;
  }
  return false;
}

void Input::touch(TouchPhase phase, Point p, int id) {
  Impl& m = *impl_;
  if (phase == TouchPhase::Began) {
    // A second Began with an id still in use first cancels the old touch, so its handler is not
    // left waiting for an end.
    if (m.find(id)) touch(TouchPhase::Cancelled, m.find(id)->last, id);
    TouchRecord rec;
    rec.start = rec.last = p;
    rec.start_time = runtime().now();
    // Stored before the dispatch so that a handler can already set the focus or take the touch
    // during Began.
    m.touches[id] = rec;
    TouchEvent ev = m.make_event(phase, rec, p, id);
    ObjectPtr handler = dispatch_to_hits(*this, ev);
    // Looked up again because the handler may have ended the touch.
    if (TouchRecord* r = m.find(id); r && handler) r->handler = handler;
    return;
  }

  TouchRecord* rec = m.find(id);
  // Events for a touch that never began or is already over are dropped.
  if (!rec) return;
  rec->last = p;
  if (distance(p, rec->start) > kTapMaxDistance) rec->tap_possible = false;
  TouchEvent ev = m.make_event(phase, *rec, p, id);
  bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

  ObjectPtr holder;
  if (rec->has_focus) {
    holder = rec->focus.lock();
    if (!holder || holder->removed()) {
      // The holder is gone: the rest of the touch reaches no one.
      if (ending) m.touches.erase(id);
      return;
    }
  }
  // A touch changes hands through take_touch once at most by this route: after that, taken keeps
  // the interceptors from being asked again.
  if (phase == TouchPhase::Moved && !rec->taken) {
    // Intercepting ancestors of whoever holds the touch, innermost first, may take it.
    ObjectPtr base = holder ? holder : rec->handler.lock();
    ObjectPtr keep;  // the ancestor being asked, alive until the walk has stepped past it
    for (Group* a = base && !base->removed() ? base->parent() : nullptr; a; a = a->parent()) {
      auto it = m.interceptors.find(a);
      if (it == m.interceptors.end()) continue;
      if (!it->second.bound) {
        it->second.owner = a->weak_from_this();
        it->second.bound = !it->second.owner.expired();
      }
      keep = it->second.owner.lock();
      if (keep.get() != a) {  // left by an object that is gone
        keep.reset();
        m.interceptors.erase(it);
        continue;
      }
      // Copied because the handler may remove or replace its own interceptor, which would destroy
      // the function while it runs.
      auto fn = it->second.fn;
      TouchEvent iev = ev;
      iev.target = a;
      if (!fn(iev)) continue;
      // The interceptor may have set the focus to itself already; otherwise the touch is handed
      // over here, which sends Cancelled to the previous holder.
      if (m.find(id) && focus(id) != a) take_touch(*a, id);
      if (!m.find(id)) return;
      // The new holder then receives this same move below, so it misses none of the motion.
      holder = keep;
      break;
    }
  }

  // With a focus only the holder gets the event. Without one, Cancelled goes to the last handler
  // alone, as it ends what that object began, while other phases are hit-tested at the new point
  // and may find a new handler.
  if (holder) {
    holder->dispatch_touch(ev);
  } else if (phase == TouchPhase::Cancelled) {
    if (ObjectPtr h = rec->handler.lock(); h && !h->removed()) h->dispatch_touch(ev);
  } else {
    ObjectPtr handler = dispatch_to_hits(*this, ev);
    if (TouchRecord* r = m.find(id); r && handler) r->handler = handler;
  }

  if (!ending) return;
  rec = m.find(id);
  if (!rec) return;
  bool tap = phase == TouchPhase::Ended && rec->tap_possible && !rec->taken &&
             runtime().now() - rec->start_time <= kTapMaxMs;
  // Erased before the tap is sent, so tap handlers already see the touch as inactive.
  m.touches.erase(id);
  if (!tap) return;

  double now = runtime().now();
  // Each tap is compared with the one before it, not with the first: three taps, each soon after
  // and close to the last, report 1, 2 and 3, and a late or distant one starts again at 1.
  if (now - m.last_tap_time <= kMultiTapMs && distance(p, m.last_tap_point) <= kTapMaxDistance)
    m.last_tap_count++;
  else
    m.last_tap_count = 1;
  m.last_tap_time = now;
  m.last_tap_point = p;
  TapEvent tev;
  tev.x = p.x;
  tev.y = p.y;
  tev.num_taps = m.last_tap_count;
  for (auto& o : hit_list(p)) {
    if (o->removed() || !o->has_tap_listeners()) continue;
    if (o->dispatch_tap(tev)) break;
  }
}

void Input::cancel_all_touches() {
  std::vector<int> ids;
  // The ids are copied first because cancelling erases entries from the map being walked. Each is
  // then looked up again, as one handler may have ended other touches.
  for (auto& [id, rec] : impl_->touches) ids.push_back(id);
  for (int id : ids) {
    if (TouchRecord* rec = impl_->find(id)) touch(TouchPhase::Cancelled, rec->last, id);
  }
}

void Input::set_focus(DisplayObject* obj, int id) {
  TouchRecord* rec = impl_->find(id);
  if (!rec) return;
  // A null object releases the focus; later events are hit-tested again.
  if (!obj) {
    rec->has_focus = false;
    rec->focus.reset();
    return;
  }
  auto weak = obj->weak_from_this();
  if (weak.expired()) return;  // only objects owned by a shared_ptr can hold a touch
  rec->focus = weak;
  rec->has_focus = true;
}

void Input::clear_focus() {
  for (auto& [id, rec] : impl_->touches) {
    rec.has_focus = false;
    rec.focus.reset();
  }
}

DisplayObject* Input::focus(int id) const {
  auto it = impl_->touches.find(id);
  if (it == impl_->touches.end() || !it->second.has_focus) return nullptr;
  auto obj = it->second.focus.lock();
  // Null also covers a holder that is gone, although has_focus stays set and touch() still
  // delivers nothing.
  return obj && !obj->removed() ? obj.get() : nullptr;
}

void Input::take_touch(DisplayObject& obj, int id) {
  TouchRecord* rec = impl_->find(id);
  if (!rec) return;
  // Whoever was getting the touch: the focus holder if there is one, otherwise the last object
  // that handled it.
  ObjectPtr prev = rec->has_focus ? rec->focus.lock() : rec->handler.lock();
  rec->taken = true;
  rec->tap_possible = false;
  TouchEvent ev = impl_->make_event(TouchPhase::Cancelled, *rec, rec->last, id);
  // The old holder hears of it first, so that clearing its own focus cannot undo the hand-over.
  if (prev && prev.get() != &obj && !prev->removed()) prev->dispatch_touch(ev);
  // The old holder's Cancelled handler may have ended the touch, and then there is nothing left to
  // hand over.
  rec = impl_->find(id);
  if (!rec) return;
  set_focus(&obj, id);
  // Also made the handler, so that a Cancelled still reaches obj if the focus is cleared later.
  rec->handler = obj.weak_from_this();
}

void Input::add_touch_interceptor(DisplayObject& obj, TouchHandler fn) {
  auto owner = obj.weak_from_this();
  bool bound = !owner.expired();
  // One interceptor per object: a second call replaces the first.
  impl_->interceptors[&obj] = Interceptor{std::move(owner), bound, std::move(fn)};
}

void Input::remove_touch_interceptor(const DisplayObject& obj) {
  impl_->interceptors.erase(&obj);
}

ListenerId Input::add_key_listener(KeyHandler fn, Lifetime* owner) {
  ListenerId id = impl_->next_listener_id++;
  // An owner already dead gets an id that matches no listener, so removing it later does nothing.
  if (owner && !owner->alive()) return id;
  impl_->key_listeners.push_back({id, std::move(fn)});
  // When the owner's lifetime ends, the link removes the listener; removing it earlier by hand
  // drops the link as well.
  if (owner) impl_->links[id] = owner->link([this, id] { remove_key_listener(id); });
  return id;
}

void Input::remove_key_listener(ListenerId id) {
  auto& v = impl_->key_listeners;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const KeyListener& l) { return l.id == id; }),
          v.end());
  impl_->links.erase(id);
}

bool Input::key(const KeyEvent& ev) {
  auto listeners = impl_->key_listeners;  // a listener may add or remove listeners
  for (auto& l : listeners) {
    auto& live = impl_->key_listeners;
    // Checked against the live list, so a listener removed during this event is not called, while
    // one added meanwhile waits for the next event. The oldest goes first, and the first to return
    // true ends the walk.
    bool still =
        std::any_of(live.begin(), live.end(), [&](const KeyListener& k) { return k.id == l.id; });
    if (still && l.fn(ev)) return true;
  }
  return false;
}

ListenerId Input::add_app_listener(AppHandler fn, Lifetime* owner) {
  ListenerId id = impl_->next_listener_id++;
  if (owner && !owner->alive()) return id;
  impl_->app_listeners.push_back({id, std::move(fn), false});
  if (owner) impl_->links[id] = owner->link([this, id] { remove_app_listener(id); });
  return id;
}

ListenerId Input::on_next_resume(std::function<void()> fn, Lifetime* owner) {
  ListenerId id = impl_->next_listener_id++;
  if (owner && !owner->alive()) return id;
  impl_->app_listeners.push_back({id, [fn = std::move(fn)](const AppEvent&) { fn(); }, true});
  if (owner) impl_->links[id] = owner->link([this, id] { remove_app_listener(id); });
  return id;
}

void Input::remove_app_listener(ListenerId id) {
  auto& v = impl_->app_listeners;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const AppListener& l) { return l.id == id; }),
          v.end());
  impl_->links.erase(id);
}

void Input::remove_listener(ListenerId id) {
  remove_key_listener(id);
  remove_app_listener(id);
}

void Input::app_event(AppEventKind kind) {
  if (kind == AppEventKind::Suspend) {
    // A repeated Suspend, or a Resume with no Suspend before it, stops here and reaches no
    // listener.
    if (impl_->suspended) return;
    impl_->suspended = true;
    // Order matters: touch handlers get their Cancelled before the platform is suspended, and
    // listeners hear of Suspend after both.
    cancel_all_touches();
    detail::suspend_platform();
  } else if (kind == AppEventKind::Resume) {
    if (!impl_->suspended) return;
    impl_->suspended = false;
    detail::resume_platform();
  }
  AppEvent ev{kind};
  auto listeners = impl_->app_listeners;
  for (auto& l : listeners) {
    auto& live = impl_->app_listeners;
    auto it =
        std::find_if(live.begin(), live.end(), [&](const AppListener& a) { return a.id == l.id; });
    if (it == live.end()) continue;
    if (l.once_on_resume) {
      if (kind != AppEventKind::Resume) continue;
      // Removed before the call, so an event raised from inside the callback cannot run it a
      // second time.
      live.erase(it);
      impl_->links.erase(l.id);
    }
    runtime().guarded([&] { l.fn(ev); });
  }
}

bool Input::suspended() const {
  return impl_->suspended;
}

}  // namespace platform
