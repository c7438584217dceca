/*
 * Draws a modal panel on the stage's top layer as one group: a cover, a box unless the panel is
 * full screen, the message, and a row of buttons. The touch listeners on the cover, box and button
 * faces handle every phase, so touches do not reach what lies beneath. The object names are built
 * from the layout's name, and press relies on them to find a button and send it an Ended touch.
 */
#include "system_services_panel.hpp"

namespace platform::service_panel {

namespace {

// The box has room for two buttons side by side, 2 * 170 + 30 = 370 of 520; three would need 570.
constexpr float kPanelWidth = 520;
constexpr float kPanelHeight = 240;
constexpr float kButtonWidth = 170;
constexpr float kButtonHeight = 56;

// Runs `fn` when a touch ends on the object; every phase is swallowed.
void on_release(DisplayObject& object, std::function<void()> fn) {
  // An empty fn is allowed, as on_touch is by default; the touch is then handled without any
  // action.
  object.add_touch_listener([fn = std::move(fn)](const TouchEvent& e) {
    if (e.phase == TouchPhase::Ended && fn) fn();
    return true;
  });
}

}  // namespace

GroupPtr show(PanelLayout layout) {
  Stage& st = stage();
  const ContentMetrics& m = st.metrics();
  GroupPtr group = display::new_group(st.top_layer().get());
  group->name = layout.name;

  // A cover over the whole visible screen that takes every touch below the panel.
  auto cover = display::new_rect(group.get(), m.screen_origin_x + m.actual_content_width / 2,
                                 m.screen_origin_y + m.actual_content_height / 2,
                                 m.actual_content_width, m.actual_content_height);
  cover->name = layout.name + ".cover";
  cover->fill = layout.full_screen ? Color{0.08f, 0.08f, 0.12f, 1} : Color{0, 0, 0, 0.5f};
  on_release(*cover, layout.on_touch);

  const float cx = m.content_width / 2, cy = m.content_height / 2;
  // The message sits above the middle to leave room for the buttons in the box.
  float text_y = cy - 40;
  if (!layout.full_screen) {
    auto box = display::new_rect(group.get(), cx, cy, kPanelWidth, kPanelHeight);
    box->name = layout.name + ".box";
    box->fill = Color{0.16f, 0.17f, 0.22f, 1};
    box->stroke = Color{0.85f, 0.85f, 0.9f, 1};
    box->stroke_width = 2;
    on_release(*box, layout.on_touch);
  } else {
    text_y = cy;
  }

  TextOptions opt;
  opt.text = layout.message;
  opt.size = layout.full_screen ? 40 : 28;
  opt.box_width = layout.full_screen ? m.content_width - 80 : kPanelWidth - 40;
  opt.align = TextAlign::Center;
  auto text = display::new_text(group.get(), opt);
  text->name = layout.name + ".message";
  text->x = cx;
  text->y = text_y;

  const float n = static_cast<float>(layout.buttons.size());
  const float gap = 30;
  // Centre of the first button, so that the row is centred on cx. With cx = 400 and two buttons
  // the row is 370 wide, x starts at 400 - 185 + 85 = 300 and the second lands at 500. Without
  // buttons the value is not used.
  float x = cx - (n * kButtonWidth + (n - 1) * gap) / 2 + kButtonWidth / 2;
  // In the box this is cy + 70, so a button ends at cy + 98, above the box's lower edge at cy +
  // 120.
  const float y = layout.full_screen ? m.content_height - 80 : cy + kPanelHeight / 2 - 50;
  for (auto& b : layout.buttons) {
    auto face = display::new_rect(group.get(), x, y, kButtonWidth, kButtonHeight);
    face->name = layout.name + ".button." + b.label;
    face->source = b.label;
    face->fill = Color{0.25f, 0.55f, 0.3f, 1};
    on_release(*face, b.on_press);
    TextOptions label;
    label.text = b.label;
    label.size = 26;
    auto t = display::new_text(group.get(), label);
    t->x = x;
    t->y = y;
    x += kButtonWidth + gap;
  }
  return group;
}

// Matches the full object name, so the group must keep the name show gave it. With two equal
// labels the first one is pressed. No Began touch is needed, because on_release reacts to Ended
// alone.
bool press(const GroupPtr& panel, const std::string& label) {
  if (!panel || panel->removed()) return false;
  for (const auto& child : panel->children()) {
    if (child->name == panel->name + ".button." + label) {
      TouchEvent e;
      e.phase = TouchPhase::Ended;
      e.x = child->x;
      e.y = child->y;
      return child->dispatch_touch(e);
    }
  }
  return false;
}

}  // namespace platform::service_panel
