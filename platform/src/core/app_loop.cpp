// The event loop of the program: SDL events in, frames out.
//
// [SECTION] helpers
// [SECTION] script player
// [SECTION] event pump
// [SECTION] pacing and start-up messages
// [SECTION] script lookups and parsing
// [SECTION] the loop

#include "platform/app_loop.hpp"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace platform {

namespace {

// [SECTION] helpers ------------------------------------------------------------------------

std::atomic<bool> g_quit{false};

// The shortest time a scripted tap stays down. The release waits for the first update after it, so
// the real hold runs on to the next frame.
constexpr double kTapHoldMs = 50;
constexpr double kDragMs = 300;

std::optional<double> number(const std::string& word) {
  double v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // The whole word must be a finite number: "12px" stops early and is refused, and "inf" and "nan"
  // parse but fail the last test.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::string key_name(SDL_Keycode key) {
  // Keys that share a meaning share a name, such as Escape and the Android back key. Keys not
  // listed get SDL's own name in lower case, so F1 becomes "f1". parse_script checks `key` steps
  // against this same mapping.
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "back";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    case SDLK_SPACE:
      return "space";
    case SDLK_TAB:
      return "tab";
    case SDLK_BACKSPACE:
      return "deleteBack";
    case SDLK_DELETE:
      return "deleteForward";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    default:
      break;
  }
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The line after its first `words` words and the blanks that follow them.
std::string rest_after(const std::string& line, int words) {
  // Works on the raw line instead of split words, so blanks inside the remainder survive:
  // "hold_source 500 My  button " after 2 words gives "My  button", with both inner blanks. A line
  // with too few words gives an empty text.
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t i = 0;
  for (int n = 0; n < words; ++n) {
    while (i < line.size() && blank(line[i])) ++i;
    while (i < line.size() && !blank(line[i])) ++i;
  }
  while (i < line.size() && blank(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && blank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// A key goes to the focused text field first, else to the key listeners.
void route_key(const std::string& name, KeyPhase phase) {
  // While a field has the focus, key releases are dropped too. The focus is looked up for each
  // phase, so if a Down ends the focus, its Up goes to the key listeners.
  if (keyboard_focus()) {
    if (phase == KeyPhase::Down) native::keyboard_key(name);
    return;
  }
  input().key(KeyEvent{name, phase});
}

// [SECTION] script player ------------------------------------------------------------------

// The visible objects on the stage whose text or asset path ends with `name`, top-most first.
std::vector<ObjectPtr> named_objects(const std::string& name) {
  std::vector<ObjectPtr> out;
  // Every text ends with the empty string, so an empty name would otherwise match every visible
  // object.
  if (name.empty()) return out;
  auto matches = [&](const DisplayObject& o) {
    if (o.source.ends_with(name)) return true;
    auto* text = dynamic_cast<const Text*>(&o);
    return text != nullptr && text->text().ends_with(name);
  };
  // Drawn last is top-most: walk children from the last one down.
  std::function<void(const ObjectPtr&)> walk = [&](const ObjectPtr& o) {
    // A hidden group ends the walk here, and its children are not visited.
    if (!o->visible) return;
    if (auto* g = dynamic_cast<const Group*>(o.get())) {
      const auto& children = g->children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) walk(*it);
    }
    // A group is added after its children because they are drawn over it; this keeps the list
    // ordered from top to bottom.
    if (matches(*o) && o->effectively_visible()) out.push_back(o);
  };
  const auto& layers = stage().root().children();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) walk(*it);
  return out;
}

// Plays a parsed script against the loop's clock.
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptStep> steps, std::function<bool(const std::string&)> write_state)
      : steps_(std::move(steps)), write_state_(std::move(write_state)) {}

  bool done() const { return index_ >= steps_.size(); }

  // Runs what is due at loop time `now`; false when a step failed.
  bool update(double now, Renderer& renderer) {
    bool ok = true;
    // Steps that finish at once, such as key or type, run one after another within a single call;
    // the loop stops at the first step that needs more time. Each step's clock starts at the `now`
    // of the call that begins it, so a wait of 100 begun at 1000 ends with the first update at
    // 1100 or later, and the overshoot is not taken off the next step.
    while (!done()) {
      const ScriptStep& s = steps_[index_];
      if (!started_) {
        started_ = true;
        start_ = now;
        begin(s, renderer, ok);
      }
      // fail has already moved index_ to the end, so the step must not be advanced as well.
      if (failed_) break;
      if (!progress(s, now - start_)) break;
      ++index_;
      started_ = false;
    }
    return ok;
  }

 private:
  void begin(const ScriptStep& s, Renderer& renderer, bool& ok) {
    switch (s.kind) {
      case ScriptStep::Kind::Tap:
      case ScriptStep::Kind::Drag:
        press({s.x1, s.y1});
        break;
      case ScriptStep::Kind::TapSource:
      case ScriptStep::Kind::HoldSource: {
        if (auto target = script_target(s.text)) {
          press(content_centre(*target));
          break;
        }
        if (s.may_find_nothing) {
          spdlog::info("script line {}: try: nothing to tap ends with \"{}\"", s.line, s.text);
          // No touch was begun, so progress must finish this step without sending an Ended. The
          // flag tells it so and is cleared there.
          skipped_ = true;
          break;
        }
        // The count tells two failures apart: nothing on screen has the name, or something has it
        // but a tap at its centre would land elsewhere.
        const std::size_t shown = named_objects(s.text).size();
        if (shown == 0)
          spdlog::error("script line {}: nothing visible ends with \"{}\"", s.line, s.text);
        else
          spdlog::error(
              "script line {}: a tap reaches nothing that ends with \"{}\" ({} shown, covered "
              "or clipped)",
              s.line, s.text, shown);
        fail(ok);
        break;
      }
      case ScriptStep::Kind::State: {
        bool written = false;
        // `written` stays false when no callback was given, or when the callback returns false or
        // does not run to its end; each of these fails the step.
        runtime().guarded([&] { written = write_state_ && write_state_(s.text); });
        if (!written) {
          spdlog::error("script line {}: state {} could not be written", s.line, s.text);
          fail(ok);
        }
        break;
      }
      case ScriptStep::Kind::Type:
        if (!native::keyboard_text(s.text)) {
          if (s.may_find_nothing) {
            spdlog::info("script line {}: try: no text field has the focus", s.line);
            break;
          }
          spdlog::error("script line {}: type: no text field has the focus", s.line);
          fail(ok);
        }
        break;
      case ScriptStep::Kind::Key:
        runtime().guarded([&] {
          route_key(s.text, KeyPhase::Down);
          route_key(s.text, KeyPhase::Up);
        });
        break;
      case ScriptStep::Kind::Screenshot:
        // Drawn afresh, because earlier steps of the same update may have changed the stage since
        // the last frame. A failed save makes the run's status 1 but, unlike fail, lets the script
        // go on.
        renderer.draw(stage());
        if (!renderer.save_png(s.text)) {
          spdlog::error("script line {}: screenshot {} could not be written", s.line, s.text);
          ok = false;
        }
        break;
      case ScriptStep::Kind::Suspend:
        runtime().guarded([] { input().app_event(AppEventKind::Suspend); });
        break;
      case ScriptStep::Kind::Wait:
        break;
    }
  }

  void press(Point p) {
    touch_ = input().new_touch_id();
    // A tap is released at this remembered point, even if its target has moved in the meantime.
    at_ = p;
    runtime().guarded([&] { input().touch(TouchPhase::Began, p, touch_); });
  }

  // A failed step ends the run: what follows it would act on the wrong screen.
  void fail(bool& ok) {
    // The false result gives the run status 1, and the quit request ends the loop once the current
    // frame has been stepped and drawn.
    ok = false;
    failed_ = true;
    index_ = steps_.size();
    request_quit();
  }

  // Moves a step on; true once it is finished.
  bool progress(const ScriptStep& s, double elapsed) {
    if (failed_) return true;
    if (skipped_) {
      skipped_ = false;
      return true;
    }
    switch (s.kind) {
      case ScriptStep::Kind::Tap:
      case ScriptStep::Kind::TapSource:
      case ScriptStep::Kind::HoldSource: {
        const double hold = s.kind == ScriptStep::Kind::HoldSource ? s.ms : kTapHoldMs;
        if (elapsed < hold) return false;
        runtime().guarded([&] { input().touch(TouchPhase::Ended, at_, touch_); });
        return true;
      }
      case ScriptStep::Kind::Drag: {
        // The finger moves in a straight line over kDragMs. From x 100 to 400, it is at 250 after
        // 150 ms. The cap at 1 keeps a late frame from overshooting the end, and the last update
        // sends both the final Moved and the Ended.
        float f = static_cast<float>(std::min(1.0, elapsed / kDragMs));
        Point p{s.x1 + (s.x2 - s.x1) * f, s.y1 + (s.y2 - s.y1) * f};
        runtime().guarded([&] {
          if (f > 0) input().touch(TouchPhase::Moved, p, touch_);
          if (f >= 1) input().touch(TouchPhase::Ended, p, touch_);
        });
        return f >= 1;
      }
      case ScriptStep::Kind::Wait:
        return elapsed >= s.ms;
      case ScriptStep::Kind::Suspend:
        if (elapsed < s.ms) return false;
        runtime().guarded([] { input().app_event(AppEventKind::Resume); });
        return true;
      case ScriptStep::Kind::Key:
      case ScriptStep::Kind::Screenshot:
      case ScriptStep::Kind::Type:
      case ScriptStep::Kind::State:
        return true;
    }
    return true;
  }

  std::vector<ScriptStep> steps_;
  std::function<bool(const std::string&)> write_state_;
  std::size_t index_ = 0;
  bool started_ = false;
  bool failed_ = false;
  bool skipped_ = false;  // a `try` step that found nothing
  double start_ = 0;
  int touch_ = 0;
  Point at_;
};

// [SECTION] event pump ---------------------------------------------------------------------

// Turns SDL events into the platform's input.
class EventPump {
 public:
  explicit EventPump(Renderer& r) : renderer_(r) {}

  void poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) runtime().guarded([&] { handle(e); });
  }

  // Sleeps up to `ms` or until an event comes, then handles what came.
  void wait(int ms) {
    SDL_Event e;
    // The wait takes the event off SDL's queue, so it is handled here before poll goes through the
    // rest.
    if (SDL_WaitEventTimeout(&e, ms)) runtime().guarded([&] { handle(e); });
    poll();
  }

 private:
  Point to_content(float wx, float wy) const {
    // Window coordinates to output pixels (they differ on high-density screens), then content.
    SDL_Window* w = SDL_GetWindowFromID(renderer_.window_id());
    // For a window 800 wide with 1600 output pixels and a scale of 2, wx = 400 becomes pixel 800
    // and then 400 content units past the screen's origin. Without a window the renderer's own
    // size is used, which makes the first ratio 1. Zero sizes and scales are replaced by 1 before
    // they divide.
    int ww = renderer_.width(), wh = renderer_.height();
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    float px = wx * renderer_.width() / std::max(1, ww);
    float py = wy * renderer_.height() / std::max(1, wh);
    const ContentMetrics& m = stage().metrics();
    float s = m.scale > 0 ? m.scale : 1;
    return {m.screen_origin_x + px / s, m.screen_origin_y + py / s};
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        g_quit = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        input().app_event(AppEventKind::Suspend);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        input().app_event(AppEventKind::Resume);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            input().app_event(AppEventKind::Suspend);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            // SDL also sends SHOWN for a window that was never minimised, so a Resume can go out
            // here with no Suspend before it.
            renderer_.invalidate();
            input().app_event(AppEventKind::Resume);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            renderer_.invalidate();
            // The size comes from the renderer, in output pixels, and not from the event, whose
            // numbers are window coordinates.
            stage().set_window_size(renderer_.width(), renderer_.height());
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            renderer_.invalidate();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of finger touches. Those are skipped here and in the
        // cases below, since the finger events already deliver them and each touch would count
        // twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // A press while a touch is still recorded means its release was not seen. The old touch is
        // cancelled before its id is overwritten, or nothing could end it later.
        if (mouse_touch_) input().touch(TouchPhase::Cancelled, {}, mouse_touch_);
        mouse_touch_ = input().new_touch_id();
        input().touch(TouchPhase::Began, to_content(e.button.x, e.button.y), mouse_touch_);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_touch_) break;
        input().touch(TouchPhase::Moved, to_content(e.motion.x, e.motion.y), mouse_touch_);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!mouse_touch_) break;
        input().touch(TouchPhase::Ended, to_content(e.button.x, e.button.y), mouse_touch_);
        mouse_touch_ = 0;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        finger(e.tfinger);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key gives one Down and one Up.
        if (e.key.repeat) break;
        route_key(key_name(e.key.keysym.sym),
                  e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up);
        break;
      case SDL_TEXTINPUT:
        // Typed characters arrive here, with shift and the keyboard layout applied, separately
        // from the key events for the same presses.
        native::keyboard_text(e.text.text);
        break;
      default:
        break;
    }
  }

  void finger(const SDL_TouchFingerEvent& f) {
    // SDL reports fingers as fractions of the window, so 0.5 across a window 800 wide is window
    // coordinate 400, which to_content then converts like a mouse position.
    Point p =
        to_content(f.x * static_cast<float>(window_w()), f.y * static_cast<float>(window_h()));
    if (f.type == SDL_FINGERDOWN) {
      int id = input().new_touch_id();
      fingers_[f.fingerId] = id;
      input().touch(TouchPhase::Began, p, id);
      return;
    }
    auto it = fingers_.find(f.fingerId);
    // A finger whose press was not recorded has no touch to move or end.
    if (it == fingers_.end()) return;
    int id = it->second;
    if (f.type == SDL_FINGERUP) {
      // The entry goes before the listeners run, so it is gone even if one of them throws. The id
      // was copied first because erasing makes `it` invalid.
      fingers_.erase(it);
      input().touch(TouchPhase::Ended, p, id);
    } else {
      input().touch(TouchPhase::Moved, p, id);
    }
  }

  int window_w() const {
    int w = renderer_.width(), h = 0;
    if (SDL_Window* win = SDL_GetWindowFromID(renderer_.window_id()))
      SDL_GetWindowSize(win, &w, &h);
    return w;
  }
  int window_h() const {
    int w = 0, h = renderer_.height();
    if (SDL_Window* win = SDL_GetWindowFromID(renderer_.window_id()))
      SDL_GetWindowSize(win, &w, &h);
    return h;
  }

  Renderer& renderer_;
  // 0 while no left-button touch is in progress.
  int mouse_touch_ = 0;
  std::map<SDL_FingerID, int> fingers_;
};

// [SECTION] pacing and start-up messages -----------------------------------------------------

// How long the loop waits on the network at a time while a window may have events.
constexpr double kEventSliceMs = 4;

// Spends the time until `due` (system time) waiting: on the sockets of transfers in flight,
// so that a reply reaches its listener as it arrives, else on window events.
void wait_until(double due, EventPump& pump, bool headless) {
  for (;;) {
    const double left = due - system_time_ms();
    // Less than a millisecond counts as due: the delays below take whole milliseconds, so the rest
    // would round to 0 and the loop would spin.
    if (left < 1 || g_quit) return;
    // With 10 ms left, a window run waits in slices of about 4, 4 and 2 ms and polls after each,
    // so window events are not held up by a network wait. A headless run asks for all 10 at once.
    const double slice = headless ? left : std::min(left, kEventSliceMs);
    bool waited = false;
    runtime().guarded([&] { waited = http::wait_for_replies(slice); });
    if (!waited) {
      if (headless)
        SDL_Delay(static_cast<Uint32>(slice));
      else
        pump.wait(static_cast<int>(slice));
    }
    pump.poll();
  }
}

// Why no window opened, in words a user can act on.
void say_no_display() {
  std::string tried;
  // A driver named in the environment is the one SDL was told to use, so it is reported alone;
  // otherwise the list holds every driver built into SDL.
  if (const char* chosen = SDL_getenv("SDL_VIDEODRIVER")) {
    tried = chosen;
  } else {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      if (!tried.empty()) tried += ", ";
      tried += SDL_GetVideoDriver(i);
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  spdlog::error(
      "no display: the window could not be opened with video driver {} (tried: {}). "
      "Run with --headless for no window (video driver dummy), or set DISPLAY.",
      driver ? driver : "none", tried.empty() ? "none" : tried);
}

}  // namespace

// [SECTION] script lookups and parsing -----------------------------------------------------

void request_quit() {
  g_quit = true;
}

std::shared_ptr<DisplayObject> script_target(const std::string& name) {
  // Objects are tried from the top down, and one that is covered at its centre is passed over in
  // favour of a lower match that a touch does reach.
  for (auto& o : named_objects(name))
    if (input().reaches(*o, content_centre(*o))) return o;
  return nullptr;
}

Point content_centre(const DisplayObject& object) {
  // The bounds of a group sized by its children are averaged as they are. Other objects take the
  // middle of their local box and convert it, so their position, scale and rotation count.
  if (object.sized_by_children()) {
    Bounds b = object.content_bounds();
    return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
  }
  Bounds box = object.local_box();
  return object.local_to_content({(box.x_min + box.x_max) / 2, (box.y_min + box.y_max) / 2});
}

std::optional<std::vector<ScriptStep>> parse_script(const std::string& text, std::string* error) {
  // The first bad line rejects the whole script, so no step of a faulty script runs. A text with
  // nothing but blank lines and comments gives an empty list, which is not an error.
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  auto fail = [&](const std::string& why) -> std::optional<std::vector<ScriptStep>> {
    if (error) *error = "line " + std::to_string(n) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++n;
    // Word splitting would swallow the carriage return of a Windows line ending, but rest_after
    // does not count it as a blank and would leave it at the end of a name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // `#` starts a comment only as a line's first character after blanks. In "tap 1 2 # ok" it is
    // an extra word, and the step is refused.
    if (w.empty() || w[0][0] == '#') continue;
    ScriptStep s;
    s.line = n;
    if (w[0] == "try") {
      if (w.size() < 2) return fail("try needs a step");
      s.may_find_nothing = true;
      // The prefix is taken off both the line and the word list, so the code below counts words
      // from the command: "try tap_source OK" leaves "tap_source OK", whose rest is "OK". The flag
      // affects tap_source, hold_source and type steps.
      line = rest_after(line, 1);
      w.erase(w.begin());
    }
    // A reference into `w`, so it is bound after the erase above, and `w` must not change while it
    // is in use.
    const std::string& cmd = w[0];
    auto numbers = [&](std::size_t count, std::vector<double>& out) {
      // The count must match exactly, so surplus words are refused as well as missing ones.
      if (w.size() != count + 1) return false;
      for (std::size_t i = 1; i <= count; ++i) {
        auto v = number(w[i]);
        if (!v) return false;
        out.push_back(*v);
      }
      return true;
    };
    std::vector<double> v;
    if (cmd == "tap") {
      if (!numbers(2, v)) return fail("tap needs X Y");
      s.kind = ScriptStep::Kind::Tap;
      s.x1 = static_cast<float>(v[0]), s.y1 = static_cast<float>(v[1]);
    } else if (cmd == "drag") {
      if (!numbers(4, v)) return fail("drag needs X1 Y1 X2 Y2");
      s.kind = ScriptStep::Kind::Drag;
      s.x1 = static_cast<float>(v[0]), s.y1 = static_cast<float>(v[1]);
      s.x2 = static_cast<float>(v[2]), s.y2 = static_cast<float>(v[3]);
    } else if (cmd == "wait") {
      if (!numbers(1, v) || v[0] < 0) return fail("wait needs MS (0 or more)");
      s.kind = ScriptStep::Kind::Wait;
      s.ms = v[0];
    } else if (cmd == "key") {
      if (w.size() != 2) return fail("key needs NAME");
      // A name is one the loop gives a real key, so the step reaches what a key press would.
      const SDL_Keycode code = SDL_GetKeyFromName(w[1].c_str());
      // These four are names of our own that SDL does not know. Any other name must come back from
      // key_name unchanged: "escape" is refused because that key is called "back", and "Up"
      // because SDL ignores case but the listeners are given "up".
      const bool named =
          w[1] == "back" || w[1] == "enter" || w[1] == "deleteBack" || w[1] == "deleteForward";
      if (!named && (code == SDLK_UNKNOWN || key_name(code) != w[1]))
        return fail("unknown key " + w[1]);
      s.kind = ScriptStep::Kind::Key;
      s.text = w[1];
    } else if (cmd == "screenshot") {
      // The file name is a single word, so a path with a blank in it is refused.
      if (w.size() != 2) return fail("screenshot needs FILE");
      s.kind = ScriptStep::Kind::Screenshot;
      s.text = w[1];
    } else if (cmd == "tap_source") {
      if (w.size() < 2) return fail("tap_source needs NAME");
      s.kind = ScriptStep::Kind::TapSource;
      s.text = rest_after(line, 1);
    } else if (cmd == "hold_source") {
      // The word count is checked before w[1] is read. In "hold_source 500 My button" the time is
      // 500 and the name "My button".
      auto ms = w.size() >= 3 ? number(w[1]) : std::nullopt;
      if (!ms || *ms < 0) return fail("hold_source needs MS (0 or more) and NAME");
      s.kind = ScriptStep::Kind::HoldSource;
      s.ms = *ms;
      s.text = rest_after(line, 2);
    } else if (cmd == "type") {
      if (w.size() < 2) return fail("type needs TEXT");
      s.kind = ScriptStep::Kind::Type;
      s.text = rest_after(line, 1);
    } else if (cmd == "suspend") {
      if (!numbers(1, v) || v[0] < 0) return fail("suspend needs MS (0 or more)");
      s.kind = ScriptStep::Kind::Suspend;
      s.ms = v[0];
    } else if (cmd == "state") {
      if (w.size() != 2) return fail("state needs FILE");
      s.kind = ScriptStep::Kind::State;
      s.text = w[1];
    } else {
      return fail("unknown command " + cmd);
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

// [SECTION] the loop -----------------------------------------------------------------------

int run_app_loop(const AppLoopOptions& opt, const std::function<void()>& start) {
  // The flag belongs to the process, so one left set by an earlier run would end this one after
  // its first frame. A quit requested before this call is dropped.
  g_quit = false;
  std::optional<ScriptPlayer> script;
  // The script is read and parsed before SDL starts, so a bad one returns 1 without opening a
  // window.
  if (!opt.script.empty()) {
    std::ifstream f(opt.script, std::ios::binary);
    if (!f) {
      spdlog::error("script {} could not be read", opt.script);
      return 1;
    }
    std::stringstream text;
    text << f.rdbuf();
    std::string why;
    auto steps = parse_script(text.str(), &why);
    if (!steps) {
      spdlog::error("script {}: {}", opt.script, why);
      return 1;
    }
    script.emplace(std::move(*steps), opt.write_state);
  }

  // The dummy driver is chosen only when the environment names none, and before the renderer is
  // created, as SDL reads the hint when video starts.
  if (opt.headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    spdlog::error("SDL events could not start: {}", SDL_GetError());
    return 1;
  }
  std::unique_ptr<Renderer> renderer =
      opt.headless ? Renderer::create_headless(opt.window_width, opt.window_height)
                   : Renderer::create_window(opt.window_width, opt.window_height, opt.title);
  if (!renderer) {
    if (!opt.headless) say_no_display();
    return 1;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver()) {
    const std::string_view name(driver);
    if (!opt.headless && (name == "offscreen" || name == "dummy"))
      spdlog::warn(
          "no display: the window is drawn but shown nowhere (video driver {}); run with "
          "--headless, or set DISPLAY",
          driver);
    else
      spdlog::info("video driver {}{}", driver, opt.headless ? " (headless)" : "");
  }
  // A window keeps copies of its frames only when something will save them.
  if (!opt.headless) renderer->set_capture_frames(!opt.screenshot.empty() || script.has_value());
  // The stage gets the real output size before `start` runs, so a layout made there uses it.
  stage().set_window_size(renderer->width(), renderer->height());
  if (!opt.headless) SDL_StartTextInput();

  // Runs before the Start event, so that listeners added by `start` receive it.
  runtime().guarded(start);
  input().app_event(AppEventKind::Start);

  EventPump pump(*renderer);
  int status = 0;
  const double loop_start = system_time_ms();
  double next_frame = loop_start;
  bool first_shown = false;
  for (;;) {
    // Input and script steps come before the step and the draw, so their effects show in the same
    // frame. `status` goes from 0 to 1 and is not set back.
    pump.poll();
    double elapsed = system_time_ms() - loop_start;
    if (script && !script->update(elapsed, *renderer)) status = 1;
    runtime().step_real();
    renderer->draw(stage());
    // A draw call may produce no frame, so the message and the callback wait for the first one
    // that does, and then happen once.
    if (!first_shown && renderer->last_frame_drawn()) {
      first_shown = true;
      spdlog::info("first frame shown");
      if (opt.after_first_frame) runtime().guarded(opt.after_first_frame);
    }
    if (opt.exit_requested && opt.exit_requested()) g_quit = true;
    // Checked after the draw, so the last frame shows the final step. A run_ms of 0 or less sets
    // no time limit.
    if (g_quit || (opt.run_ms > 0 && system_time_ms() - loop_start >= opt.run_ms)) break;
    // The deadline moves on from the previous deadline and not from the present time: a frame that
    // ends 5 ms late gets a wait 5 ms shorter, and small delays do not add up.
    next_frame += Runtime::kFrameMs;
    if (next_frame < system_time_ms() - Runtime::kFrameMs)
      next_frame = system_time_ms();  // fell behind: do not try to catch up
    wait_until(next_frame, pump, opt.headless);
  }

  // Saves the last frame drawn by the loop; for a window this relies on the frame capture switched
  // on above.
  if (!opt.screenshot.empty() && !renderer->save_png(opt.screenshot)) {
    spdlog::error("screenshot {} could not be written", opt.screenshot);
    status = 1;
  }
  if (!opt.headless) SDL_StopTextInput();
  return status;
}

}  // namespace platform
