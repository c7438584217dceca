#pragma once
// The reel console's shared pieces from the app's resources (assets/console/), and the table
// of constructors a console is built from. Images are centred on (x, y); buttons are placed by
// their top-left corner.

#include <functional>

#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::slot_core::console_skin {

using Handler = std::function<void(const platform::TouchEvent&)>;
using Face = platform::ImagePtr (*)(float x, float y);
using Button = platform::ButtonPtr (*)(float left, float top, Handler on_release);

platform::ImagePtr bet_line_background(float x, float y);
platform::ImagePtr payline_background(float x, float y);
platform::ImagePtr bet_total_background(float x, float y);
platform::ImagePtr win_background(float x, float y);
platform::ButtonPtr bet_button(float left, float top, Handler on_release);
platform::ImagePtr bet_button_disabled(float x, float y);
platform::ButtonPtr payline_button(float left, float top, Handler on_release);
platform::ImagePtr payline_button_disabled(float x, float y);
platform::ButtonPtr bet_max_button(float left, float top, Handler on_release);
platform::ImagePtr bet_max_button_disabled(float x, float y);
platform::ButtonPtr play_button(float left, float top, Handler on_press, Handler on_release);
platform::ImagePtr play_button_disabled(float x, float y);
platform::ButtonPtr auto_button(float left, float top, Handler on_release);
platform::ImagePtr auto_button_disabled(float x, float y);
// The shared boost button of the GUI factory.
platform::ButtonPtr boost_button(float left, float top, Handler on_release);

// The constructors a console builds its pieces with.
struct Skin {
  Face bet_line_background, payline_background, bet_total_background, win_background;
  Button bet_button;
  Face bet_button_disabled;
  Button payline_button;
  Face payline_button_disabled;
  Button bet_max_button;
  Face bet_max_button_disabled;
  platform::ButtonPtr (*play_button)(float left, float top, Handler on_press, Handler on_release);
  Face play_button_disabled;
  Button auto_button;
  Button boost_button;
};

// The shared pieces above.
inline constexpr Skin kShared{
    bet_line_background,  payline_background,
    bet_total_background, win_background,
    bet_button,           bet_button_disabled,
    payline_button,       payline_button_disabled,
    bet_max_button,       bet_max_button_disabled,
    play_button,          play_button_disabled,
    auto_button,          boost_button,
};

}  // namespace app::engine::slot_core::console_skin
