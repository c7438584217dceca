/*
 * Makes centred embossed texts: create() builds one without a parent, and new_() calls it for each
 * label of a Spec and collects the results in a group. single() wraps one text as a Spec so that
 * it takes the same path.
 */
#include "engine/wistrel-slot/lib/text.hpp"

namespace app::engine::wistrel_slot::lib::text {

namespace {

float at(const std::vector<float>& list, std::size_t i, float fallback) {
  // For the list {10, 20}, index 5 gives 20; the fallback serves only an empty list.
  if (list.empty()) return fallback;
  return i < list.size() ? list[i] : list.back();
}

}  // namespace

Spec single(std::string label, float x, float y, std::string font, float size,
            platform::Color color, std::optional<float> rotate) {
  Spec s;
  s.label = {std::move(label)};
  s.x = {x};
  s.y = {y};
  s.font_size = {size};
  s.font = std::move(font);
  s.font_color = color;
  s.rotate = {rotate};
  return s;
}

std::shared_ptr<platform::EmbossedText> create(const std::string& text, float x, float y,
                                               const std::string& font, float size,
                                               platform::Color color, const ColorEffects& effects) {
  platform::TextOptions opt;
  opt.font = font;
  opt.size = size;
  opt.align = platform::TextAlign::Center;
  auto t = platform::display::new_embossed_text(nullptr, opt);
  t->set_color(color);
  t->set_text(text);
  t->highlight = effects.highlight;
  t->shadow = effects.shadow;
  t->x = x;
  t->y = y;
  return t;
}

Label new_(const Spec& spec) {
  Label label{platform::display::new_group(nullptr)};
  for (std::size_t i = 0; i < spec.label.size(); ++i) {
    auto t = create(spec.label[i], at(spec.x, i, 0), at(spec.y, i, 0), spec.font,
                    at(spec.font_size, i, 14), spec.font_color, spec.color_effects);
    // Rotation does not repeat its last entry as the other lists do: a text beyond the list, or
    // with an empty entry, keeps its default angle.
    if (i < spec.rotate.size() && spec.rotate[i]) t->rotation = *spec.rotate[i];
    label.view->insert(t);
  }
  return label;
}

}  // namespace app::engine::wistrel_slot::lib::text
