/*
 * Extends the title's three-look button with a light layer inside its default look, and moves that
 * layer's opacity back and forth one step per pulse call.
 */
#include "engine/wistrel-slot/grimparty/gamble/lib/button.hpp"

#include <algorithm>

namespace app::engine::wistrel_slot::grimparty::gamble::lib::button {

ChoiceButtonPtr new_(const std::string& game_path, const std::array<base::Background, 4>& images,
                     const std::array<text::Spec, 3>& labels, base::Handler release) {
  auto b = std::make_shared<ChoiceButton>();
  // The light image, index 1, is left out here because the base button knows only three looks.
  b->button = base::new_(game_path, {images[0], images[2], images[3]},
                         {labels[0], labels[1], labels[2]}, std::move(release));
  // Above the default image and below the default label.
  b->light = base::create_background(game_path, images[1]);
  b->light->alpha = 1;
  b->light->set_brightness(kLightBrightness);
  b->button->default_view->insert(2, b->light);
  return b;
}

void pulse(ChoiceButton& b) {
  float a = b.light->alpha + b.pulse_direction * kPulseStep;
  // From opacity 1 the first step gives 0.975, and about 40 steps reach 0. Clamping at either end
  // before the turn keeps the opacity within 0 and 1.
  if (a <= 0 || a >= 1) {
    a = std::clamp(a, 0.f, 1.f);
    b.pulse_direction = -b.pulse_direction;
  }
  b.light->alpha = a;
}

}  // namespace app::engine::wistrel_slot::grimparty::gamble::lib::button
