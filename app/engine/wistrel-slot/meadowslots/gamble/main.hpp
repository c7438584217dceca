#pragma once
// The card gamble of meadowslots: a modal overlay over the slot scene in which the dealer's card
// is dealt face up and four cards face down; the player picks one, and the server says whether
// it beat the dealer's and what that pays. A won round can be gambled again, up to ten rounds,
// or collected with BACK; a lost one ends the gamble. The overlay hands the last reply back to
// the scene once.

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/config.hpp"
#include "engine/wistrel-slot/meadowslots/gamble/gui.hpp"
#include "engine/wistrel-slot/meadowslots/lib/button.hpp"
#include "engine/wistrel-slot/meadowslots/lib/led.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"

namespace app::engine::wistrel_slot {
namespace lib {
struct Config;
}
namespace main {
class MainObject;
}
}  // namespace app::engine::wistrel_slot

namespace app::engine::wistrel_slot::meadowslots::gamble::main {

inline constexpr const char* kSceneName = "engine.wistrel-slot.meadowslots.gamble.main";

inline constexpr int kRounds = 10;
inline constexpr double kResultDelayMs = 1150;  // from the round reply to the won or lost display
inline constexpr double kRevealStepMs = 200;    // from the picked card's stop to the other three
inline constexpr double kFinishDelayMs = 1200;  // after a loss or the last round's win
inline constexpr double kLogoRepeatMs = 4000;
inline constexpr double kGambleFadeInMs = 400;

// Where a player's card comes to rest (card layer units): x by position, one y for all.
inline constexpr std::array<float, 4> kCardX = {-70, 72, 214, 356};
inline constexpr float kCardY = 70;

// The state of one opening.
struct State {
  int max = kRounds;
  int round = 1;
  nlohmann::json result;  // the latest usable reply, begin or round; null before any
  int selected_card = 0;  // 1 to 4
  bool show_selected_card = false;
  bool can_start_round = true;  // the round-start join: one side is in
  bool round_started = false;   // an opening animation runs, the dealer's card not yet sent
};

// The request that failed and is offered again.
enum class Retry { None, Begin, Pick };

// The overlay of one opening: its state and what it shows.
class Overlay {
 public:
  Overlay(wistrel_slot::main::MainObject& main, wistrel_slot::lib::Config& running,
          std::function<void()> complete_handler, platform::Group& parent,
          platform::Lifetime& lifetime);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Round 1: BACK disabled, the first begin sent.
  void start();
  // The scene hid: the display goes, the loops stop, the sounds are freed, nothing more runs.
  void close();

  // The overlay's own configuration, made at this opening.
  const config::Config& configuration() const { return config_; }

  State data;
  Retry retry = Retry::None;
  bool finished = false;

  platform::GroupPtr group, animation_layer, card_layer, face_layer, button_layer;
  platform::SpritePtr woman, fan, chest, logo;
  std::array<platform::SpritePtr, 4> cards{}, faces{};
  std::array<platform::ButtonPtr, 4> card_buttons{};
  platform::SpritePtr dealer_card, dealer_face;
  std::unique_ptr<lib::led::Led> credits_led, win_led, to_win_led;
  std::shared_ptr<platform::EmbossedText> round_counter, stake_text;
  lib::button::ButtonPtr back, gamble;

 private:
  void build();
  void send_begin();
  void begin_success(const nlohmann::json& reply);
  void begin_error();
  void join();
  void opening_animation();
  void show_dealer_card();
  void show_user_cards();
  void make_card_buttons();
  void select_card(int position);
  void round_success(const nlohmann::json& reply);
  void round_error();
  void turn_user_cards(const std::vector<int>& positions);
  void win();
  void lose();
  void gamble_press();
  void next_round();
  void hide_dealer_card();
  void hide_user_cards();
  void finish();
  void offer_back(bool enabled);
  void show_gamble(bool shown);
  void stop_loop(int& channel);
  void after(double ms, std::function<void()> fn);

  wistrel_slot::main::MainObject& main_;
  wistrel_slot::lib::Config& running_;
  std::function<void()> complete_handler_;
  platform::Group& parent_;
  platform::Lifetime& lifetime_;
  config::Config config_;
  std::unique_ptr<gui::Gui> gui_;
  int dealer_loop_ = 0, cards_loop_ = 0;  // the channels of the two flight loops
  platform::ListenerId dealer_listener_ = 0;
  std::array<platform::ListenerId, 4> card_listener_{};
  bool woman_playing_ = false;
  bool cards_left_ = false;  // the first leaving card of this round has arrived
  bool cards_leaving_ = false;
};

// The overlay shown now, or null.
const Overlay* running();

// The usable begin reply: `wager` a whole number, `dealer` a card record and any `player` one
// the player record takes.
bool usable_begin(const nlohmann::json& reply);
// The usable round reply: four card records in `cards`, a whole `win` and any `player` usable.
bool usable_round(const nlohmann::json& reply);

void register_scene();

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::main
