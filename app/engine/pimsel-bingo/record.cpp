/*
 * Turns the JSON of a game record and of a reply into plain structs, and gives nothing back as
 * soon as a checked field fails. `read_game` comes first, because its counts and lists are the
 * limits that `read_result` and, through it, `read_card` hold a reply to. Ranges are checked
 * before a number is narrowed to int or stored as an index. A few descriptive fields, such as the
 * id or the flags, fall back to a default instead of refusing the whole.
 */
#include "engine/pimsel-bingo/record.hpp"

#include <limits>

#include "util/json.hpp"

namespace app::engine::pimsel_bingo {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;

constexpr std::int64_t kMostWhole = std::numeric_limits<std::int64_t>::max();

// The cast loses nothing as long as the bounds fit an int; the callers here pass at most 1000.
std::optional<int> whole(const Json& j, std::string_view key, std::int64_t lo, std::int64_t hi) {
  const auto v = jsn::get_whole(j, key, lo, hi);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

// A list of whole numbers within [lo, hi], or nothing.
std::optional<std::vector<int>> whole_list(const Json& v, std::int64_t lo, std::int64_t hi) {
  // One bad element refuses the whole list, while an empty array is a valid empty list. With `hi`
  // below `lo` no element can pass, so only an empty array is accepted.
  if (!v.is_array()) return std::nullopt;
  std::vector<int> out;
  out.reserve(v.size());
  for (const Json& e : v) {
    const auto n = jsn::as_whole(e, lo, hi);
    if (!n) return std::nullopt;
    out.push_back(static_cast<int>(*n));
  }
  return out;
}

std::optional<Card> read_card(const Json& j, const GameRecord& g) {
  if (!j.is_object()) return std::nullopt;
  Card c;
  c.enabled = jsn::get_bool(j, "enabled", false);
  const auto bet = jsn::get_whole(j, "bet", 0, kMostWhole);
  const auto win = jsn::get_whole(j, "win", 0, kMostWhole);
  auto spots = whole_list(jsn::field(j, "spot_list"), 0, 999);
  // The count must match exactly, since positions up to `spot_count - 1` are accepted below as
  // indexes into this list.
  if (!bet || !win || !spots || static_cast<int>(spots->size()) != g.spot_count)
    return std::nullopt;
  c.bet = *bet;
  c.win = *win;
  c.spot_list = std::move(*spots);
  const Json& index_list = jsn::field(j, "spot_index_list");
  if (!index_list.is_object()) return std::nullopt;
  for (const auto& [key, value] : index_list.items()) {
    // JSON object keys are text, so the key is wrapped as a JSON string and converted; -1 stands
    // for a failed conversion and falls outside the range that follows.
    const auto number = jsn::as_whole(Json(jsn::as_int(Json(key), -1)), 0, 999);
    const auto position = jsn::as_whole(value, 0, g.spot_count - 1);
    // Comparing the number's text with the key admits one spelling per number. Even if "07" reads
    // as 7, it differs from "7" and is refused, so two keys cannot land on the same map entry.
    if (!number || !position || std::to_string(*number) != key) return std::nullopt;
    c.spot_index_list[static_cast<int>(*number)] = static_cast<int>(*position);
  }
  // For a game without paylines the upper bound is -1, and the card may then only carry an empty
  // list of winning lines.
  const auto lines = whole_list(jsn::field(j, "payline_win_list"), 0,
                                static_cast<std::int64_t>(g.payline_list.size()) - 1);
  const auto anticipated =
      whole_list(jsn::field(j, "pattern_anticipation_list"), 0, g.pattern_count - 1);
  const auto won = whole_list(jsn::field(j, "pattern_win_list"), 0, g.pattern_count - 1);
  if (!lines || !anticipated || !won) return std::nullopt;
  c.payline_win_list = *lines;
  c.pattern_anticipation_list = *anticipated;
  c.pattern_win_list = *won;
  return c;
}

}  // namespace

std::optional<GameRecord> read_game(const Json& game) {
  GameRecord g;
  g.id = jsn::get_int(game, "id", 0);
  g.index = jsn::get_str(game, "index");
  const auto cards = whole(game, "card_count", 1, kCardPlaces);
  const auto spots = whole(game, "spot_count", 1, kMostSpots);
  const auto columns = whole(game, "column_count", 0, kMostSpots - 1);
  const auto draws = whole(game, "draw_count", 1, 1000);
  const auto extras = whole(game, "draw_extra_count", 0, 1000);
  const auto patterns = whole(game, "pattern_count", 0, kPatternPlaces);
  if (!cards || !spots || !columns || !draws || !extras || !patterns) return std::nullopt;
  g.card_count = *cards;
  g.spot_count = *spots;
  g.column_count = *columns;
  g.draw_count = *draws;
  g.draw_extra_count = *extras;
  g.pattern_count = *patterns;
  // This has to hold before the next check, whose division gives the balls per tube. A base draw
  // of 30 gives 6 per tube and 42 in seven tubes, so 12 extra balls fit and 13 are refused.
  if (g.draw_count % kTubeColumns != 0) return std::nullopt;
  if (g.most_balls() > kTubes * (g.draw_count / kTubeColumns)) return std::nullopt;

  const Json& list = jsn::get_arr(game, "pattern_list");
  // A longer list is accepted, but only its first `pattern_count` entries are read and checked.
  if (static_cast<int>(list.size()) < g.pattern_count) return std::nullopt;
  for (int i = 0; i < g.pattern_count; ++i) {
    const Json& entry = list[static_cast<std::size_t>(i)];
    auto cells = whole_list(jsn::field(entry, "pattern"), 0, 1);
    const auto pay = jsn::get_whole(entry, "paytable", 0, kMostWhole);
    if (!cells || static_cast<int>(cells->size()) != g.spot_count || !pay) return std::nullopt;
    g.pattern_list.push_back({std::move(*cells), *pay});
  }
  for (const Json& line : jsn::get_arr(game, "payline_list")) {
    // The largest mask has the low 20 bits set, 1048575. The bound is the fixed number of mask
    // positions, not this game's `spot_count`.
    const auto mask = jsn::get_whole(line, "spot_mask", 0, (std::int64_t{1} << kMostSpots) - 1);
    if (!mask) return std::nullopt;
    g.payline_list.push_back(*mask);
  }
  return g;
}

// `last` is used for an extra ball only, where a null one refuses the reply; the other kinds may
// pass null.
std::optional<Result> read_result(const Json& j, const GameRecord& g, ReplyKind kind,
                                  const Result* last) {
  if (!j.is_object()) return std::nullopt;
  Result r;
  const auto card_count = jsn::get_whole(j, "card_count", 1, kMostWhole);
  const auto win = jsn::get_whole(j, "win", 0, kMostWhole);
  const auto bet = jsn::get_whole(j, "bet", 0, kMostWhole);
  const auto draw_bet = jsn::get_whole(j, "draw_bet", 0, kMostWhole);
  auto draws = whole_list(jsn::field(j, "draw_list"), 1, 99);
  const auto draw_count = jsn::get_whole(j, "draw_count", 0, kMostWhole);
  if (!card_count || !win || !bet || !draw_bet || !draws || !draw_count) return std::nullopt;
  // A large count is capped at 1048576 rather than refused, so that it fits an int. It is separate
  // from the record's `card_count`, which decides how many cards are read below.
  r.card_count = static_cast<int>(std::min<std::int64_t>(*card_count, 1 << 20));
  r.win = *win;
  r.bet = *bet;
  r.draw_bet = *draw_bet;
  r.draw_list = std::move(*draws);
  if (*draw_count != static_cast<std::int64_t>(r.draw_list.size())) return std::nullopt;
  r.draw_count = static_cast<int>(*draw_count);
  switch (kind) {
    case ReplyKind::Opening:
      break;
    case ReplyKind::Base:
      if (r.draw_count != g.draw_count) return std::nullopt;
      break;
    case ReplyKind::Extra: {
      // After 30 balls the reply must carry exactly 31, and no more than the record allows. This
      // length check also keeps the comparison below inside the new list.
      if (!last || r.draw_count != last->draw_count + 1 || r.draw_count > g.most_balls())
        return std::nullopt;
      for (int i = 0; i < last->draw_count; ++i)
        if (r.draw_list[static_cast<std::size_t>(i)] !=
            last->draw_list[static_cast<std::size_t>(i)])
          return std::nullopt;
      break;
    }
  }
  r.extraball = jsn::get_bool(j, "extraball", false);
  const Json& cards = jsn::get_arr(j, "card_list");
  if (static_cast<int>(cards.size()) < g.card_count) return std::nullopt;
  for (int i = 0; i < g.card_count; ++i) {
    auto card = read_card(cards[static_cast<std::size_t>(i)], g);
    if (!card) return std::nullopt;
    r.card_list.push_back(std::move(*card));
  }
  const Json& awards = jsn::field(j, "awards");
  // Anything but an array leaves the default empty array in place, so readers of `awards` can rely
  // on its type.
  if (awards.is_array()) r.awards = awards;
  return r;
}

}  // namespace app::engine::pimsel_bingo
