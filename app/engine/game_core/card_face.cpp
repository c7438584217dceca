/*
 * A card is built from reply JSON only after suit and index have both passed, so `stem` on a card
 * read here yields one of 52 names.
 */
#include "engine/game_core/card_face.hpp"

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace app::engine::game_core {

std::string CardFace::stem() const { return std::string(1, suite) + std::to_string(index); }

std::optional<CardFace> read_card_face(const nlohmann::json& v) {
  namespace json = app::util::json;
  const auto& suite = json::field(v, "suite");
  if (!suite.is_string()) return std::nullopt;
  const auto& text = suite.get_ref<const std::string&>();
  // Without the length test, a text such as "hd" would pass as 'h'.
  if (text.size() != 1 || std::string_view("hdcs").find(text[0]) == std::string_view::npos)
    return std::nullopt;
  auto index = json::get_whole(v, "index", 1, 13);
  if (!index) return std::nullopt;
  return CardFace{text[0], static_cast<int>(*index)};
}

}  // namespace app::engine::game_core
