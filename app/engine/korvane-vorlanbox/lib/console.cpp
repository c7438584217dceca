#include "engine/korvane-vorlanbox/lib/console.hpp"

#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "parameter.hpp"

namespace app::engine::korvane_vorlanbox::lib {

namespace {

constexpr const char* kLabels[kButtonCount] = {"VORLANBOX_LEFT", "VORLANBOX_TOP",
                                               "VORLANBOX_BOTTOM", "VORLANBOX_RIGHT"};

// The room a label leaves on each side of its button's face.
constexpr float kLabelMargin = 8;

// Draws a label wider than its button's face smaller, so that it fits the face.
void fit_label(const pelmora::gui::LabelButton& b) {
  const float room = b.button->width() - 2 * kLabelMargin;
  for (const auto& t : {b.label, b.label_shadow}) {
    // Glyph widths do not scale exactly with the size: a second step takes up what is left.
    for (int step = 0; step < 2; ++step)
      if (const float w = t->drawn_width(); w > room && w > 0)
        t->set_size(t->options().size * room / w);
  }
}

}  // namespace

Console::Console(MainObject& m, float x, float y) : main(m) {
  const pelmora::Config& c = *main.config;
  view = platform::display::new_group();
  view->name = "console";
  view->x = x;
  view->y = y;
  for (int n = 1; n <= kButtonCount; ++n) {
    // The labels keep size 34 and scale 1 whatever the locale entry's own scale.
    locale::locale_entry label{text_entry(kLabels[n - 1]).text, 1, 1};
    auto press = [this, n](const platform::TouchEvent&) { main.group_selection_next(n); };
    ButtonPair& pair = button_list[static_cast<std::size_t>(n - 1)];
    const std::string id = std::to_string(n);
    pair.normal = pelmora::gui::new_button(c, id, label, "console", 0, 0, 0, 0, press, kLabelSize);
    pair.highlight =
        pelmora::gui::new_button(c, id, label, "console-highlight", 0, 0, 0, 0, press, kLabelSize);
    pair.highlight->visible = false;
    for (auto* b : {&pair.normal, &pair.highlight}) {
      fit_label(**b);
      (*b)->x = kButtonSpacing * static_cast<float>(n - 1);
      (*b)->x_scale = (*b)->y_scale = kButtonScale;
      view->insert(*b);
    }
  }
}

Console::~Console() {
  remove();
}

void Console::button_default(int n) {
  if (n < 1 || n > kButtonCount) return;
  button_list[static_cast<std::size_t>(n - 1)].normal->visible = true;
  button_list[static_cast<std::size_t>(n - 1)].highlight->visible = false;
}

void Console::button_guide(int n) {
  if (n < 1 || n > kButtonCount) return;
  button_list[static_cast<std::size_t>(n - 1)].normal->visible = false;
  button_list[static_cast<std::size_t>(n - 1)].highlight->visible = true;
}

void Console::set_enabled(bool on) {
  for (auto& pair : button_list) {
    pair.normal->button->set_enabled(on);
    pair.highlight->button->set_enabled(on);
  }
}

void Console::disable() {
  set_enabled(false);
}

void Console::enable() {
  set_enabled(true);
}

void Console::remove() {
  view->remove_self();
}

}  // namespace app::engine::korvane_vorlanbox::lib
