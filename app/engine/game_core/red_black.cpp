/*
 * Amount, suit text and player record are checked in turn, and the first failure ends the read;
 * the player record is only checked here, not applied.
 */
#include "engine/game_core/red_black.hpp"

#include <nlohmann/json.hpp>

#include "util/json.hpp"
#include "util/player.hpp"

namespace app::engine::game_core::red_black {

std::optional<Round> read_round(const nlohmann::json& reply, SuitFrom from, bool player_needed) {
  namespace json = util::json;
  const auto win = json::get_whole(reply, "win", 0, util::player::kMaxAmount);
  if (!win) return std::nullopt;
  const nlohmann::json& top = json::field(reply, "suite");
  const nlohmann::json& dealer = json::at_path(reply, {"dealer", "suite"});
  // Only a null top suit falls back to the dealer's; one that is present but not text, say 5,
  // makes the whole reply fail.
  const nlohmann::json& suite = from == SuitFrom::TopOrDealer && !top.is_null() ? top : dealer;
  if (!suite.is_string() || suite.get_ref<const std::string&>().empty()) return std::nullopt;
  const nlohmann::json& player = json::field(reply, "player");
  // A null player fails only when one is needed, but a player that is sent must be usable either
  // way.
  if (player.is_null() ? player_needed : !player.is_object() || !util::player::usable(player))
    return std::nullopt;
  return Round{*win, suite.get<std::string>()};
}

}  // namespace app::engine::game_core::red_black
