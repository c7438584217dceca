/*
 * Each outcome becomes a JSON object with a `type`, pushed onto the game_process queue in call
 * order. Deciding on a big win is kept apart from pushing one, so the rule can be asked without
 * queueing anything.
 */
#include "engine/game_core/awards.hpp"

#include <nlohmann/json.hpp>

#include "data.hpp"
#include "lib/tapjoy.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::game_core {

namespace gp = util::game_process;
namespace jsn = util::json;
using Json = nlohmann::json;

void refuse_credit(Data& data, const std::shared_ptr<view::hud::Hud>& hud) {
  view::dialog::store(data, "", nullptr, hud);
  app::lib::tapjoy::action([] {}, "credit-insufficient", "credit-insufficient");
}

void push_awards(const Json& awards, const std::function<void()>& on_level) {
  if (!awards.is_array()) return;
  for (const Json& award : awards) {
    const std::string name = jsn::get_str(award, "name");
    if (name == "level") {
      gp::push(Json{{"type", "level_up"}, {"award", award}});
      if (on_level) on_level();
    } else if (name == "random_gem") {
      gp::push(Json{{"type", "gem_result"}, {"award", jsn::get_int(award, "gems", 0)}});
    }
  }
}

// Truncating division agrees with the product because the threshold is whole: with bet 30 and
// bigwin_value 10, a win of 299 gives 9 and fails, while 300 gives 10 and passes.
bool is_big_win(std::int64_t win, std::int64_t bet, std::int64_t bigwin_value) {
  if (win <= 0) return false;
  // Tested after the win, so a loss stays a loss even with a bet of 0; it also keeps the division
  // below from dividing by zero.
  if (bet <= 0 || bigwin_value <= 0) return true;
  // win >= bigwin_value * bet, without a product that could overflow.
  return win / bet >= bigwin_value;
}

bool push_big_win(std::int64_t win, std::int64_t bet, std::int64_t bigwin_value, HiLoOffer offer) {
  if (!is_big_win(win, bet, bigwin_value)) return false;
  gp::push(Json{{"type", "bigwin"}, {"bigwin_win", win}});
  if (offer == HiLoOffer::Offered) gp::push(Json{{"type", "hilo"}, {"win", win}});
  return true;
}

}  // namespace app::engine::game_core
