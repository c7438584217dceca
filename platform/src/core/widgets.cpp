/*
 * Builds buttons, switches and scroll views from their options, inserts each into the given parent
 * group, and returns the shared pointer; a null parent leaves the widget uninserted.
 */
#include "platform/widgets.hpp"

namespace platform::widget {

ButtonPtr new_button(Group* parent, const ButtonOptions& opt) {
  auto b = std::make_shared<Button>(opt);
  if (parent) parent->insert(b);
  return b;
}

SwitchPtr new_switch(Group* parent, const SwitchOptions& opt) {
  auto s = std::make_shared<Switch>(opt);
  if (parent) parent->insert(s);
  return s;
}

ScrollViewPtr new_scroll_view(Group* parent, const ScrollViewOptions& opt) {
  auto v = std::make_shared<ScrollView>(opt);
  if (parent) parent->insert(v);
  return v;
}

}  // namespace platform::widget
