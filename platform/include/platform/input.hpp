#pragma once
// Touches, taps, keys and application events.
//
// Pointer input arrives here in content coordinates (the shell converts window pixels) and is
// dispatched through the display tree: the top layer first, children top to bottom, each
// child's descendants before the group itself. An object is skipped while it or an ancestor
// is removed, invisible or fully transparent, unless it has `hit_test_when_hidden`; a
// container's children are hit only inside its box. A touch listener returning true stops
// the event. An object that has the touch focus for a touch id gets the rest of that touch
// (moved, ended, cancelled) wherever the finger goes, and no one else does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace platform {

// A touch that ends within this distance of where it began and within this time is a tap.
inline constexpr float kTapMaxDistance = 10;
inline constexpr double kTapMaxMs = 500;
// Taps this close in time and place count up `num_taps`.
inline constexpr double kMultiTapMs = 300;

enum class KeyPhase { Down, Up };

struct KeyEvent {
  // "back" (the device's back key: Escape), "enter", "space", "tab", "deleteBack",
  // "deleteForward", "up", "down", "left", "right", "a".."z", "0".."9", "f1".., or the
  // lower-case key name for anything else.
  std::string name;
  KeyPhase phase = KeyPhase::Down;
};

// Key handlers return true when they handled the key.
using KeyHandler = std::function<bool(const KeyEvent&)>;

enum class AppEventKind { Start, Suspend, Resume };

struct AppEvent {
  AppEventKind kind = AppEventKind::Start;
};

using AppHandler = std::function<void(const AppEvent&)>;

// The input state of the process, reached through `input()`.
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // A fresh id for a new touch (one per mouse press or finger).
  int new_touch_id();

  // Feeds one phase of a touch at a content point; unknown ids other than a new Began are
  // ignored. A Began with an id that is still down cancels the old touch first.
  void touch(TouchPhase phase, Point content, int id);
  // Cancels every touch that is down (the window lost the pointer).
  void cancel_all_touches();
  // Whether a touch with this id is down.
  bool touch_active(int id) const;
  // Where a touch that is down was last, or nothing.
  std::optional<Point> touch_point(int id) const;

  // Gives `obj` the rest of touch `id`; nullptr clears it. Focus ends with the touch. A touch
  // whose focus object was removed delivers nothing more.
  void set_focus(DisplayObject* obj, int id);
  // Clears the focus of every touch.
  void clear_focus();
  // The object holding touch `id`, or nullptr.
  DisplayObject* focus(int id) const;

  // Hands a touch that is down to `obj`: whoever held it (its focus object, else the object
  // whose listener last handled it) gets a Cancelled event, `obj` gets the focus, and the
  // touch no longer makes a tap or can be taken by an interceptor.
  void take_touch(DisplayObject& obj, int id);

  // An interceptor sees each move of a touch held by one of `obj`'s descendants before the
  // holder does, and takes the touch by returning true (the holder then gets Cancelled and
  // the move goes to `obj`). Scroll views use it to take drags from buttons inside them.
  void add_touch_interceptor(DisplayObject& obj, TouchHandler fn);
  void remove_touch_interceptor(const DisplayObject& obj);

  // The objects a touch at a content point would reach, top-most first.
  std::vector<ObjectPtr> hit_list(Point content) const;
  // Whether a touch at a content point is offered to `target` (or an object inside it) before
  // any other object that listens for touches or taps, which may keep it.
  bool reaches(const DisplayObject& target, Point content) const;

  // Key listeners, in the order added; the first returning true ends the dispatch.
  ListenerId add_key_listener(KeyHandler fn, Lifetime* owner = nullptr);
  void remove_key_listener(ListenerId id);
  // Dispatches a key; true when a listener handled it.
  bool key(const KeyEvent& ev);

  // Application event listeners, all called in the order added.
  ListenerId add_app_listener(AppHandler fn, Lifetime* owner = nullptr);
  // Calls `fn` once, at the next Resume, then forgets it.
  ListenerId on_next_resume(std::function<void()> fn, Lifetime* owner = nullptr);
  void remove_app_listener(ListenerId id);
  // Removes a key or application listener by its id (ids are never shared between them).
  void remove_listener(ListenerId id);
  // Dispatches an application event. Suspend pauses timers, transitions and sounds and Resume
  // continues them; Suspend while suspended and Resume while running do nothing, so a window
  // that is minimised twice suspends once.
  void app_event(AppEventKind kind);
  bool suspended() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

Input& input();

}  // namespace platform
