/*
 * Checks a bonus award from the reply and turns a board's play list into typed turns.
 * award_playable() picks the check by the award's name, and read_turns() converts the list
 * afterwards. Both go through turn_of(), so a list that passed the check yields one turn for each
 * entry.
 */
#include "engine/drovel-slot/bonus_award.hpp"

#include <nlohmann/json.hpp>

#include "engine/slot_core/record.hpp"
#include "util/json.hpp"

namespace app::engine::drovel_slot {

namespace {

namespace jsn = util::json;
using Json = nlohmann::json;

// A board plays at most this many turns.
constexpr std::size_t kMaxTurns = 1000;

// An empty optional means an unusable value, which differs from Verdict::None, the valid "no
// verdict" that null gives.
std::optional<Verdict> verdict_of(const Json& v) {
  if (v.is_null()) return Verdict::None;
  if (!v.is_string()) return std::nullopt;
  const std::string s = v.get<std::string>();
  if (s == "freetogo") return Verdict::FreeToGo;
  if (s == "compensation") return Verdict::Compensation;
  if (s == "busted") return Verdict::Busted;
  return std::nullopt;
}

std::optional<BoardTurn> turn_of(const Json& t) {
  if (!t.is_object()) return std::nullopt;
  BoardTurn turn;
  const std::string character = jsn::get_str(t, "character");
  if (character == "robber")
    turn.character = Character::Robber;
  else if (character == "cop")
    turn.character = Character::Cop;
  else
    return std::nullopt;
  const auto roll = jsn::as_whole(jsn::field(t, "roll"), 1, 6);
  const auto result = verdict_of(jsn::field(t, "result"));
  // An unknown verdict rejects a robber's turn too, although a robber's verdict is dropped below.
  if (!roll || !result) return std::nullopt;
  turn.roll = static_cast<int>(*roll);
  // A result is read on a cop's turn only.
  turn.result = turn.character == Character::Cop ? *result : Verdict::None;
  return turn;
}

bool safe_playable(const Json& award) {
  if (!jsn::as_whole(jsn::field(award, "symbol_count"), 1, 15)) return false;
  if (!jsn::as_whole(jsn::field(award, "win"), 0, slot_core::kMaxAmount)) return false;
  const Json& others = jsn::field(award, "value_other_list");
  // A null list passes; one that is present must be an array of at most 15 amounts.
  if (others.is_null()) return true;
  if (!others.is_array() || others.size() > 15) return false;
  for (const Json& v : others)
    if (!jsn::as_whole(v, 0, slot_core::kMaxAmount)) return false;
  return true;
}

bool board_playable(const Json& award, std::size_t boards) {
  // With three boards, symbol_count may be 3 to 5, which stands for boards 1 to 3. An empty
  // play_list passes.
  const auto count =
      jsn::as_whole(jsn::field(award, "symbol_count"), 3, static_cast<std::int64_t>(boards) + 2);
  if (!count) return false;
  const Json& list = jsn::field(award, "play_list");
  if (!list.is_array() || list.size() > kMaxTurns) return false;
  for (const Json& t : list)
    if (!turn_of(t)) return false;
  return true;
}

}  // namespace

bool award_playable(const Json& award, const std::string& board_award, std::size_t boards) {
  if (!award.is_object()) return false;
  const std::string name = jsn::get_str(award, "name");
  if (name == kSafeAward) return safe_playable(award);
  // Without a board award the board check is skipped, so an award with an empty name counts as an
  // unknown one.
  if (!board_award.empty() && name == board_award) return board_playable(award, boards);
  return true;
}

// Unusable turns are dropped silently and a non-array gives an empty list, so call
// award_playable() first to notice bad input.
std::vector<BoardTurn> read_turns(const Json& play_list) {
  std::vector<BoardTurn> out;
  if (!play_list.is_array()) return out;
  for (const Json& t : play_list)
    if (auto turn = turn_of(t)) out.push_back(*turn);
  return out;
}

}  // namespace app::engine::drovel_slot
