/*
 * Keeps one form checker per request path and runs it over an outcome handed in for that path,
 * then wires the game families to it. Games builds its titles and registers their checkers through
 * the add functions. ForcedForms::check runs the path's own checker before the tests shared by the
 * paths, and the first test that fails refuses the outcome.
 */
#include "devserver/games/forced.hpp"

#include "devserver/games/board_bonus.hpp"
#include "devserver/games/gamble.hpp"
#include "devserver/games/games.hpp"

namespace devserver {

using nlohmann::json;

// An empty field names the outcome itself, while "gems" becomes 'outcome.gems'.
void bad_form(const std::string& field, const std::string& why) {
  throw RequestError(400, "invalid_request",
                     "field 'outcome" + (field.empty() ? "" : "." + field) + "': " + why);
}

void ForcedForms::add(const std::string& path, FormCheck check) {
  if (!checks_.emplace(path, std::move(check)).second)
    throw std::logic_error("two form checkers for " + path);
}

void ForcedForms::check(const std::string& path, const json& outcome) const {
  const auto it = checks_.find(path);
  if (it == checks_.end())
    throw RequestError(400, "invalid_request", "field 'path': takes no forced outcome");
  // Tested before the path's checker runs, so that the checker may call value() on the outcome.
  if (!outcome.is_object()) bad_form("", "must be an object");
  it->second(outcome);
  if (outcome.contains("level_up") && !outcome["level_up"].is_boolean())
    bad_form("level_up", "must be true or false");
  if (outcome.contains("gems")) {
    const json& gems = outcome["gems"];
    if (!gems.is_number_integer() || gems.get<std::int64_t>() < 0 ||
        gems.get<std::int64_t>() > 1000)
      bad_form("gems", "must be 0 to 1000");
  }
  if (outcome.contains("index") &&
      (!outcome["index"].is_number_integer() || outcome["index"].get<std::int64_t>() < 0))
    bad_form("index", "must be a whole number from 0");
  if (outcome.dump().size() > 4096) bad_form("", "is too large");
}

Games::Games(const Catalogue& catalogue)
    : slots(catalogue), videopoker(catalogue), blackjack(catalogue), bingo(catalogue) {
  add_slot_forms(forms, slots);
  add_blackjack_forms(forms, blackjack);
  add_bingo_forms(forms, bingo);
  add_board_bonus_forms(forms, slots);
  gamble::add_forms(forms);
  add_wheel_forms(forms, catalogue.rules());
  videopoker::add_forms(forms);
  // The keno checker keeps a reference to this member, so the Games object has to stay where it
  // was built.
  keno = KenoTitles(catalogue);
  add_keno_forms(forms, keno);
}

}  // namespace devserver
