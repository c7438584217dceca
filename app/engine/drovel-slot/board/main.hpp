#pragma once
// The dice-race board: a modal overlay over the slot scene that plays a board award's turns. A
// robber and a cop race round a ring of 18 squares; each robber landing adds its square's
// multiplier, the cop's landing may open the jail, whose verdict frees the robber, compensates
// him (3 more) or busts him, which ends the board with Collect. It sends nothing and moves no
// credits: Collect hands over to its owner once, then the overlay fades out.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/drovel-slot/board/passage.hpp"
#include "engine/drovel-slot/bonus_award.hpp"
#include "platform/display.hpp"

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
}
namespace board {

inline constexpr std::string_view kSceneName = "engine.drovel-slot.board.main";

// The board's timings, ms.
inline constexpr double kDieSpinMs = 500;
inline constexpr double kStepMs = 300;
inline constexpr double kNextTurnMs = 500;
inline constexpr double kFightMs = 1000;
inline constexpr double kFlickerMs = 100;
inline constexpr double kVerdictMs = 3000;
inline constexpr double kCollectMs = 2000;
inline constexpr double kCloseFadeMs = 400;

inline constexpr const char* kReady = "Press start to spin the dice";

struct Params {
  std::function<void()> complete_handler;            // called once, when Collect is pressed
  std::int64_t win_amount = 0;                       // the reply's `bet`: the stake
  nlohmann::json bonus_award;                        // `symbol_count` and `play_list`, checked
  std::vector<std::array<std::int64_t, 18>> boards;  // the title's `game_boards`
  std::shared_ptr<generic_5x5::Config> config;       // the running family configuration
};

// The overlay's state, while it is shown.
struct Board {
  std::int64_t stake = 0;
  std::int64_t multiplier = 0;
  std::int64_t total = 0;
  int number = 1;  // the board played, from 1
  std::array<std::int64_t, 18> multipliers{};
  std::deque<BoardTurn> play_list;
  std::optional<BoardTurn> current;
  int steps_left = 0;
  std::unique_ptr<Passage> cop, robber;
  assets::gui::LabelledButtonPtr start_button, collect_button;
  assets::gui::ShadowTextPtr message, stake_text, total_text, multiplier_text, verdict_text;
  platform::SpritePtr red_die, blue_die, fight;
  platform::ImagePtr start_mark, jail_cell;
  platform::GroupPtr jail_view;
  std::array<platform::ImagePtr, 3> lit{};  // "bofin", "kesk", "zub"
};

// The board shown now, or null.
const Board* running();

// Shows the board over the current scene, modal, fading in over `fade_ms`; false when it
// cannot be shown.
bool open(Params params, double fade_ms);

// Registers the overlay scene under kSceneName.
void register_scene();

}  // namespace board
}  // namespace app::engine::drovel_slot
