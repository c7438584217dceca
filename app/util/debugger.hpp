#pragma once
// The memory overlay: a text box with the app's memory figures, refreshed on every frame, and a
// "test" button. It loads only when `developer_mode` of the settings table is on.

#include <memory>
#include <optional>
#include <string>

namespace platform {
class TextField;
class Button;
}  // namespace platform

namespace app::util::debugger {

// Memory figures the platform can give; nothing where it has none.
struct MemoryFigures {
  std::optional<double> script_kb;
  std::optional<double> texture_bytes;
};

// What this platform reports: neither figure exists here (no script machine, and the
// renderer does not count texture bytes).
MemoryFigures memory_figures();

// The overlay's text for a set of figures: "MemUsage: KB = <kb>\nTexMem: MB = <bytes / 1048576>",
// with "not reported" for a figure that is missing.
std::string memory_text(const MemoryFigures& figures);

// With developer mode on, builds the text box and the button on the top layer and refreshes the
// text on every frame; otherwise does nothing. Loading again starts over.
void load();
// Removes the overlay and its frame listener.
void unload();
// Stops the per-frame refresh; the overlay stays as it is.
void remove_frame_listener();

// The overlay's objects while it is loaded.
std::shared_ptr<platform::TextField> debugField();
std::shared_ptr<platform::Button> testPageBtn();

}  // namespace app::util::debugger
