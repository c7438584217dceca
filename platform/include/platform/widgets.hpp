#pragma once
// Widgets built on the display tree: two-state buttons, radio and check-box switches, and
// scroll views.
//
// [SECTION] Button
// [SECTION] Switch
// [SECTION] ScrollView
// [SECTION] constructors

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/transition.hpp"

namespace platform {

// [SECTION] Button ------------------------------------------------------------

struct ButtonOptions {
  std::string id;
  std::string default_file;     // image at rest; empty: a label-only button
  std::string over_file;        // image while pressed; empty: the default image stays
  float width = 0, height = 0;  // 0: the image's own size (or the label's)
  // With left and top the top-left corner goes there; otherwise x, y is the centre.
  std::optional<float> left, top;
  float x = 0, y = 0;
  std::string label;
  std::string font;
  float font_size = 14;
  Color label_color{1, 1, 1, 1};
  std::optional<Color> label_over_color;  // while pressed; unset: label_color
  float label_x_offset = 0, label_y_offset = 0;
};

// A button with a default and a pressed face. A touch that begins on an enabled button
// belongs to it: the pressed face shows while the finger is inside, and the release fires
// only when the touch ends inside. A disabled button lets touches through.
class Button : public Group {
 public:
  explicit Button(const ButtonOptions& opt);

  std::string id;
  // Called with the platform's touch event, whose target is this button.
  std::function<void(const TouchEvent&)> on_press;    // a touch began on it
  std::function<void(const TouchEvent&)> on_release;  // that touch ended on it
  std::function<void(const TouchEvent&)> on_event;    // every phase of that touch

  void set_enabled(bool on);
  bool enabled() const { return enabled_; }
  // Whether the pressed face shows.
  bool pressed() const { return showing_over_; }
  void set_label(const std::string& text);
  std::string label() const;
  // Moves the anchor and keeps x, y: the face is drawn around the new anchor point.
  void set_anchor(float ax, float ay);

  const ImagePtr& default_image() const { return default_image_; }
  const ImagePtr& over_image() const { return over_image_; }
  const TextPtr& label_text() const { return label_; }

  float width() const override { return width_; }
  float height() const override { return height_; }
  void set_width(float w) override;
  void set_height(float h) override;
  bool sized_by_children() const override { return false; }
  bool hit_testable_self() const override { return true; }
  bool hit_local(Point p) const override { return local_box().contains(p); }
  Bounds content_bounds() const override { return DisplayObject::content_bounds(); }
  const char* kind() const override { return "button"; }

 protected:
  void on_removed() override;

 private:
  bool handle(const TouchEvent& ev);
  bool inside(const TouchEvent& ev) const;
  void show_over(bool on);
  void release_focus(int touch_id);
  void layout();
  bool enabled_ = true;
  bool showing_over_ = false;
  bool tracking_ = false;
  int touch_id_ = 0;
  Color label_color_, label_over_color_;
  float label_dx_ = 0, label_dy_ = 0;
  ImagePtr default_image_, over_image_;
  TextPtr label_;
};

using ButtonPtr = std::shared_ptr<Button>;

// [SECTION] Switch ------------------------------------------------------------

enum class SwitchStyle { Radio, Checkbox };

struct SwitchOptions {
  std::string id;
  SwitchStyle style = SwitchStyle::Checkbox;
  bool initial_on = false;
  std::optional<float> left, top;
  float x = 0, y = 0;
  float width = 36, height = 36;
  std::string on_file, off_file;  // images of the two states; empty: drawn shapes
};

// A radio or check-box switch. A touch that begins and ends on it toggles a check box and
// turns a radio switch on, which turns off the other radio switches of the same group.
class Switch : public Group {
 public:
  explicit Switch(const SwitchOptions& opt);

  std::string id;
  // Called with the touch event, whose target is this switch; on_release runs after the
  // state changed.
  std::function<void(const TouchEvent&)> on_press;
  std::function<void(const TouchEvent&)> on_release;
  std::function<void(const TouchEvent&)> on_event;

  SwitchStyle style() const { return style_; }
  bool is_on() const { return on_; }
  // Sets the state without calling the handlers (a radio switch turned on turns its
  // siblings off).
  void set_state(bool on);
  void set_enabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }

  float width() const override { return width_; }
  float height() const override { return height_; }
  bool sized_by_children() const override { return false; }
  bool hit_testable_self() const override { return true; }
  bool hit_local(Point p) const override { return local_box().contains(p); }
  Bounds content_bounds() const override { return DisplayObject::content_bounds(); }
  const char* kind() const override { return "switch"; }

 protected:
  void on_removed() override;

 private:
  bool handle(const TouchEvent& ev);
  void show_state();
  SwitchStyle style_;
  bool on_ = false;
  bool enabled_ = true;
  bool tracking_ = false;
  int touch_id_ = 0;
  ObjectPtr on_face_, off_face_;
};

using SwitchPtr = std::shared_ptr<Switch>;

// [SECTION] ScrollView --------------------------------------------------------

enum class ScrollPhase { Began, Moved, Ended };

struct ScrollEvent {
  ScrollPhase phase = ScrollPhase::Began;
  // Set on a move that pushes past the content's edge (or along an axis that does not
  // scroll); `direction` is where the finger went: "left", "right", "up" or "down".
  bool limit_reached = false;
  std::string direction;
  class ScrollView* target = nullptr;
};

struct ScrollViewOptions {
  std::string id;
  std::optional<float> left, top;
  float x = 0, y = 0;
  float width = 0, height = 0;
  // Size of the scrolled area; the content's own extent when larger (or when 0).
  float scroll_width = 0, scroll_height = 0;
  bool horizontal_scroll_disabled = false;
  bool vertical_scroll_disabled = false;
  bool hide_background = false;
  Color background_color{1, 1, 1, 1};
  // Travel after which a touch becomes a drag (and is taken from a button inside).
  float drag_threshold = 10;
};

// A clipped window onto a content group that follows the finger. The content's origin is the
// view's top-left corner at scroll position 0, 0; scrolling moves it to negative offsets.
class ScrollView : public Container {
 public:
  explicit ScrollView(const ScrollViewOptions& opt);
  ~ScrollView() override;

  std::string id;
  std::function<void(const ScrollEvent&)> on_scroll;

  // Puts an object into the scrolled content.
  void insert(ObjectPtr child);
  // The scrolled group; its x, y is the scroll position.
  Group& content() const { return *content_; }
  const GroupPtr& content_ptr() const { return content_; }
  // The scroll position: 0, 0 at the start, negative further on.
  Point content_position() const { return {content_->x, content_->y}; }
  // Scrolls to a position (clamped to the limits) at once or over `time` ms.
  void scroll_to_position(std::optional<float> x, std::optional<float> y, double time = 0,
                          Easing easing = Easing::OutQuad);
  void set_scroll_size(float w, float h);
  // The lowest scroll positions the content allows.
  Point scroll_limits() const;
  // Takes a touch that is down from whoever holds it; the content follows it from here.
  void take_focus(const TouchEvent& ev);
  bool dragging() const { return dragging_; }
  bool horizontal_scroll_disabled() const { return h_disabled_; }
  bool vertical_scroll_disabled() const { return v_disabled_; }

  bool hit_testable_self() const override { return true; }
  bool hit_local(Point p) const override { return local_box().contains(p); }
  const char* kind() const override { return "scroll_view"; }

 protected:
  void on_removed() override;

 private:
  bool handle(const TouchEvent& ev);
  bool intercept(const TouchEvent& ev);
  void start_drag(const TouchEvent& ev);
  void drag_to(const TouchEvent& ev);
  void emit(ScrollPhase phase, bool limit = false, const char* direction = "");
  void layout();
  GroupPtr frame_;    // at the view's top-left corner
  GroupPtr content_;  // inside frame_, at the scroll position
  ObjectPtr background_;
  float scroll_w_ = 0, scroll_h_ = 0;
  bool h_disabled_ = false, v_disabled_ = false;
  float threshold_ = 10;
  bool tracking_ = false, dragging_ = false;
  int touch_id_ = 0;
  Point drag_start_, offset_start_;
  bool limit_sent_[4] = {false, false, false, false};  // left, right, up, down
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

// [SECTION] constructors ------------------------------------------------------
// Each makes a widget, inserts it on top of `parent` when one is given, and returns it.

namespace widget {
ButtonPtr new_button(Group* parent, const ButtonOptions& opt);
SwitchPtr new_switch(Group* parent, const SwitchOptions& opt);
ScrollViewPtr new_scroll_view(Group* parent, const ScrollViewOptions& opt);
}  // namespace widget

}  // namespace platform
