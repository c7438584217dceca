#pragma once
// The program's event loop: window or headless surface, SDL events turned into touches, keys,
// typed text and application events, frames at 60 per second, and scripted input.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;
struct Point;

struct AppLoopOptions {
  int window_width = 960, window_height = 640;
  bool headless = false;   // no window: SDL's dummy video driver and an off-screen surface
  double run_ms = 0;       // stop after this much loop time; 0: until the window closes
  std::string screenshot;  // PNG of the last frame, written when the loop ends
  std::string script;      // a file of scripted input (see parse_script)
  std::string title = "brimvale";
  // Polled every frame; the loop ends once it returns true (the app asked to exit).
  std::function<bool()> exit_requested;
  // Writes the program's state record to a file, for the script's `state FILE` steps; false
  // when it could not. Without it such a step fails.
  std::function<bool(const std::string& file)> write_state;
  // Runs once on the event thread after the first frame was shown: work the first frame
  // need not wait for (opening the sound device).
  std::function<void()> after_first_frame;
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
  enum class Kind {
    Tap,
    Drag,
    Wait,
    Key,
    Screenshot,
    TapSource,
    HoldSource,
    Type,
    State,
    Suspend
  };
  Kind kind = Kind::Wait;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double ms = 0;
  std::string text;  // key name, file, object name or typed text
  int line = 0;
  bool may_find_nothing = false;  // a `try` step: finding nothing goes on to the next step
};

// Parses a script of lines `tap X Y`, `drag X1 Y1 X2 Y2`, `wait MS`, `key NAME`,
// `screenshot FILE`, `tap_source NAME`, `hold_source MS NAME`, `type TEXT` and
// `state FILE` (NAME and TEXT are the rest of the line); blank lines and lines starting with
// `#` are skipped. A bad line gives nothing and, when `error` is given, its number and what is
// wrong.
//
// `tap_source` and `hold_source` touch the centre of the object `script_target` names; when
// there is none the run fails and ends. `type` enters TEXT into the focused text field; with
// no field focused the run fails and ends. `state` writes the program's state record to FILE
// (`AppLoopOptions::write_state`); when it cannot the run fails and ends. `suspend MS` sends the
// app a Suspend, waits MS and sends it a Resume.
//
// A line `try STEP` plays STEP, and when STEP finds nothing to act on (no object of the name, no
// focused text field) the run goes on with the next step instead of failing. An unknown STEP
// is still a bad line.
std::optional<std::vector<ScriptStep>> parse_script(const std::string& text,
                                                    std::string* error = nullptr);

// The top-most visible object on the stage whose text or asset path ends with `name` and that a
// touch at its centre reaches (`Input::reaches`: inside its ancestors' clips, not under an
// object that listens, such as a dialog's dim), or null.
std::shared_ptr<DisplayObject> script_target(const std::string& name);
// The centre of an object's box in content coordinates (of its children's box for a group).
Point content_centre(const DisplayObject& object);

}  // namespace platform
