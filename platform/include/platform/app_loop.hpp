#pragma once
// The program's event loop: window or headless surface, SDL events turned into touches, keys,
// typed text and application events, frames at 60 per second, and scripted input.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AppLoopOptions {
  int window_width = 960, window_height = 640;
  bool headless = false;   // no window: SDL's dummy video driver and an off-screen surface
  double run_ms = 0;       // stop after this much loop time; 0: until the window closes
  std::string screenshot;  // PNG of the last frame, written when the loop ends
  std::string script;      // a file of scripted input (see parse_script)
  std::string title = "brimvale";
  // Polled every frame; the loop ends once it returns true (the app asked to exit).
  std::function<bool()> exit_requested;
};

// Opens the window, calls `start` once, sends the application's Start event and runs frames
// until the window closes, `request_quit` is called or `run_ms` has passed. Returns the exit
// status: 0, or 1 when no window could be made, the script could not be read or a screenshot
// could not be written.
int run_app_loop(const AppLoopOptions& options, const std::function<void()>& start);

// Asks the running loop to end after the current frame.
void request_quit();

// One line of an input script, in content coordinates.
struct ScriptStep {
  enum class Kind { Tap, Drag, Wait, Key, Screenshot };
  Kind kind = Kind::Wait;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double ms = 0;
  std::string text;  // key name or file
  int line = 0;
};

// Parses a script of lines `tap X Y`, `drag X1 Y1 X2 Y2`, `wait MS`, `key NAME` and
// `screenshot FILE`; blank lines and lines starting with `#` are skipped. A bad line gives
// nothing and, when `error` is given, its number and what is wrong.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text,
                                                    std::string* error = nullptr);

}  // namespace platform
