#pragma once
// grimparty's red-or-black gamble: a modal overlay over the slot scene in which the player
// stakes the spin's win on the colour of a card the server draws, up to ten guesses. A right
// guess doubles the win and offers the next guess; a wrong one loses it; BACK leaves. The
// overlay shows the drawn suits (the last six kept on the scene between openings), the win and
// the credits, and hands its last reply back to the scene once.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/wistrel-slot/grimparty/gamble/lib/button.hpp"
#include "engine/wistrel-slot/grimparty/lib/led.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::main {

inline constexpr const char* kSceneName = "engine.wistrel-slot.grimparty.gamble.main";
inline constexpr int kLastRound = 10;
inline constexpr std::size_t kHistorySlots = 6;
inline constexpr double kWrongMs = 1200;
inline constexpr double kLogoRestartMs = 4000;

enum class Stage {
  Opening,   // fading in
  Choosing,  // RED and BLACK take a guess
  Waiting,   // a guess is out
  Revealed,  // the drawn card shows; its outcome follows
  Right,     // the right guess's outcome shows; the next round or the finish follows
  Wrong,     // the wrong guess's outcome shows; the finish follows
  Finished,
};

// The overlay's state while it is open.
struct Gamble {
  Stage stage = Stage::Opening;
  int round = 1;
  std::string choice;
  nlohmann::json result;             // the last usable reply; null before any
  std::vector<std::string> history;  // kHistorySlots suit letters, "" for an empty slot
  std::int64_t spin_win = 0;
  grimparty::lib::button::ButtonPtr back;
  lib::button::ChoiceButtonPtr red, black;
  std::unique_ptr<grimparty::lib::led::Led> credits, win, gamble_to_win;
  std::shared_ptr<platform::EmbossedText> round_text, round_bet;
  platform::SpritePtr logo, card_face, card_back;
  std::vector<platform::SpritePtr> history_faces, history_backs;
};

// The gamble open now, or null.
const Gamble* running();

// Registers the overlay scene under its name.
void register_scene();

}  // namespace app::engine::wistrel_slot::grimparty::gamble::main
