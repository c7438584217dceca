// Text fields, the keyboard focus and the keyboard input the shell routes to it.

#include <cstring>

#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {

constexpr float kPadding = 6;
const Color kHintColor{0.55f, 0.55f, 0.55f, 1};

}  // namespace

// The text field that has the keyboard.
struct detail::Keyboard {
  // Held weakly, so the focus never keeps a field alive, and a destroyed field reads as no focus.
  std::weak_ptr<DisplayObject> focus;
};

detail::Keyboard* detail::make_keyboard() {
  return new Keyboard;
}
void detail::destroy(Keyboard* p) {
  delete p;
}

namespace {

detail::Keyboard& keyboard() {
  return detail::need(Platform::current().parts().keyboard, "keyboard");
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "né" is three bytes and gives
// 2.
int code_points(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The characters of `utf8` that the keyboard of `type` can type.
std::string accepted(InputType type, const std::string& utf8, const std::string& current) {
  std::string out;
  // The text already in the field counts too: typing ".2" after "1.5" adds only "2".
  bool has_point = current.find('.') != std::string::npos;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the character. A byte that cannot lead one counts as
    // length 1, so the loop still moves on.
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 1;
    if (i + len > utf8.size()) break;  // a cut-off character
    std::string ch = utf8.substr(i, len);
    i += len;
    // Control characters, line breaks included, are dropped for every type. This also keeps a zero
    // byte from the strchr below, which would match the string's terminator.
    if (len == 1 && (c < 0x20 || c == 0x7F)) continue;
    bool ok = true;
    switch (type) {
      case InputType::Number:
        ok = len == 1 && c >= '0' && c <= '9';
        break;
      case InputType::Decimal:
        ok = len == 1 && ((c >= '0' && c <= '9') || (c == '.' && !has_point));
        // Remembered for the rest of this input as well: "1.2.3" typed into an empty field gives
        // "1.23".
        if (ok && c == '.') has_point = true;
        break;
      case InputType::Phone:
        ok = len == 1 && ((c >= '0' && c <= '9') || std::strchr("+*#() -", c) != nullptr);
        break;
      default:
        break;
    }
    if (ok) out += ch;
  }
  return out;
}

}  // namespace

TextField::TextField(float w, float h) : Container(w, h) {
  auto bg = display::new_rect(this, 0, 0, w, h);
  bg->fill = Color{1, 1, 1, 1};
  bg->stroke = Color{0.6f, 0.6f, 0.6f, 1};
  bg->stroke_width = 1;
  background_ = bg;
  size_ = h * 0.6f;
  // Size 0 picks the default size. This call also creates label_ and hint_, and runs before there
  // is a caret, hence the caret_ checks in set_font and refresh.
  set_font("", 0);
  auto caret = display::new_rect(this, 0, 0, 2, size_ * 1.1f);
  caret->fill = Color{0.1f, 0.3f, 0.9f, 1};
  caret->visible = false;
  caret_ = caret;
  add_touch_listener([this](const TouchEvent& ev) { return handle(ev); });
  refresh();
}

// Builds both texts anew, since font, size and alignment are handed over when a text is created.
// The old ones are removed first, or they would stay in the field as extra children.
void TextField::set_font(const std::string& font, float size) {
  font_ = font;
  // A size of zero or less means 60% of the field's height: 24 for a field 40 high.
  size_ = size > 0 ? size : height_ * 0.6f;
  TextOptions t;
  t.font = font_;
  t.size = size_;
  t.align = align_;
  if (label_) label_->remove_self();
  if (hint_) hint_->remove_self();
  t.text = text_;
  label_ = display::new_text(this, t);
  label_->set_color(color_);
  t.text = placeholder_;
  hint_ = display::new_text(this, t);
  hint_->set_color(kHintColor);
  if (caret_) {
    caret_->set_height(size_ * 1.1f);
    // The texts just inserted would otherwise lie over the caret.
    caret_->to_front();
  }
  refresh();
}

// Takes the text as it is: input_type does not filter it and no event is sent, unlike type_text.
void TextField::set_text(const std::string& t) {
  text_ = t;
  refresh();
}

void TextField::set_placeholder(const std::string& p) {
  placeholder_ = p;
  hint_->set_text(p);
  refresh();
}

void TextField::set_text_color(Color c) {
  color_ = c;
  label_->set_color(c);
}

void TextField::set_align(TextAlign a) {
  align_ = a;
  // Alignment is one of the options a text is created with, so both texts are rebuilt.
  set_font(font_, size_);
}

void TextField::set_has_background(bool on) {
  if (background_) background_->visible = on;
}

bool TextField::focused() const {
  return keyboard_focus() == this;
}

// Brings the children in line with the text, alignment, box and focus. Whatever changes one of
// these has to call it afterwards.
void TextField::refresh() {
  Bounds box = local_box();
  float cy = (box.y_min + box.y_max) / 2;
  float ax = align_ == TextAlign::Left ? 0.f : align_ == TextAlign::Center ? 0.5f : 1.f;
  float tx = align_ == TextAlign::Left     ? box.x_min + kPadding
             : align_ == TextAlign::Center ? (box.x_min + box.x_max) / 2
                                           : box.x_max - kPadding;
  if (background_) {
    background_->x = (box.x_min + box.x_max) / 2;
    background_->y = cy;
  }
  for (const TextPtr& t : {label_, hint_}) {
    if (!t) continue;
    t->anchor_x = ax;
    t->x = tx;
    t->y = cy;
  }
  if (label_) {
    label_->set_text(text_);
    label_->visible = !text_.empty();
  }
  if (hint_) hint_->visible = text_.empty();
  if (caret_) {
    bool on = focused();
    caret_->visible = on;
    if (on && label_) {
      // Measured after the label took the new text above; an empty text puts the caret at the
      // text's edge.
      float w = text_.empty() ? 0 : label_->drawn_width();
      // (1 - ax) * w is the part of the text right of its anchor. Centred at 100 with a width of
      // 40, the caret lands at 100 + 20 + 1 = 121; right-aligned text adds no width.
      caret_->x = tx + (1 - ax) * w + 1;
      caret_->y = cy;
    }
  }
}

void TextField::emit(const TextInputEvent& ev) {
  if (!on_input || removed()) return;
  // Called through a copy, because the listener may remove the field or replace on_input, which
  // would destroy the function while it runs.
  auto fn = on_input;
  fn(ev);
}

// Typed text goes to the end, as there is no caret position to insert at. If the filter leaves
// nothing, neither the text nor the listener is touched.
void TextField::type_text(const std::string& utf8) {
  std::string add = accepted(input_type, utf8, text_);
  if (add.empty()) return;
  TextInputEvent ev;
  ev.phase = TextInputPhase::Editing;
  ev.old_text = text_;
  // Counted in characters, not bytes, and before the addition, so it is the index of the first new
  // character.
  ev.start_position = code_points(text_);
  text_ += add;
  ev.text = text_;
  ev.new_characters = add;
  ev.target = this;
  // The display is updated before the listener runs, so the listener finds the field already
  // showing the new text.
  refresh();
  emit(ev);
}

void TextField::delete_back() {
  if (text_.empty()) return;
  TextInputEvent ev;
  ev.phase = TextInputPhase::Editing;
  ev.old_text = text_;
  // Drop one whole UTF-8 character.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  text_.erase(end);
  ev.text = text_;
  // Counted after the removal, so it is the index the deleted character had: "né" becomes "n" and
  // gives 1.
  ev.start_position = code_points(text_);
  ev.num_deleted = 1;
  ev.target = this;
  refresh();
  emit(ev);
}

void TextField::submit() {
  TextInputEvent ev;
  ev.phase = TextInputPhase::Submitted;
  ev.text = text_;
  ev.target = this;
  emit(ev);
}

// Focus is taken on release, and only if the touch began here and ends inside the field; dragging
// off before letting go leaves the focus alone.
bool TextField::handle(const TouchEvent& ev) {
  switch (ev.phase) {
    case TouchPhase::Began:
      touching_ = true;
      return true;
    case TouchPhase::Moved:
      return touching_;
    case TouchPhase::Ended: {
      if (!touching_) return false;
      touching_ = false;
      auto local = content_to_local({ev.x, ev.y});
      if (local && hit_local(*local)) set_keyboard_focus(this);
      return true;
    }
    case TouchPhase::Cancelled:
      touching_ = false;
      return true;
  }
  return false;
}

std::string TextField::describe() const {
  std::string out = DisplayObject::describe();
  out += " text=\"" + text_ + "\"";
  if (!placeholder_.empty()) out += " placeholder=\"" + placeholder_ + "\"";
  if (focused()) out += " focused";
  return out;
}

// Clears the focus directly instead of through set_keyboard_focus, so a removed field gets no
// Ended event.
void TextField::on_removed() {
  Container::on_removed();
  // Removed while the platform ends: the keyboard is already gone.
  Platform::Parts* parts = detail::parts_if();
  if (parts && parts->keyboard && parts->keyboard->focus.lock().get() == this)
    parts->keyboard->focus.reset();
  // Also frees whatever the listener captured.
  on_input = nullptr;
}

namespace native {
TextFieldPtr new_text_field(Group* parent, float x, float y, float w, float h) {
  auto f = std::make_shared<TextField>(w, h);
  f->x = x;
  f->y = y;
  if (parent) parent->insert(f);
  return f;
}
}  // namespace native

TextField* keyboard_focus() {
  auto obj = keyboard().focus.lock();
  if (!obj || obj->removed()) return nullptr;
  // The cast holds because set_keyboard_focus is the one place that stores an object here, and it
  // takes a TextField.
  return static_cast<TextField*>(obj.get());
}

void set_keyboard_focus(TextField* field) {
  TextField* old = keyboard_focus();
  if (old == field) return;
  // A field that is removed or has no shared owner cannot hold the focus. It is treated as null,
  // so the old field still loses the keyboard.
  if (field && (field->removed() || field->weak_from_this().expired())) field = nullptr;
  // Cleared before the old field refreshes, since refresh asks focused() whether to show the
  // caret.
  keyboard().focus.reset();
  if (old) {
    // The listener may drop the last other reference to the field.
    auto keep = old->shared_from_this();
    old->refresh();
    TextInputEvent ev;
    ev.phase = TextInputPhase::Ended;
    ev.text = old->text_;
    ev.target = old;
    old->emit(ev);
  }
  if (!field) return;
  auto keep = field->shared_from_this();
  // Set before refresh, so that the caret appears, and before the Began event, so that the
  // listener sees the field focused.
  keyboard().focus = keep;
  field->refresh();
  TextInputEvent ev;
  ev.phase = TextInputPhase::Began;
  ev.text = field->text_;
  ev.target = field;
  field->emit(ev);
}

namespace native {

// True means a field has the focus, even if its type rejected every character.
bool keyboard_text(const std::string& utf8) {
  TextField* f = keyboard_focus();
  if (!f) return false;
  f->type_text(utf8);
  return true;
}

bool keyboard_key(const std::string& key_name) {
  TextField* f = keyboard_focus();
  if (!f) return false;
  auto keep = f->shared_from_this();
  if (key_name == "deleteBack")
    f->delete_back();
  else if (key_name == "enter")
    f->submit();
  else if (key_name == "back")
    set_keyboard_focus(nullptr);
  // Every other key is the keyboard's own while it is up.
  return true;
}

}  // namespace native

}  // namespace platform
