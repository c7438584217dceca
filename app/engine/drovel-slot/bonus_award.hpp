#pragma once
// The family's form of a spin's `bonus_award`, checked whole before anything of the reply is
// used: "safe" (Pick a Win) and the title's board award. An award of another name is taken and
// played on without a bonus.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app::engine::drovel_slot {

inline constexpr const char* kSafeAward = "safe";

// One turn of the board.
enum class Character { Robber, Cop };
enum class Verdict { None, FreeToGo, Compensation, Busted };
struct BoardTurn {
  Character character = Character::Robber;
  int roll = 1;  // 1 ... 6
  Verdict result = Verdict::None;
};

// Whether `award` can be played: "safe" with a whole `symbol_count` 1 ... 15, a whole `win` and
// whole `value_other_list` amounts (the list may be absent); `board_award` (the title's board,
// when it has one) with `symbol_count` - 2 naming one of `boards` and a `play_list` of turns, a
// robber or a cop moving 1 ... 6, `result` absent or a verdict. Any other name is taken.
bool award_playable(const nlohmann::json& award, const std::string& board_award,
                    std::size_t boards);

// The turns of a checked board award, in playing order.
std::vector<BoardTurn> read_turns(const nlohmann::json& play_list);

}  // namespace app::engine::drovel_slot
