#pragma once
// What the game overlays share (the bonus wheel; the board, the gamble and the feature intro to
// come): they are shown modal over the scene that opened them, and their owner's completion
// handler is called exactly once: with the overlay's own ending, or, when the overlay is hidden
// after the server already paid its award but before it ended, at once from inside the hide, so
// that the award is not lost. A hidden overlay calls nothing more.

#include <any>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace app::engine::game_core::overlay {

// Shows the overlay scene `name` over the current scene, modal, fading in over `fade_ms`, with
// `params` as its scene parameters; false when the scene manager refused (no such scene).
bool open(const std::string& name, std::any params, double fade_ms);

// The owner's completion handler of one showing of an overlay.
class Completion {
 public:
  using Handler = std::function<void(const nlohmann::json& event)>;

  Completion() = default;
  explicit Completion(Handler handler);

  // Hands `event` to the handler unless an event was handed over (or the overlay hidden) before.
  void complete(const nlohmann::json& event);
  // Marks the award paid: a hide before the completion hands over the event `owed` makes then.
  void paid(std::function<nlohmann::json()> owed);
  // Called from the overlay's hide: hands over what is owed, then forgets the handler.
  void hidden();

 private:
  Handler handler_;
  std::function<nlohmann::json()> owed_;
  bool completed_ = false;
};

}  // namespace app::engine::game_core::overlay
