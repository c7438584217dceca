#pragma once
// What a play hands to the post-play queue and the player sees when a play cannot start: the
// credit refusal, the level and random-gem awards, and the big win with or without the
// double-up offer.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::engine::game_core {

// Whether a big win is followed by the double-up offer.
enum class HiLoOffer { Offered, None };

// Opens the credit store with no kind (its boost texts and red line), with `hud` as the bar
// refreshed after a purchase, and reports "credit-insufficient" to the offer wall.
void refuse_credit(Data& data, const std::shared_ptr<view::hud::Hud>& hud);

// Pushes the award items of a reply's `awards`, in their order: a "level" entry as `level_up`
// (then runs `on_level`, the reply having changed the bet choices), a "random_gem" entry as
// `gem_result` with its `gems`. Entries of other names, and a non-list, push nothing.
void push_awards(const nlohmann::json& awards, const std::function<void()>& on_level);

// The big-win rule, safe for a bet of 0: a win above 0 that reaches `bigwin_value` times the bet.
bool is_big_win(std::int64_t win, std::int64_t bet, std::int64_t bigwin_value);

// Pushes `bigwin` and, when offered, the double-up offer `hilo` for a big win; returns whether
// the win was one.
bool push_big_win(std::int64_t win, std::int64_t bet, std::int64_t bigwin_value, HiLoOffer offer);

}  // namespace app::engine::game_core
