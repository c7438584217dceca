#pragma once
// One numbered safe of the bonus: a view with the safe sprite, its number, and the hidden text
// that shows its multiplier once it has opened.

#include <functional>
#include <memory>
#include <string>

#include "engine/korvane-vorlanbox/pelmora/gui.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox {
class MainObject;
}

namespace app::engine::korvane_vorlanbox::lib {

// How a safe opens: plainly, as the last pick, or as the winner.
enum class OpenMode { Plain, Last, Winner };
// Whether the opened safe calls the next single-pick step once it has shown its multiplier.
enum class Advance { No, Yes };

inline constexpr float kSafeScale = 0.8f;
inline constexpr double kRevealHoldMs = 1000;  // from the multiplier shown to the next step
inline constexpr double kSlideOutMs = 500;

class Safe {
 public:
  Safe(MainObject& main, int number, float x, float y);
  ~Safe();
  Safe(const Safe&) = delete;
  Safe& operator=(const Safe&) = delete;

  MainObject& main;
  int index;  // its number, 1 ... 24
  float x, y;
  platform::GroupPtr view;
  pelmora::gui::SafeSpritePtr sprite;
  platform::TextPtr number_text;
  platform::TextPtr content_text;
  platform::ListenerId tap_event_listener = 0;
  platform::ListenerId animation_event_listener = 0;

  // Plays the sequence and listens to its end; does nothing while a listener is attached.
  void animate(const std::string& sequence, Advance advance = Advance::No,
               OpenMode mode = OpenMode::Plain);
  void animation_listener_clear();
  void tap_listener_clear();
  // A tap calls `safe_selection_next(position)` of the main object.
  void buttonize(int position);
  // Moves and scales the view over `time`, then calls `on_complete`.
  void transition(float to_x, float to_y, float x_scale, float y_scale, double time,
                  std::function<void()> on_complete);
  // Slides the view 900 right and 44 down in 500 ms, then removes it.
  void transition_out();
  // Removes the view with its sprite, listeners and transitions.
  void remove();

 private:
  void animation_end(const std::string& sequence, Advance advance, OpenMode mode);
};

}  // namespace app::engine::korvane_vorlanbox::lib
