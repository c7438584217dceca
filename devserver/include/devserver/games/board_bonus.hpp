#pragma once

// The board-bonus slot family: its in-scene bonuses (the "Pick a Win" safes and the dice-race
// board), its forced forms and `/drovel_slot_play`. Its spins are the reel slot family's own
// (SlotMaths in the ascending window); only the bonus and the play path are the family's.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "devserver/games/slot.hpp"

namespace devserver {

class ForcedForms;

// The board has 18 squares; a board is one multiplier per square, the start square's first.
inline constexpr int kBoardSquares = 18;
using Board = std::array<std::int64_t, kBoardSquares>;

// The jail's verdicts after a cop's move, in the order of the maths' weights.
enum class Verdict { None, FreeToGo, Compensation, Busted };

// What the compensation verdict adds to the board's multiplier.
inline constexpr std::int64_t kCompensation = 3;

// How the board's turns are drawn: who moves by weight, a fair die, and on a cop's move the
// jail's verdict by weight. A walk that reaches `max_turns` without "busted" ends with a busted
// cop turn.
struct TurnRules {
  std::int64_t robber = 1, cop = 1;
  std::array<std::int64_t, 4> verdicts{};  // none, freetogo, compensation, busted
  int max_turns = 60;
};

// The family's bonus on a title: the board when 3 or more board symbols show (one board per
// count above 2, the count capped at the last board), else Pick a Win when 3 or more safes (the
// title's scatter) show: one amount per safe from the title's table, x the total bet. One bonus
// per spin; a title may have either, both or none.
struct FamilyBonus final : SlotBonus {
  int safe = -1;  // the safe symbol, the maths' scatter; -1: no Pick a Win
  std::vector<std::int64_t> safe_values, safe_weights;
  int vault = -1;             // the board symbol; -1: no board
  std::vector<Board> boards;  // the game record's `game_boards` of the board symbol
  TurnRules turns;
  std::string board_name;  // the board award's `name`

  // How many board and safe symbols the spin's window shows.
  int vaults(const SlotOutcome& out) const;
  int safes(const SlotOutcome& out) const;
  // Whether the window opens the board / Pick a Win (the board first).
  bool board_found(const SlotOutcome& out) const;
  bool safe_found(const SlotOutcome& out) const;
  // The board a count of board symbols plays: `symbol_count` = the count capped at the last.
  int symbol_count(const SlotOutcome& out) const;

  // Awards the board with these turns / Pick a Win with these amounts (the first is the win).
  void award_board(SlotOutcome& out, std::int64_t stake, int symbol_count,
                   const nlohmann::json& play_list) const;
  void award_safe(SlotOutcome& out, const std::vector<std::int64_t>& amounts) const;
  // The turns of one board, drawn.
  nlohmann::json draw_turns(std::mt19937_64& random) const;
  // What board `symbol_count` - 2 pays on average per credit of stake.
  double board_expectation(int symbol_count) const;

  bool found(const SlotMaths& m, const SlotOutcome& out) const override;
  void award(SlotOutcome& out, std::int64_t stake, std::optional<int> index,
             std::mt19937_64& random) const override;
  nlohmann::json reply(const SlotOutcome& out) const override;
  std::size_t entries() const override { return 0; }
  double expected_win(const SlotMaths& m, std::int64_t stake) const override;
};

// The family's bonus of a title from its game record and maths: "safe_values" with
// "safe_weights" (Pick a Win on the scatter), "board" (the board symbol, whose record entry holds
// `game_boards`) with "board_turns". Nothing when the maths names neither. Throws
// std::runtime_error naming the field that does not fit.
std::shared_ptr<const SlotBonus> board_bonus_builder(const nlohmann::json& record,
                                                     const std::vector<std::string>& names,
                                                     const nlohmann::json& maths);

// The multiplier a board's turns walk: each robber landing adds its square's multiplier (the
// robber starts on square 0), a compensation verdict adds 3, cops score nothing.
std::int64_t board_multiplier(const Board& board, const nlohmann::json& play_list);

// Registers the forms `/drovel_slot_play` takes: `stops`, a slot `kind`, {"kind": "safe",
// "values": [3 or 4 amounts]} and {"kind": "board", "symbol_count": n, "play_list": [...]},
// checked against what the family's titles can produce.
void add_board_bonus_forms(ForcedForms& forms, const SlotTitles& titles);

// The `/drovel_slot_play` operation.
nlohmann::json op_drovel_slot_play(Context& c, const Body& b);

}  // namespace devserver
