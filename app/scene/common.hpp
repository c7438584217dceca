#pragma once
// Pieces the start-up and loading scenes share: the text lookup, the loading screen and the
// retry bar.

#include <functional>
#include <memory>
#include <string_view>

#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/scene.hpp"

namespace app {
struct Data;
}

namespace app::scene {

// The session data record a scene was handed, or the run's one (`data` of the settings table)
// when its parameters hold none.
Data* data_param(const platform::SceneEvent& ev);

enum class LoadingPulse { Shown, Hidden };

// The loading screen: the backdrop, the pulsing loading image at (halfW, screenH - 60) when
// asked for, and the lobby's loading widget at the centre, inserted into `view`.
void show_loading_screen(platform::Group& view, LoadingPulse pulse);

// The retry bar above every scene: a dimming rectangle over the whole screen that takes
// touches, the network bar and CONNECTION_RETRY centred at (halfW, 40). A touch removes it
// and runs `on_touch`.
std::shared_ptr<platform::Group> retry_bar(std::function<void()> on_touch);

}  // namespace app::scene
