#pragma once
// The hi-lo double-up: the stake is the big win of the player's last play, usable once. Each
// guess is judged by the server's generator (or a forced verdict); the client's guess is checked
// but never decides. Completing pays floor(stake * (places + correct) / places) unless lost.
//
// Also kept here, since the share reward reads them: the ended free-spin sessions of the slot
// plays, whose total win a "facebook_reward" share pays once per session.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver::hilo {

// The double-up's rules (devserver/data/hilo.json).
struct Rules {
  double bet = 0.25;              // share of the stake each correct guess adds
  int places = 4;                 // guesses in one game
  double win_probability = 0.75;  // chance of a won verdict
};
Rules rules();

// What one play leaves for later requests; every play reports it through finish_round.
struct PlayOutcome {
  std::int64_t win = 0;
  bool big_win = false;  // a big win becomes the stake; any other play clears it
  // A free-spin session that ended with this play: its total win and free-spin count.
  std::optional<std::int64_t> session_total_win;
  std::int64_t session_freespin_count = 0;
  // The title's red-or-black rounds; a paid win on such a title becomes that gamble's stake.
  std::int64_t gamble_rounds = 0;
};
// Makes a big win the player's stake (any other play clears it), keeps a win with gamble
// rounds as the red-or-black stake (closing any gamble before it), pays what stood of a game
// left without its complete into the player's credits, and records an ended session. The
// caller saves the player.
void record_play(Context& c, Player& player, const PlayOutcome& outcome);
// Drops a stake the hi-lo has not begun playing, when another double-up takes the win.
void drop_untaken_stake(Context& c, const std::string& player_id);
// Records an ended free-spin session alone.
void record_session(Context& c, const std::string& player_id, std::int64_t total_win,
                    std::int64_t freespin_count);

// Sets a stake directly, with forced verdicts (1 won, 0 lost) for the next guesses.
void set_stake(Context& c, const std::string& player_id, std::int64_t stake,
               const std::vector<int>& verdicts);

// Pays the latest ended free-spin session's total win once; 0 when there is nothing to pay.
std::int64_t take_share_reward(Context& c, const std::string& player_id);

nlohmann::json op_hilo_round(Context& c, const Body& b);
nlohmann::json op_hilo_complete(Context& c, const Body& b);

}  // namespace devserver::hilo
