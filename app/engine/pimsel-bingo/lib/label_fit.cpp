/*
 * Measures the characters actually drawn, not the text boxes, and scales the label so that they
 * fit before the amount. Repeated calls do not add up, as each starts from the given scale and the
 * same left edge.
 */
#include "engine/pimsel-bingo/lib/label_fit.hpp"

#include <algorithm>
#include <limits>

namespace app::engine::pimsel_bingo::lib {

namespace {

// Starts inside out, so a text with nothing drawn is known by left > right.
struct Span {
  float left = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
};

// Where the characters of the outlined text are drawn, in its group's own units.
Span drawn_span(const assets::gui::OutlinedText& t) {
  Span s;
  auto add = [&s](const platform::TextPtr& text) {
    if (!text || text->text().empty()) return;
    const platform::Bounds box = text->local_box();
    const float w = text->drawn_width();
    float left = box.x_min;
    // In a box from 0 to 200, characters 40 wide start at 0, 80 or 160 for left, centre or right.
    if (text->options().align == platform::TextAlign::Center) left += (box.width() - w) / 2;
    if (text->options().align == platform::TextAlign::Right) left = box.x_max - w;
    s.left = std::min(s.left, text->x + left);
    s.right = std::max(s.right, text->x + left + w);
  };
  add(t.face);
  for (const auto& o : t.outline_texts) add(o);
  return s;
}

}  // namespace

void fit_label(assets::gui::OutlinedText& label, float scale,
               const assets::gui::OutlinedText& amount) {
  if (!label.face) return;
  // The edge that stays: the left of the label's box on its parent.
  const float edge_local = label.face->x + label.face->local_box().x_min;
  const float edge = label.x + label.x_scale * edge_local;
  const Span own = drawn_span(label);
  const Span other = drawn_span(amount);
  float fitted = scale;
  if (own.right > edge_local && other.left <= other.right) {
    // Room is in the parent's units, so label and amount must share a parent. With the edge at 0
    // and the amount from 106, room is 100; a label 125 wide gets 0.8.
    const float room = amount.x + amount.x_scale * other.left - kLabelGap - edge;
    fitted = std::min(scale, room / (own.right - edge_local));
  }
  label.visible = fitted > 0;
  if (!label.visible) return;
  label.x_scale = fitted;
  label.x = edge - fitted * edge_local;
}

}  // namespace app::engine::pimsel_bingo::lib
