#pragma once
// The blackjack reply as the table uses it, read and checked before anything of it is shown:
// cards by the shared card reader, whose they are and which hand they go to, at most two hand
// values, and a win that is a number from 0.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/nuv-blackjack/lib/card.hpp"

namespace app::engine::nuv_blackjack {

// The value that stands for a blackjack.
inline constexpr int kBlackjack = 99;

struct Result {
  bool complete = false;  // `status` "complete"
  std::string action;
  std::vector<lib::CardRecord> card_list;
  std::vector<std::optional<int>> player_hand_list;  // entry 0 the first hand
  std::optional<int> dealer_hand;
  double win = 0;  // as sent; shown and stacked rounded down
  std::vector<double> win_list;
  std::vector<bool> push_list;
  bool option_double = false, option_split = false, option_insurance = false;
  nlohmann::json awards = nlohmann::json::array();

  // The first and second hand values, when sent.
  std::optional<int> first() const { return hand(0); }
  std::optional<int> second() const { return hand(1); }
  std::optional<int> hand(std::size_t k) const {
    return k < player_hand_list.size() ? player_hand_list[k] : std::nullopt;
  }
  bool push(std::size_t k) const { return k < push_list.size() && push_list[k]; }
  bool won(std::size_t k) const { return k < win_list.size() && win_list[k] > 0; }
  // The win in whole credits.
  std::int64_t whole_win() const { return static_cast<std::int64_t>(win); }
};

// Reads `blackjack_result`; `split` tells whether the player's hand is split before this reply
// (a "split" reply splits it too). Nothing when the record fails a check; `why` says which.
std::optional<Result> read_result(const nlohmann::json& record, bool split, std::string* why);

}  // namespace app::engine::nuv_blackjack
