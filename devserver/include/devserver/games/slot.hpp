#pragma once

// The reel slot family: a title's maths, the evaluation of one spin and `/slot_play`.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver {

using SlotStops = std::array<std::int64_t, 5>;

// A title's maths: its strips and paylines (from the game record) and its pay rules (from the
// title's maths record). Symbols are 0-based ids into the record's `symbol_list`.
struct SlotMaths {
  std::vector<std::vector<int>> reels;            // 5 strips
  std::vector<std::array<int, 5>> paylines;       // window cells 0..14, by reel
  std::vector<std::array<std::int64_t, 3>> pays;  // per symbol: 3, 4, 5 in a line, x line bet
  std::vector<bool> wild;                         // per symbol
  int scatter = -1;
  std::array<std::int64_t, 3> scatter_pays{};  // 3, 4, 5 anywhere, x total bet
  std::array<std::int64_t, 3> free_spins{};    // spins won by 3, 4, 5 scatters
  std::int64_t free_spin_cap = 0;              // most spins a session holds
  int bonus = -1;                              // the bonus symbol, or -1
  std::vector<int> bonus_reels;                // 0-based reels that must all show it
  std::vector<std::int64_t> bonus_list;        // the bonus's multipliers, x total bet
  std::vector<std::int64_t> bonus_weights;     // how often each entry is won
};

// Builds a title's maths; throws std::runtime_error for a record or maths that do not fit.
SlotMaths slot_maths(const nlohmann::json& record, const nlohmann::json& maths);

// One paying line: its 0-based number, its win, the paying symbol and how many pay.
struct LineWin {
  int line = 0;
  std::int64_t win = 0;
  int symbol = 0;
  int count = 0;
};

// One spin's outcome at a line bet over lines 1 to `lines`.
struct SlotOutcome {
  std::array<int, 15> window{};  // symbol per cell, top row first
  std::int64_t line_win = 0;
  std::int64_t scatter_win = 0;
  std::int64_t bonus_win = 0;
  int scatter_count = 0;
  bool bonus = false;    // the bonus symbol stands on every bonus reel
  int bonus_index = -1;  // the won entry of the bonus list, once awarded
  std::vector<LineWin> line_wins;
  std::array<int, 15> payline_cells{};
  std::array<int, 15> scatter_cells{};
  std::int64_t win() const { return line_win + scatter_win + bonus_win; }
  // The reply's `payline_win_list`: line number as text -> [win, symbol, count].
  nlohmann::json payline_win_list() const;
  // Free spins the scatters award (0 below three).
  std::int64_t free_spins(const SlotMaths& m) const {
    return scatter_count >= 3 ? m.free_spins[std::min(scatter_count, 5) - 3] : 0;
  }
};

// Evaluates the window the stops show: reel k shows strip entries s+1, s, s-1 top down; lines
// pay from reel 1 with wilds standing in; scatters pay anywhere. A bonus is found, not awarded.
SlotOutcome evaluate_spin(const SlotMaths& m, const SlotStops& stops, std::int64_t line_bet,
                          int lines);

// Awards a found bonus at the spin's total bet: the given entry of the bonus list, or one drawn
// by the weights; its win joins the spin's. Does nothing when the spin found no bonus.
void award_bonus(const SlotMaths& m, SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                 std::mt19937_64& random);

// The reply's `bonus_award` of an awarded bonus: `list`, `index`, `value` (the multiplier) and
// `win`.
nlohmann::json bonus_award(const SlotMaths& m, const SlotOutcome& out);

// A player's free-spin session on a title; no spins left is no session.
struct FreeSpinSession {
  std::int64_t remaining = 0;
  std::int64_t line_bet = 0;
  std::int64_t lines = 0;
  std::int64_t total_win = 0;
  std::int64_t played = 0;  // free spins played so far
};

// What a spin did to the free-spin session: `freespin_session` (0 none, 1 a free spin, 2 began
// a session, 3 added spins, 4 the last free spin) and the spins it added.
struct FreeSpinStep {
  int code = 0;
  std::int64_t awarded = 0;
};

// Moves the session on by one spin: a free spin uses one up, three or more scatters add their
// spins up to the cap; a paid spin that wins spins begins a session at its own stake.
FreeSpinStep advance_free_spins(const SlotMaths& m, FreeSpinSession& session,
                                const SlotOutcome& out, std::int64_t line_bet, std::int64_t lines);

// Stops drawn uniformly on each strip from the server's generator.
SlotStops draw_stops(const SlotMaths& m, std::mt19937_64& random);

// What a title returns over many rounds, in credits, by part: paid spins' lines, scatters and
// bonuses, and everything the free spins they won paid.
struct SlotReturn {
  double paid = 0, lines = 0, scatters = 0, free_spins = 0, bonus = 0;
  double ratio() const { return paid > 0 ? (lines + scatters + free_spins + bonus) / paid : 0; }
};

// Plays `rounds` paid spins at one credit on every line, and the free spins they win, on a
// generator seeded with `seed`.
SlotReturn measure_return(const SlotMaths& m, std::int64_t rounds, std::uint64_t seed);

// The maths of a title by its index; throws std::runtime_error for a title without maths.
SlotMaths title_maths(const Catalogue& catalogue, const std::string& index);

// The `/slot_play` operation.
nlohmann::json op_slot_play(Context& c, const Body& b);

}  // namespace devserver
