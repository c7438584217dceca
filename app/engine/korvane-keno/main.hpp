#pragma once
// The keno scene: the player picks spots on the card, chooses a bet and plays; the server draws
// the balls, the launcher flies them onto the card (or into the pan), the ticket counts the hits,
// the win shows on the card, and the awards go to the post-play queue. Holding the play button
// switches to automatic play. One engine serves every keno title through its title pack.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "engine/korvane-keno/lib/card.hpp"
#include "engine/korvane-keno/lib/config.hpp"
#include "engine/korvane-keno/lib/console.hpp"
#include "engine/korvane-keno/lib/launcher.hpp"
#include "engine/korvane-keno/lib/ticket.hpp"

namespace app::engine::korvane_keno {

inline constexpr std::string_view kSceneName = "engine.korvane-keno.main";

// A `/keno_play` reply the scene can use.
struct KenoResult {
  std::vector<std::pair<int, bool>> ball_list;  // (number, matched) in draw order
  std::int64_t win = 0, bet = 0, match_count = 0;
  bool special_win = false;
  std::int64_t special_multiplier = 1;
  nlohmann::json awards;
};

// The reply's `keno_result` when it fits the game: exactly `ball_count` balls, each a whole
// number of the card with a boolean `matched`; whole `win`, `bet`, `match_count` from 0;
// `special_multiplier` absent or a whole number from 1. Nothing otherwise.
std::optional<KenoResult> read_result(const nlohmann::json& reply, const GameRecord& game);

// Whether the engine plays a title: it has the title's pack and a game record it can use.
bool accepts(std::string_view index, const nlohmann::json& game);

class KenoMain : public game_core::Visit {
 public:
  KenoMain(Data& data, std::shared_ptr<Config> config, GameRecord game,
           platform::Group& scene_view);
  ~KenoMain() override;

  void show();
  void hide();

  void play();
  void play_auto();
  void bet_increase();
  void bet_decrease();
  void bet_max();
  void card_clear();
  void card_shuffle();
  void boost_button_press();
  void spot_add(int number);
  void spot_remove(int number);
  void ball_complete(lib::Ball& ball);

  // The chosen option and the stake it makes.
  std::int64_t option() const;
  std::int64_t stake() const;

  bool playing = false;
  bool auto_delay = false;
  int bet_index = 1;
  int match_count = 0;
  int shuffle_index = 0;
  int session_play_count = 0;
  std::optional<KenoResult> result;

  std::shared_ptr<Config> config;
  game_core::StakeLedger ledger;
  platform::ImagePtr background_image, logo_image, pan_top, pan_bottom;
  platform::SpritePtr special_sprite, win_alert_sprite;
  std::unique_ptr<lib::Card> card;
  std::unique_ptr<lib::Ticket> ticket;
  std::unique_ptr<lib::Launcher> launcher;
  std::unique_ptr<lib::Console> console;

 private:
  void build_board(platform::Group& scene_view);
  void card_shuffle_action(bool with_sounds);
  void shuffle_step();
  void game_result(const nlohmann::json& reply);
  void game_abort();
  void play_complete();
  void refresh_bet();
  void reset_win_alert();
  void bet_sound(int index);
  platform::Group& scene_view_;
};

// The visit running now, or null.
KenoMain* running();

// Registers the title packs, the scene, and the engine with the routing.
void register_scene();

}  // namespace app::engine::korvane_keno
