#include "support/layout_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/native_ui.hpp"
#include "platform/widgets.hpp"

namespace test_support {

namespace {

using platform::Bounds;
using platform::DisplayObject;

// Overlaps thinner than this are anti-aliasing and rounding, not faults.
constexpr float kSlack = 1.5f;

struct Item {
  const DisplayObject* obj;
  Bounds box;                             // drawn extent in content coordinates
  int order;                              // paint order
  bool text;                              // a text with characters
  bool control;                           // a button or a text field
  bool icon;                              // an image or a sprite
  const DisplayObject* button = nullptr;  // the button a label belongs to
};

Bounds transformed(const DisplayObject& o, Bounds b) {
  const auto tf = o.content_transform();
  const platform::Point c[4] = {tf.apply({b.x_min, b.y_min}), tf.apply({b.x_max, b.y_min}),
                                tf.apply({b.x_min, b.y_max}), tf.apply({b.x_max, b.y_max})};
  Bounds r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) {
    r.x_min = std::min(r.x_min, p.x);
    r.y_min = std::min(r.y_min, p.y);
    r.x_max = std::max(r.x_max, p.x);
    r.y_max = std::max(r.y_max, p.y);
  }
  return r;
}

// Where a text's characters are drawn, in local units: its lines from the top of its box,
// each as wide as the text's widest line and placed by the alignment.
Bounds drawn_box(const platform::Text& t) {
  const Bounds box = t.local_box();
  const float w = t.drawn_width();
  const auto& opt = t.options();
  float x0 = box.x_min;
  if (opt.align == platform::TextAlign::Center) x0 = box.x_min + (box.width() - w) / 2;
  if (opt.align == platform::TextAlign::Right) x0 = box.x_max - w;
  // The box's own height is the lines' height unless a box height was given.
  const float lines_h = opt.box_height > 0 ? 0 : box.height();
  float h = lines_h;
  if (opt.box_height > 0) {
    // The line height is not exposed; a text without a box height tells it.
    platform::TextOptions probe = opt;
    probe.box_height = 0;
    platform::Text measure(probe);
    h = measure.height();
  }
  // Line spacing leaves room above and below the characters themselves.
  const float inset = 0.15f * h / static_cast<float>(std::max<std::size_t>(1, t.lines().size()));
  return {x0, box.y_min + inset, x0 + w, box.y_min + h - inset};
}

float overlap(const Bounds& a, const Bounds& b) {
  const float w = std::min(a.x_max, b.x_max) - std::max(a.x_min, b.x_min);
  const float h = std::min(a.y_max, b.y_max) - std::max(a.y_min, b.y_min);
  return (w > kSlack && h > kSlack) ? w * h : 0;
}

bool inside(const Bounds& in, const Bounds& out) {
  return in.x_min >= out.x_min - kSlack && in.y_min >= out.y_min - kSlack &&
         in.x_max <= out.x_max + kSlack && in.y_max <= out.y_max + kSlack;
}

bool descends(const DisplayObject* o, const DisplayObject* ancestor) {
  for (const DisplayObject* p = o; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

std::string name_of(const Item& it) {
  std::string s = it.text ? "text \"" + static_cast<const platform::Text*>(it.obj)->text() + "\""
                          : std::string(it.obj->kind()) + " " +
                                (it.obj->source.empty() ? it.obj->name : it.obj->source);
  char buf[80];
  std::snprintf(buf, sizeof buf, " [%.0f,%.0f %.0fx%.0f]", it.box.x_min, it.box.y_min,
                it.box.width(), it.box.height());
  return s + buf;
}

// The button whose label `o` is: a button above it, or the one button of its own group.
const DisplayObject* button_of(const DisplayObject& o) {
  for (const platform::Group* p = o.parent(); p; p = p->parent())
    if (dynamic_cast<const platform::Button*>(p)) return p;
  const DisplayObject* found = nullptr;
  for (const auto& c : o.parent()->children()) {
    if (dynamic_cast<const platform::Button*>(c.get())) {
      if (found) return nullptr;
      found = c.get();
    } else if (!dynamic_cast<const platform::Text*>(c.get())) {
      return nullptr;
    }
  }
  return found;
}

// A shadow or outline is a copy of its text a few points away (a 4-point shadow of a scaled
// text lands a little further).
constexpr float kCopyOffset = 6;
bool copies(const Item& a, const Item& b) {
  const auto* ta = static_cast<const platform::Text*>(a.obj);
  const auto* tb = static_cast<const platform::Text*>(b.obj);
  return ta->text() == tb->text() && std::abs(a.box.x_min - b.box.x_min) <= kCopyOffset &&
         std::abs(a.box.y_min - b.box.y_min) <= kCopyOffset;
}

// Images drawn across a text on purpose, by the end of their source.
constexpr std::string_view kMarks[] = {"/strike.png"};

// Whether `mark` is one of those images, laid across `text` and no wider than it.
bool marks(const Item& mark, const Item& text) {
  const std::string_view src = mark.obj->source;
  const bool is_mark = std::any_of(std::begin(kMarks), std::end(kMarks), [&](std::string_view m) {
    return src.size() >= m.size() && src.substr(src.size() - m.size()) == m;
  });
  const float cy = (mark.box.y_min + mark.box.y_max) / 2;
  return is_mark && mark.box.x_min >= text.box.x_min - kSlack &&
         mark.box.x_max <= text.box.x_max + kSlack && cy >= text.box.y_min && cy <= text.box.y_max;
}

// Whether a text lies wholly on an icon painted before it (a figure on its badge).
bool on_icon(const Item& text, const std::vector<Item>& items) {
  return std::any_of(items.begin(), items.end(), [&](const Item& i) {
    return i.icon && i.order < text.order && inside(text.box, i.box);
  });
}

std::vector<Item> collect(const DisplayObject& root) {
  std::vector<Item> items;
  int order = 0;
  platform::display::walk(root, [&](const DisplayObject& o, int) {
    ++order;
    if (o.removed() || !o.effectively_visible() || o.effective_alpha() <= 0.01f) return;
    Item it{&o, {}, order, false, false, false};
    if (const auto* t = dynamic_cast<const platform::Text*>(&o)) {
      if (t->text().find_first_not_of(" \n") == std::string::npos) return;
      it.text = true;
      it.box = transformed(o, drawn_box(*t));
      it.button = button_of(o);
    } else if (dynamic_cast<const platform::Button*>(&o) ||
               dynamic_cast<const platform::TextField*>(&o)) {
      it.control = true;
      it.box = transformed(o, o.local_box());
    } else if (!o.sized_by_children() && std::string_view(o.kind()) != "group") {
      std::string_view k = o.kind();
      it.icon = k == "image" || k == "sprite";
      it.box = transformed(o, o.local_box());
    } else {
      return;
    }
    if (it.box.width() <= 0 || it.box.height() <= 0) return;
    items.push_back(it);
  });
  return items;
}

}  // namespace

std::vector<LayoutFault> layout_faults(const DisplayObject& root) {
  const auto items = collect(root);
  std::vector<LayoutFault> faults;
  auto add = [&](LayoutRule r, std::string what) { faults.push_back({r, std::move(what)}); };

  for (const auto& t : items) {
    if (!t.text) continue;
    const auto* text = static_cast<const platform::Text*>(t.obj);
    const Bounds own = transformed(*t.obj, t.obj->local_box());
    if (text->options().box_height > 0 && t.box.y_max > own.y_max + kSlack)
      add(LayoutRule::TextLeavesBox, name_of(t) + " is taller than its box");
    if (t.button) {
      const Bounds b = transformed(*t.button, t.button->local_box());
      if (!inside(t.box, b)) add(LayoutRule::TextLeavesBox, name_of(t) + " runs past its button");
    }
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& a = items[i];
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const Item& b = items[j];  // painted after a
      if (overlap(a.box, b.box) <= 0) continue;
      if (descends(b.obj, a.obj) || descends(a.obj, b.obj)) continue;
      if (a.text && b.text) {
        if (!copies(a, b)) add(LayoutRule::TextsOverlap, name_of(a) + " and " + name_of(b));
        continue;
      }
      const Item& text = a.text ? a : b;
      const Item& other = a.text ? b : a;
      if (text.text) {
        if (other.control && text.button == other.obj) continue;  // its own label
        if (other.control) {
          add(LayoutRule::Covered, name_of(text) + " meets " + name_of(other));
          continue;
        }
        if (other.icon && &other == &b && text.button != nullptr && descends(b.obj, text.button))
          continue;                                                      // the button's own plate
        if (other.icon && &other == &b && marks(other, text)) continue;  // a strike across it
        if (other.icon && &other == &b) {
          add(LayoutRule::Covered, name_of(text) + " lies under " + name_of(other));
          continue;
        }
        if (other.icon && !inside(text.box, other.box) && !on_icon(text, items))
          add(LayoutRule::TextOnIcon, name_of(text) + " runs over " + name_of(other));
        continue;
      }
      // A control under an object painted after it that is not part of it.
      if (a.control && !b.control && !descends(b.obj, a.obj) && b.icon)
        add(LayoutRule::Covered, name_of(a) + " lies under " + name_of(b));
    }
  }
  return faults;
}

std::string describe(const std::vector<LayoutFault>& faults) {
  static constexpr const char* kNames[] = {"text leaves its box", "texts overlap",
                                           "text runs over an icon", "covered"};
  std::string out;
  for (const auto& f : faults)
    out += std::string(kNames[static_cast<int>(f.rule)]) + ": " + f.what + "\n";
  return out;
}

}  // namespace test_support
