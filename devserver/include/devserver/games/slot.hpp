#pragma once

// The reel slot family: a title's maths, the evaluation of one spin and `/slot_play`.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/operations.hpp"

namespace devserver {

class ForcedForms;

using SlotStops = std::array<std::int64_t, 5>;
using Strips = std::vector<std::vector<int>>;  // one strip of symbol ids per reel

// The engine family that plays a title; each has its own play path.
enum class SlotFamily { Default, Animated, BoardBonus };

// The order in which a family's reels show their strip around the stop s, top down.
enum class WindowLayout {
  Descending,  // s+1, s, s-1: the default engine and the 3-row animated titles
  Ascending,   // s-1, s, s+1: the board-bonus family
  FourRows,    // s, s+1, s+2, s+3: the 4-row animated titles
};

struct SlotMaths;
struct SlotOutcome;

// A title's bonus, built by its family from the maths record: where the window shows it, what
// it awards and how the reply shows it.
class SlotBonus {
 public:
  virtual ~SlotBonus() = default;
  // Whether the spin's window shows the bonus.
  virtual bool found(const SlotMaths& m, const SlotOutcome& out) const = 0;
  // Awards a found bonus at the total bet: the given entry, or one drawn from the generator.
  virtual void award(SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                     std::mt19937_64& random) const = 0;
  // The reply's `bonus_award` of an awarded bonus.
  virtual nlohmann::json reply(const SlotOutcome& out) const = 0;
  // How many entries a forced outcome's `index` may choose from.
  virtual std::size_t entries() const = 0;
  // What the bonus adds to a spin at the total bet on average, over every stop combination.
  virtual double expected_win(const SlotMaths& m, std::int64_t stake) const = 0;
};

// The default engine's bonus: its symbol on every bonus reel wins one of 24 multipliers of the
// total bet, drawn by weight.
struct MultiplierBonus final : SlotBonus {
  int symbol = -1;
  std::vector<int> reels;             // 0-based reels that must all show it
  std::vector<std::int64_t> list;     // the multipliers, x total bet
  std::vector<std::int64_t> weights;  // how often each entry is won
  bool found(const SlotMaths& m, const SlotOutcome& out) const override;
  void award(SlotOutcome& out, std::int64_t stake, std::optional<int> index,
             std::mt19937_64& random) const override;
  nlohmann::json reply(const SlotOutcome& out) const override;
  std::size_t entries() const override { return list.size(); }
  double expected_win(const SlotMaths& m, std::int64_t stake) const override;
};

// A title's maths: its family and window, its strips and paylines (from the game record) and
// its pay rules (from the title's maths record). Symbols are 0-based ids into the record's
// `symbol_list`.
struct SlotMaths {
  SlotFamily family = SlotFamily::Default;
  int rows = 3;
  WindowLayout layout = WindowLayout::Descending;
  std::vector<Strips> strip_sets;                 // the record's sets of 5 strips; the first plays
  std::vector<std::array<int, 5>> paylines;       // window cells 0..rows*5-1, by reel
  std::vector<std::array<std::int64_t, 3>> pays;  // per symbol: 3, 4, 5 in a line, x line bet
  std::vector<bool> wild;                         // per symbol
  int scatter = -1;
  std::array<std::int64_t, 3> scatter_pays{};  // 3, 4, 5 anywhere, x total bet
  std::array<std::int64_t, 3> free_spins{};    // spins won by 3, 4, 5 scatters
  std::int64_t free_spin_cap = 0;              // most spins a session holds
  std::int64_t gamble_rounds = 0;              // red-or-black rounds on a paid win; 0: none
  bool gamble_after_freespins = false;         // a session's total win is a gamble stake too
  std::shared_ptr<const SlotBonus> bonus;      // none when the title has no bonus
  // Further scatters: each pays 3, 4, 5 anywhere x total bet and awards no free spins.
  std::vector<std::pair<int, std::array<std::int64_t, 3>>> other_scatters;
  std::int64_t wild_multiplier = 1;       // a line with a wild standing in pays this many times
  std::int64_t free_spin_multiplier = 1;  // every amount of a free spin is this many times
  // The strips a spin plays.
  const Strips& reels() const { return strip_sets.front(); }
  int cells() const { return rows * 5; }
};

// Builds a title's maths for its family; throws std::runtime_error naming the field of a record
// or maths that do not fit.
SlotMaths slot_maths(const nlohmann::json& record, const nlohmann::json& maths,
                     SlotFamily family = SlotFamily::Default);

// One paying line: its 0-based number, its win, the paying symbol and how many pay.
struct LineWin {
  int line = 0;
  std::int64_t win = 0;
  int symbol = 0;
  int count = 0;
};

// One spin's outcome at a line bet over lines 1 to `lines`.
struct SlotOutcome {
  std::vector<int> window;  // symbol per cell, top row first
  std::int64_t line_win = 0;
  std::int64_t scatter_win = 0;
  std::int64_t bonus_win = 0;
  int scatter_count = 0;
  bool bonus = false;    // the bonus symbol stands on every bonus reel
  int bonus_index = -1;  // the won entry of the bonus list, once awarded
  std::vector<LineWin> line_wins;
  std::vector<int> payline_cells;
  std::vector<int> scatter_cells;
  nlohmann::json bonus_detail;  // a family's own record of its awarded bonus, when it keeps one
  std::int64_t win() const { return line_win + scatter_win + bonus_win; }
  // The reply's `payline_win_list`: line number as text -> [win, symbol, count].
  nlohmann::json payline_win_list() const;
  // Free spins the scatters award (0 below three).
  std::int64_t free_spins(const SlotMaths& m) const {
    return scatter_count >= 3 ? m.free_spins[std::min(scatter_count, 5) - 3] : 0;
  }
};

// Evaluates the window the stops show, in the order of the title's window layout; lines pay
// from reel 1 with wilds standing in; scatters pay anywhere. A bonus is found, not awarded.
SlotOutcome evaluate_spin(const SlotMaths& m, const SlotStops& stops, std::int64_t line_bet,
                          int lines);

// Multiplies every amount of a free spin's outcome (each line, the scatters) by the title's
// free-spin multiplier.
void apply_free_spin_multiplier(const SlotMaths& m, SlotOutcome& out);

// Awards a found bonus through the title's bonus: the given entry or one drawn; its win joins
// the spin's. Does nothing when the spin found no bonus.
void award_bonus(const SlotMaths& m, SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                 std::mt19937_64& random);

// The reply's `bonus_award` of an awarded bonus, in the form of the title's bonus.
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
  double squares = 0;  // the sum over rounds of the square of a round's whole win
  double ratio() const { return paid > 0 ? (lines + scatters + free_spins + bonus) / paid : 0; }
};

// Plays `rounds` paid spins at one credit on every line, and the free spins they win, on a
// generator seeded with `seed`.
SlotReturn measure_return(const SlotMaths& m, std::int64_t rounds, std::uint64_t seed);

// The half width of the interval around a measured return (as a ratio) that holds the title's
// true return with the confidence of `z` standard errors, from the rounds' spread.
double return_interval(const SlotReturn& r, std::int64_t rounds, double z);

// What a title returns exactly at one credit on every line, per paid spin and by part. Free
// spins play the paid spin's maths at its stake, so each pays a spin's expected win.
struct ExactReturn {
  double stake = 0;                           // a paid spin's stake
  double lines = 0, scatters = 0, bonus = 0;  // a spin's expected win by part
  double free_spins = 0;  // free spins a paid spin wins on average, retriggers and the cap kept
  double free_spin_multiplier = 1;  // what a free spin pays against a paid one
  double spin() const { return lines + scatters + bonus; }
  // What the free spins a paid spin wins pay on average.
  double free_spin_win() const { return free_spins * spin() * free_spin_multiplier; }
  double ratio() const { return stake > 0 ? (spin() + free_spin_win()) / stake : 0; }
};

// The exact return of a title over every stop combination of its strips, with the free-spin
// session solved as a chain over the spins it holds; throws std::runtime_error when a session
// could never end.
ExactReturn exact_return(const SlotMaths& m);

// Every slot title that has maths, read and checked once when the server starts.
class SlotTitles {
 public:
  // Reads every title's maths; throws std::runtime_error naming the file and the field of the
  // first one that does not fit.
  explicit SlotTitles(const Catalogue& catalogue);
  // The maths of a game id, or nullptr for a game without slot maths.
  const SlotMaths* find(std::int64_t id_game) const;
  // Every title's maths by game id.
  const std::map<std::int64_t, SlotMaths>& all() const { return titles_; }

 private:
  std::map<std::int64_t, SlotMaths> titles_;
};

// The maths of a title by its index; throws std::runtime_error for a title without maths.
SlotMaths title_maths(const Catalogue& catalogue, const std::string& index);

// Registers the forms `/slot_play` takes: explicit `stops` or a `kind`, checked against what
// the titles played there can produce.
void add_slot_forms(ForcedForms& forms, const SlotTitles& titles);

// The `/slot_play` operation.
nlohmann::json op_slot_play(Context& c, const Body& b);

// What a family's own play path shares with `/slot_play`: the player's free-spin session on a
// title, and the stops of a forced `stops` or slot `kind` (throws RequestError: 400 for stops off
// the strips, 409 when the strips give no such spin).
FreeSpinSession load_slot_session(Db& db, const std::string& player_id, std::int64_t id_game);
void save_slot_session(Db& db, const std::string& player_id, std::int64_t id_game,
                       const FreeSpinSession& session);
SlotStops forced_slot_stops(const SlotMaths& m, const nlohmann::json& outcome,
                            std::mt19937_64& random, std::int64_t line_bet, std::int64_t lines);

}  // namespace devserver
