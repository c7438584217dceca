#pragma once
// The red-or-black gamble: a modal overlay over the slot scene in which the player doubles the
// spin's win by guessing the colour of a hidden card, one round at a time, until a wrong guess,
// the eleventh right one or Collect. The server decides every round; the overlay reveals the
// card, doubles the amounts shown and hands the last round's win back to the scene once.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/game_core/red_black.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace main {
class MainObject;
}
namespace gamble {

inline constexpr std::string_view kSceneName = "engine.drovel-slot.gamble.main";

inline constexpr int kRounds = 11;
inline constexpr std::size_t kHistory = 5;
// After a reveal, ms: to the win step or the finish; after the last round's win step.
inline constexpr double kRevealMs = game_core::red_black::kRevealMs;
inline constexpr double kLastRoundMs = game_core::red_black::kNextRoundMs;
inline constexpr double kCloseFadeMs = 400;

inline constexpr const char* kPrompt = "Choose red or black to gamble, or take the win!";

struct Params {
  std::function<void()> complete_handler;  // called once, when the gamble ends
  main::MainObject* main = nullptr;        // the opener; its `gamble_win` gets the last win
};

enum class Stage { Choosing, Waiting, Revealing, FinalPause, Stuck, Closed };

// The card frame of a suit letter: "c" 3, "s" 4, "h" 5, "d" 6; nothing for any other.
std::optional<int> suit_frame(std::string_view suite);

// A round's reply as the overlay uses it, checked: its `win` and the frame of the suit sent
// (`suite`, else `dealer.suite`); nothing when either, or a `player` sent, is unusable.
struct Round {
  std::int64_t win = 0;
  int frame = 3;
};
std::optional<Round> read_round(const nlohmann::json& reply);

// The overlay's state while it is shown.
struct Gamble {
  int round_number = 1;
  std::int64_t win_amount = 0;  // the amount shown, doubled on each right guess
  std::optional<int> suit;      // the frame of the last revealed card
  nlohmann::json result;        // the last usable reply; null before any
  Stage stage = Stage::Choosing;
  float offset = 1;  // screen_h / 640
  assets::gui::ShadowTextPtr prompt, amount_label, amount, to_win_label, to_win, history_label;
  assets::gui::LabelledButtonPtr red, black, collect;
  platform::SpritePtr card;
  std::vector<platform::SpritePtr> history;  // the slots' cards, left to right
};

// The gamble shown now, or null.
const Gamble* running();
// The cards revealed in this run, newest first, at most 5.
const std::vector<int>& previous_cards();

// Shows the gamble over the current scene, modal; false when it cannot be shown.
bool open(Params params, double fade_ms);

void register_scene();

}  // namespace gamble
}  // namespace app::engine::drovel_slot
