#pragma once
// The gamble's choice buttons: the title's three-look button with four images (default, light,
// pressed, disabled) and three labels. The default look holds the light image above the
// default one, at full opacity and brightened by 0.12. It has no press action; its release
// action runs on every hit.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/wistrel-slot/grimparty/lib/button.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::lib::button {

namespace base = grimparty::lib::button;
namespace text = grimparty::lib::text;

// The light image's brightness: 1 plus the filter's intensity.
inline constexpr float kLightBrightness = 1.12f;
// How far one pulse step moves the light image's opacity.
inline constexpr float kPulseStep = 0.025f;

struct ChoiceButton {
  base::ButtonPtr button;
  platform::ImagePtr light;
  float pulse_direction = -1;  // the light's opacity falls, then rises
};
using ChoiceButtonPtr = std::shared_ptr<ChoiceButton>;

// A choice button of the title folder `game_path`, every layer showing and no touch handling
// until `base::enable`.
ChoiceButtonPtr new_(const std::string& game_path, const std::array<base::Background, 4>& images,
                     const std::array<text::Spec, 3>& labels, base::Handler release);

// One step of the light image's pulse between opacity 0 and 1.
void pulse(ChoiceButton& b);

}  // namespace app::engine::wistrel_slot::grimparty::gamble::lib::button
