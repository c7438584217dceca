#pragma once
// A playing card as game replies send it: `{"suite": "h", "index": 12}`. The suit letter and
// the index name the card's picture files, so both are checked before either is used.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace app::engine::game_core {

struct CardFace {
  char suite = 'c';  // one of h, d, c, s
  int index = 1;     // 1 (ace) … 13 (king)

  bool red() const { return suite == 'h' || suite == 'd'; }
  // "h12", the stem of the card's picture names.
  std::string stem() const;
  bool operator==(const CardFace&) const = default;
};

// The card in `v`, or nothing when `suite` is not one of "h", "d", "c", "s" or `index` is not a
// whole number 1..13.
std::optional<CardFace> read_card_face(const nlohmann::json& v);

}  // namespace app::engine::game_core
