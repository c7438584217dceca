#pragma once
// The blackjack table: the stake and its debits, one request per action, and the deal and
// settle sequence that plays each reply out card by card.
//
// Every debit of a hand is one take of the hand's ledger; a reply that completes the hand
// settles them, a failed request or an unusable reply gives them all back. The sequence's timers
// carry the hand's number, so a timer of a finished hand never acts on the next one.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "engine/nuv-blackjack/lib/card.hpp"
#include "engine/nuv-blackjack/result.hpp"
#include "platform/display.hpp"

namespace app {
struct Data;
}

namespace app::engine::nuv_blackjack {

namespace lib {
class Console;
class Dealer;
class Player;
}  // namespace lib

namespace main {

inline constexpr std::string_view kSceneName = "engine.nuv-blackjack.main";

// The table's stake steps: credits per step.
inline constexpr std::int64_t kStepCredits = 25;

// Half the stake, or one and a half of it, to the nearest credit with halves upward.
std::int64_t half_up(std::int64_t stake);
std::int64_t one_and_a_half_up(std::int64_t stake);

class MainObject : public game_core::Visit {
 public:
  // Builds the table for `data.game` with the run's configuration `config`.
  MainObject(Data& data, std::shared_ptr<lib::Config> config, std::int64_t game_id,
             platform::Group& scene_view);
  ~MainObject() override;

  // Show: the entry sounds and the back key.
  void show();
  // Hide: ends the visit; nothing of the table acts afterwards.
  void hide();

  // The console's calls.
  void deal();
  void hit();
  void stand();
  void double_();
  void split();
  void insurance();
  void bet_increase();
  void bet_decrease();
  void boost_button_press();
  // The post-play queue's call when it runs empty: the table waits for the player.
  void play_auto() {}

  std::shared_ptr<lib::Config> config;
  std::int64_t bet_index = 0;
  std::int64_t bet_value = 0;
  std::int64_t bet_amount = 0;
  Result result;
  std::deque<lib::CardRecord> deal_list;
  int dealer_count = 0;
  bool split_flag = false, hit_flag = false, double_flag = false, stand_flag = false,
       insurance_flag = false, over_21_flag = false, dealer_flip = false, hilo_flag = false;
  std::unique_ptr<lib::Dealer> dealer;
  std::unique_ptr<lib::Player> player;
  std::unique_ptr<lib::Console> console;
  platform::GroupPtr chip_holder;
  platform::ImagePtr split_sign;
  platform::TextPtr split_sign_text;
  game_core::StakeLedger ledger;
  std::int64_t bet_choices = 1;  // the bet choices known at entry: the highest step
  int hand_number = 0;           // the hand in play; bumped by every deal and abandon

 private:
  void build();
  void send(const std::string& action, std::int64_t index);
  void game_result(const nlohmann::json& reply);
  void game_abort();
  void award_process();
  void place_chips();
  void reset();
  void deal_card();
  void deal_complete();
  void settle();
  void player_update();
  void win_sizes();
  // Runs `fn` after `ms` unless the hand has changed or the visit ended.
  void after(double ms, std::function<void()> fn);
  void bet_sound();
  bool short_of(std::int64_t credits);
  std::int64_t stake() const { return bet_index * config_bet_modifier_; }
  std::int64_t config_bet_modifier_ = kStepCredits;
};

// The visit running now, or null.
MainObject* running();

// Whether this engine can play a title: its pack holds a table (a card table needs nothing of
// the game record beyond its key).
bool accepts(std::string_view index, const nlohmann::json& game);

// Registers the scene, the title packs and the engine with the routing.
void register_scene();

}  // namespace main
}  // namespace app::engine::nuv_blackjack
