// System alerts, drawn on the top layer.

#include <algorithm>

#include "platform/native_ui.hpp"
#include "platform/widgets.hpp"
#include "platform_parts.hpp"

namespace platform::native {

namespace {

// Draws each alert as a group on the stage's top layer: a dimming rectangle, a rounded panel, the
// texts and up to two buttons, all placed from the screen's centre. show_alert takes the next id,
// builds the group and records it with its callback in the platform's alert list. A button release
// and cancel_alert both end in close, which looks the id up, takes the alert off the list and the
// screen, and then reports the outcome. Closing an id that is no longer listed does nothing.
constexpr float kPanelWidth = 480;
constexpr float kTextWidth = 440;
constexpr float kButtonWidth = 200, kButtonHeight = 52, kButtonGap = 20;
constexpr float kPad = 24;

struct OpenAlert {
  AlertId id;
  GroupPtr group;
  std::function<void(const AlertEvent&)> done;
};

}  // namespace
}  // namespace platform::native

namespace platform {
// The alerts on screen, oldest first.
struct detail::Alerts {
  AlertId next = 1;
  std::vector<native::OpenAlert> open;
};

// Alerts is defined only in this file, so both its creation and its deletion sit here.
detail::Alerts* detail::make_alerts() {
  return new Alerts;
}
void detail::destroy(Alerts* p) {
  delete p;
}
}  // namespace platform

namespace platform::native {
namespace {

detail::Alerts& alerts() {
  return detail::need(Platform::current().parts().alerts, "alerts");
}

void close(AlertId id, AlertAction action, int index) {
  auto& open = alerts().open;
  auto it = std::find_if(open.begin(), open.end(), [id](const OpenAlert& a) { return a.id == id; });
  if (it == open.end()) return;
  // The entry leaves the list before the callback runs, so a callback that shows or cancels alerts
  // cannot disturb the iterator or report this one twice. The local copy keeps the group
  // referenced until the callback returns.
  OpenAlert a = std::move(*it);
  open.erase(it);
  a.group->remove_self();
  if (a.done) a.done(AlertEvent{action, index, id});
}

}  // namespace

AlertId show_alert(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons,
                   std::function<void(const AlertEvent&)> done) {
  AlertId id = alerts().next++;
  const ContentMetrics& m = stage().metrics();
  float cx = m.screen_origin_x + m.actual_content_width / 2;
  float cy = m.screen_origin_y + m.actual_content_height / 2;

  auto group = display::new_group(stage().top_layer().get());
  group->name = "alert";
  // The dim layer takes every touch and tap behind the alert.
  auto dim = display::new_rect(group.get(), cx, cy, m.actual_content_width + 2,
                               m.actual_content_height + 2);
  dim->fill = Color{0, 0, 0, 0.4f};
  dim->add_touch_listener([](const TouchEvent&) { return true; });
  dim->add_tap_listener([](const TapEvent&) { return true; });

  TextOptions to;
  to.text = title;
  to.size = 26;
  to.box_width = kTextWidth;
  to.align = TextAlign::Center;
  // Both texts are made without a parent because their heights decide the panel's size. They are
  // inserted after the panel so that they draw over it, and an empty one is left out.
  auto title_text = display::new_text(nullptr, to);
  title_text->set_color(Color{0.1f, 0.1f, 0.1f, 1});
  TextOptions mo = to;
  mo.text = message;
  mo.size = 20;
  auto message_text = display::new_text(nullptr, mo);
  message_text->set_color(Color{0.2f, 0.2f, 0.2f, 1});

  // Labels past the second are ignored. With none, the alert stays until cancel_alert is called.
  std::size_t count = std::min<std::size_t>(buttons.size(), 2);
  float th = title.empty() ? 0 : title_text->height();
  float mh = message.empty() ? 0 : message_text->height();
  // With a title 30 high, a message 50 high and a button: 24 + 30 + 12 + 50 + 24 + 76 = 216.
  float height =
      kPad + th + (th > 0 && mh > 0 ? 12 : 0) + mh + kPad + (count > 0 ? kButtonHeight + kPad : 0);
  auto panel = display::new_rounded_rect(group.get(), cx, cy, kPanelWidth, height, 14);
  panel->fill = Color{0.96f, 0.96f, 0.96f, 1};
  panel->stroke = Color{0.5f, 0.5f, 0.5f, 1};
  panel->stroke_width = 1;

  float top = cy - height / 2 + kPad;
  if (th > 0) {
    title_text->x = cx;
    title_text->y = top + th / 2;
    group->insert(title_text);
    top += th + (mh > 0 ? 12 : 0);
  }
  if (mh > 0) {
    message_text->x = cx;
    message_text->y = top + mh / 2;
    group->insert(message_text);
  }

  float by = cy + height / 2 - kPad - kButtonHeight / 2;
  // Two buttons make a row of 420, with centres at cx - 110 and cx + 110; a single one sits at cx.
  float row = count * kButtonWidth + (count > 1 ? kButtonGap : 0);
  for (std::size_t i = 0; i < count; ++i) {
    float bx = cx - row / 2 + kButtonWidth / 2 + i * (kButtonWidth + kButtonGap);
    auto face = display::new_rounded_rect(group.get(), bx, by, kButtonWidth, kButtonHeight, 10);
    face->fill = Color{0.85f, 0.88f, 0.95f, 1};
    ButtonOptions bo;
    bo.id = "alert_button_" + std::to_string(i + 1);
    bo.label = buttons[i];
    bo.font_size = 22;
    bo.width = kButtonWidth;
    bo.height = kButtonHeight;
    bo.x = bx;
    bo.y = by;
    bo.label_color = Color{0.1f, 0.3f, 0.8f, 1};
    bo.label_over_color = Color{0.5f, 0.65f, 1, 1};
    auto b = widget::new_button(group.get(), bo);
    // Buttons count from 1; a cancelled alert reports 0.
    int index = static_cast<int>(i) + 1;
    b->on_release = [id, index](const TouchEvent&) { close(id, AlertAction::Clicked, index); };
  }

  alerts().open.push_back({id, group, std::move(done)});
  return id;
}

void cancel_alert(AlertId id) {
  close(id, AlertAction::Cancelled, 0);
}

std::size_t open_alerts() {
  return alerts().open.size();
}

}  // namespace platform::native
