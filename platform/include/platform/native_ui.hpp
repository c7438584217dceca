#pragma once
// What a phone draws natively, drawn here by us inside the window: one-line text fields with
// the keyboard focus, and system alerts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace platform {

// [SECTION] TextField ---------------------------------------------------------

// The keyboard a field asks for; it limits what can be typed (digits for Number, digits and
// one point for Decimal, digits and "+*#() -" for Phone).
enum class InputType { Default, Number, Decimal, Phone, Url, Email };
// The label of the keyboard's return key.
enum class ReturnKey { Default, Done, Go, Next, Search, Send };

enum class TextInputPhase { Began, Editing, Ended, Submitted };

class TextField;

struct TextInputEvent {
  TextInputPhase phase = TextInputPhase::Began;
  std::string text;            // the field's text after the change
  std::string old_text;        // Editing: the text before
  std::string new_characters;  // Editing: what was typed
  int start_position = 0;      // Editing: code point where the change happened
  int num_deleted = 0;         // Editing: code points removed
  TextField* target = nullptr;
};

// A one-line text field: its text on an optional background, the placeholder in grey while
// the text is empty, and a caret while it has the keyboard focus. Touching it gives it the
// focus. Typing edits at the end of the text.
class TextField : public Container {
 public:
  TextField(float w, float h);

  std::string id;
  InputType input_type = InputType::Default;
  ReturnKey return_key = ReturnKey::Default;
  // Every phase: began (focus came), editing (typed), submitted (return key), ended (focus
  // went).
  std::function<void(const TextInputEvent&)> on_input;

  const std::string& text() const { return text_; }
  // Replaces the text without an event.
  void set_text(const std::string& t);
  const std::string& placeholder() const { return placeholder_; }
  void set_placeholder(const std::string& p);
  // Font name of the settings table and size; size 0 fits the height.
  void set_font(const std::string& font, float size = 0);
  void set_text_color(Color c);
  Color text_color() const { return color_; }
  void set_align(TextAlign a);
  void set_has_background(bool on);
  bool has_background() const { return background_ != nullptr && background_->visible; }
  bool focused() const;

  // Keyboard input for the focused field (the shell routes typed text and editing keys).
  void type_text(const std::string& utf8);
  void delete_back();
  void submit();

  bool hit_testable_self() const override { return true; }
  bool hit_local(Point p) const override { return local_box().contains(p); }
  const char* kind() const override { return "text_field"; }
  std::string describe() const override;

 protected:
  void on_removed() override;

 private:
  friend void set_keyboard_focus(TextField* field);
  bool handle(const TouchEvent& ev);
  void emit(const TextInputEvent& ev);
  void refresh();
  std::string text_, placeholder_;
  std::string font_;
  float size_ = 0;
  Color color_{0, 0, 0, 1};
  TextAlign align_ = TextAlign::Left;
  ObjectPtr background_;
  TextPtr label_, hint_;
  ObjectPtr caret_;
  bool touching_ = false;
};

using TextFieldPtr = std::shared_ptr<TextField>;

namespace native {
// Makes a text field centred at x, y, inserted on top of `parent` when given.
TextFieldPtr new_text_field(Group* parent, float x, float y, float w, float h);
}  // namespace native

// Gives a field the keyboard focus (the old one gets Ended, the new one Began); nullptr
// clears it, dismissing the keyboard.
void set_keyboard_focus(TextField* field);
TextField* keyboard_focus();

// [SECTION] Alert -------------------------------------------------------------

using AlertId = std::uint64_t;

enum class AlertAction { Clicked, Cancelled };

struct AlertEvent {
  AlertAction action = AlertAction::Clicked;
  int index = 0;  // the pressed button, 1 for the first; 0 when cancelled
  AlertId id = 0;
};

namespace native {

// Shows a modal alert above everything with a title, a message and up to two buttons (more
// are dropped). Pressing a button closes the alert and then calls `done` with its index.
AlertId show_alert(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons,
                   std::function<void(const AlertEvent&)> done);
// Closes an alert; its callback gets Cancelled. Unknown or closed ids do nothing.
void cancel_alert(AlertId id);
// Number of open alerts.
std::size_t open_alerts();

// Keyboard input from the shell while a field has the focus: typed text, and editing keys by
// key name ("deleteBack", "enter", "back" hides the keyboard). Each returns false when no
// field has the focus, so the key goes to the key listeners instead.
bool keyboard_text(const std::string& utf8);
bool keyboard_key(const std::string& key_name);

}  // namespace native

}  // namespace platform
