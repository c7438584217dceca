// The bingo family.
//
// Index
//   [SECTION] the maths                      bingo_maths, cards, balls, evaluation, the price
//   [SECTION] the return                     measure_bingo_return
//   [SECTION] the titles and forced forms    BingoTitles, add_bingo_forms
//   [SECTION] the /bingo_latin_play operation

#include "devserver/games/bingo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>

#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// What a bet option is multiplied by to make the stake.
constexpr std::int64_t kStakeModifier = 25;
// A play whose win reaches this many times its stake is a big win.
constexpr std::int64_t kBigWinMultiple = 10;
// Serves both to register the forced forms and to look up queued outcomes, so the two match by
// this one text.
constexpr const char* kPath = "/bingo_latin_play";

// Throws a message that names just the field; BingoTitles puts the title's data file in front of
// it.
[[noreturn]] void bad_field(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// Accepts JSON integers only, so 5.0 is refused. The range is checked at 64 bits before the value
// is narrowed to int, so a large number cannot wrap into the range.
int whole_in(const json& record, const char* field, int lo, int hi) {
  if (!record.is_object() || !record.contains(field)) bad_field(field, "is missing");
  const json& v = record[field];
  if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
    bad_field(field,
              "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v.get<int>();
}

}  // namespace

// [SECTION] the maths ------------------------------------------------------------------------

BingoMaths bingo_maths(const json& record, const json& maths) {
  // The counts come first because the later checks and the masks depend on them. A record that
  // breaks a rule throws, so the dealing, drawing and pricing code can rely on these limits
  // without testing them again.
  BingoMaths m;
  m.card_count = whole_in(record, "card_count", 1, 4);
  m.spot_count = whole_in(record, "spot_count", 1, 20);
  // The record's number is one less than the columns on the card: 4 there means 5 columns here.
  m.columns = whole_in(record, "column_count", 0, 19) + 1;
  m.draw_count = whole_in(record, "draw_count", 5, 100);
  m.draw_extra_count = whole_in(record, "draw_extra_count", 0, 100);
  m.ball_count = whole_in(maths, "ball_count", 1, 99);
  if (m.draw_count % 5 != 0) bad_field("draw_count", "must be a multiple of 5");
  // Positions are computed as row * columns + column, so a part row would leave spots that no
  // column fills. 15 spots in 5 columns make 3 full rows.
  if (m.spot_count % m.columns != 0) bad_field("spot_count", "must fill whole rows");
  if (m.ball_count % m.columns != 0) bad_field("ball_count", "must split into the columns");
  // Each column draws one distinct number per row from its own span, so the span has to be at
  // least as large as the number of rows.
  if (m.rows() > m.column_span()) bad_field("spot_count", "a column has too few numbers");
  // Balls are drawn without being put back, so a game cannot need more of them than there are.
  if (m.most_balls() > m.ball_count) bad_field("draw_extra_count", "draws more balls than exist");
  // Six tubes of draw_count / 5 balls and one more: the client has no room for further balls.
  if (m.most_balls() > 7 * (m.draw_count / 5))
    bad_field("draw_extra_count", "draws more balls than the tubes hold");

  // The list may be longer than pattern_count; the entries past that count are not read.
  const int pattern_count = whole_in(record, "pattern_count", 1, 13);
  // value() returns a copy, and binding it to a const reference keeps that copy alive for the rest
  // of the function.
  const json& list = record.value("pattern_list", json::array());
  if (!list.is_array() || static_cast<int>(list.size()) < pattern_count)
    bad_field("pattern_list", "holds fewer patterns than pattern_count");
  for (int i = 0; i < pattern_count; ++i) {
    const json& entry = list[static_cast<std::size_t>(i)];
    const json& cells = entry.value("pattern", json());
    if (!cells.is_array() || static_cast<int>(cells.size()) != m.spot_count)
      bad_field("pattern_list", "a pattern needs one value per spot");
    // Bit k stands for spot k, counted row by row, so the values 1, 0, 0, 0, 1 give 1 + 16 = 17.
    // At most 20 spots are allowed, which fits the 32 bits.
    std::uint32_t mask = 0;
    for (int k = 0; k < m.spot_count; ++k) {
      const json& v = cells[static_cast<std::size_t>(k)];
      if (v != 0 && v != 1) bad_field("pattern_list", "pattern values are 0 or 1");
      if (v == 1) mask |= 1u << k;
    }
    // An empty mask has nothing missing, so it would count as complete and pay on each card.
    if (mask == 0) bad_field("pattern_list", "a pattern holds no spot");
    m.patterns.push_back(mask);
    // Patterns and pays are filled in step and share an index. The same index is reported to the
    // client in the win and anticipation lists.
    m.pays.push_back(whole_in(entry, "paytable", 0, 1000000));
  }
  const json& lines = record.value("payline_list", json::array());
  if (!lines.is_array()) bad_field("payline_list", "must be a list");
  for (const json& line : lines) {
    // Paylines come as ready masks. With 15 spots the upper limit is 32767, which rules out bits
    // for spots the card does not have, as such a line could not be completed.
    const int mask = whole_in(line, "spot_mask", 1, (1 << m.spot_count) - 1);
    m.paylines.push_back(static_cast<std::uint32_t>(mask));
  }

  if (!maths.contains("extraball_return") || !maths["extraball_return"].is_number())
    bad_field("extraball_return", "is missing");
  m.extraball_return = maths["extraball_return"].get<double>();
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too. The
  // value is a divisor in price_of, where 0.5 makes a ball cost twice its expected pay and 1
  // exactly that.
  if (!(m.extraball_return >= 0.5 && m.extraball_return <= 1))
    bad_field("extraball_return", "must lie within 0.5 and 1");
  m.extraball_minimum = whole_in(maths, "extraball_minimum", 1, 1000000);
  return m;
}

// A column owns a run of numbers: with a span of 18, column 0 holds 1 to 18 and column 1 holds 19
// to 36. Numbers need not ascend down the column, though dealt cards do.
bool valid_card(const BingoMaths& m, const BingoCard& card) {
  if (static_cast<int>(card.size()) != m.spot_count) return false;
  std::set<int> seen;
  const int span = m.column_span();
  for (int k = 0; k < m.spot_count; ++k) {
    const int column = k % m.columns;
    const int n = card[static_cast<std::size_t>(k)];
    if (n < column * span + 1 || n > (column + 1) * span) return false;
    if (!seen.insert(n).second) return false;
  }
  return true;
}

// Cards are stored row by row but dealt column by column, as each column has its own range of
// numbers.
BingoCard deal_card(const BingoMaths& m, std::mt19937_64& random) {
  BingoCard card(static_cast<std::size_t>(m.spot_count));
  const int span = m.column_span();
  for (int column = 0; column < m.columns; ++column) {
    std::vector<int> numbers(static_cast<std::size_t>(span));
    std::iota(numbers.begin(), numbers.end(), column * span + 1);
    // A partial Fisher-Yates shuffle: the first rows() entries are a uniform choice.
    for (int i = 0; i < m.rows(); ++i) {
      // The pick starts at i, so entries already chosen stay put and no number comes up twice.
      std::uniform_int_distribution<int> pick(i, span - 1);
      std::swap(numbers[static_cast<std::size_t>(i)],
                numbers[static_cast<std::size_t>(pick(random))]);
    }
    std::vector<int> chosen(numbers.begin(), numbers.begin() + m.rows());
    // Sorting only arranges the chosen numbers from top to bottom; which numbers were chosen stays
    // uniform.
    std::sort(chosen.begin(), chosen.end());
    for (int row = 0; row < m.rows(); ++row)
      card[static_cast<std::size_t>(row * m.columns + column)] =
          chosen[static_cast<std::size_t>(row)];
  }
  return card;
}

// Draws the base balls and all possible extra balls in one go, in draw order. The game later
// reveals them by raising a count, so buying an extra ball uses no new randomness.
std::vector<int> draw_balls(const BingoMaths& m, std::mt19937_64& random) {
  std::vector<int> balls(static_cast<std::size_t>(m.ball_count));
  std::iota(balls.begin(), balls.end(), 1);
  // Shuffling stops after the balls a game can use; the remaining entries are cut off below.
  for (int i = 0; i < m.most_balls(); ++i) {
    std::uniform_int_distribution<int> pick(i, m.ball_count - 1);
    std::swap(balls[static_cast<std::size_t>(i)], balls[static_cast<std::size_t>(pick(random))]);
  }
  balls.resize(static_cast<std::size_t>(m.most_balls()));
  return balls;
}

namespace {

// Bit k is set when the number at spot k was drawn, the same layout as the pattern masks. Card
// numbers index the drawn flags directly, so the card must belong to the same title.
std::uint32_t marked_positions(const BingoCard& card, const std::vector<bool>& drawn) {
  std::uint32_t marked = 0;
  for (std::size_t k = 0; k < card.size(); ++k)
    if (drawn[static_cast<std::size_t>(card[k])]) marked |= 1u << k;
  return marked;
}

std::vector<bool> drawn_set(const BingoMaths& m, const std::vector<int>& balls) {
  // One slot more than there are balls, so a ball's number is its index and slot 0 stays unused.
  std::vector<bool> drawn(static_cast<std::size_t>(m.ball_count) + 1, false);
  for (int n : balls)
    if (n >= 1 && n <= m.ball_count) drawn[static_cast<std::size_t>(n)] = true;
  return drawn;
}

// The pays of one card's patterns one number short, summed.
std::int64_t one_short_pays(const BingoMaths& m, std::uint32_t marked) {
  // A completed pattern has no missing spot and is left out, because a further ball adds nothing
  // to its pay.
  std::int64_t pays = 0;
  for (std::size_t i = 0; i < m.patterns.size(); ++i)
    if (std::popcount(m.patterns[i] & ~marked) == 1) pays += m.pays[i];
  return pays;
}

// Prices a ball by what it can be expected to win. Each ball left is equally likely and each
// one-short pattern waits for one of them. With one-short pays of 120, a card bet of 10 and 60
// balls left, that is 1200 / 60 = 20; at a return of 0.8 the price is 25.
std::int64_t price_of(const BingoMaths& m, std::int64_t one_short, std::int64_t card_bet,
                      int balls_left) {
  // Guards the division below when no ball is left.
  if (balls_left <= 0) return m.extraball_minimum;
  const double expected =
      static_cast<double>(one_short) * static_cast<double>(card_bet) / balls_left;
  // A hair below the exact quotient so that a whole price is not rounded up by the division.
  const double price = std::ceil(expected / m.extraball_return - 1e-9);
  // With no pattern one short the computed price is 0, and the minimum applies.
  return std::max(m.extraball_minimum, static_cast<std::int64_t>(price));
}

}  // namespace

// Judges one card against the balls drawn so far. Completed patterns all pay, even where one lies
// within another, and those missing a single spot are listed as anticipated without paying.
CardOutcome evaluate_card(const BingoMaths& m, const BingoCard& card, const std::vector<int>& balls,
                          std::int64_t card_bet) {
  CardOutcome out;
  out.marked = marked_positions(card, drawn_set(m, balls));
  for (std::size_t i = 0; i < m.patterns.size(); ++i) {
    const int missing = std::popcount(m.patterns[i] & ~out.marked);
    if (missing == 0) {
      out.patterns.push_back(static_cast<int>(i));
      out.win += m.pays[i] * card_bet;
    } else if (missing == 1) {
      out.anticipated.push_back(static_cast<int>(i));
    }
  }
  // Paylines are only reported; they add nothing to the win.
  for (std::size_t i = 0; i < m.paylines.size(); ++i)
    if ((m.paylines[i] & out.marked) == m.paylines[i]) out.paylines.push_back(static_cast<int>(i));
  return out;
}

// Only enabled cards raise the price, and a card without an entry in the enabled list counts as
// disabled. The balls passed are those already drawn, without repeats, since their count gives the
// number left.
std::int64_t extraball_price(const BingoMaths& m, const std::vector<BingoCard>& cards,
                             const std::vector<bool>& enabled, const std::vector<int>& balls,
                             std::int64_t card_bet) {
  const std::vector<bool> drawn = drawn_set(m, balls);
  std::int64_t one_short = 0;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (i < enabled.size() && enabled[i])
      one_short += one_short_pays(m, marked_positions(cards[i], drawn));
  return price_of(m, one_short, card_bet, m.ball_count - static_cast<int>(balls.size()));
}

// [SECTION] the return -----------------------------------------------------------------------

BingoReturn measure_bingo_return(const BingoMaths& m, std::int64_t games, std::int64_t stake,
                                 std::uint64_t seed) {
  // Plays the given number of games with every card enabled and every extra ball bought. The
  // generator's sequence is fixed by the standard, so a seed gives the same result again.
  std::mt19937_64 random(seed);
  BingoReturn r;
  const std::int64_t card_bet = stake / m.card_count;
  const auto cards = static_cast<std::size_t>(m.card_count);
  const auto numbers = static_cast<std::size_t>(m.ball_count) + 1;
  // Per number and card, the bit of the position that holds it (0: not on the card).
  std::vector<std::uint32_t> bit_of(numbers * cards);
  std::vector<std::uint32_t> marked(cards);
  std::vector<int> column(static_cast<std::size_t>(m.column_span()));
  std::vector<int> balls(static_cast<std::size_t>(m.ball_count));
  // A uniform pick of i..last, as the partial shuffles below draw it.
  const auto pick = [&](int i, int last) {
    // Taking the remainder of a 64-bit value favours some results by a negligible amount for
    // ranges this small. It also avoids the standard distributions, whose output differs between
    // libraries.
    return i + static_cast<int>(random() % static_cast<std::uint64_t>(last - i + 1));
  };
  // The same win rule as evaluate_card, but in pays, before the card bet is applied.
  const auto pays_won = [&](std::uint32_t mask) {
    std::int64_t pays = 0;
    for (std::size_t i = 0; i < m.patterns.size(); ++i)
      if ((m.patterns[i] & mask) == m.patterns[i]) pays += m.pays[i];
    return pays;
  };
  const auto pays_of_all = [&] {
    std::int64_t pays = 0;
    for (std::uint32_t mask : marked) pays += pays_won(mask);
    return pays;
  };
  const auto mark = [&](int n) {
    for (std::size_t c = 0; c < cards; ++c)
      marked[c] |= bit_of[static_cast<std::size_t>(n) * cards + c];
  };
  const int span = m.column_span();
  for (std::int64_t g = 0; g < games; ++g) {
    // The cards are dealt anew each game, which averages over the deal as well.
    std::fill(bit_of.begin(), bit_of.end(), 0u);
    for (std::size_t c = 0; c < cards; ++c) {
      for (int j = 0; j < m.columns; ++j) {
        std::iota(column.begin(), column.end(), j * span + 1);
        // The column is not sorted as in deal_card. Each ball is equally likely, so the row a
        // number sits in does not change a card's chance of completing a pattern.
        for (int row = 0; row < m.rows(); ++row) {
          std::swap(column[static_cast<std::size_t>(row)],
                    column[static_cast<std::size_t>(pick(row, span - 1))]);
          const int position = row * m.columns + j;
          bit_of[static_cast<std::size_t>(column[static_cast<std::size_t>(row)]) * cards + c] =
              1u << position;
        }
      }
    }
    std::iota(balls.begin(), balls.end(), 1);
    for (int i = 0; i < m.most_balls(); ++i)
      std::swap(balls[static_cast<std::size_t>(i)],
                balls[static_cast<std::size_t>(pick(i, m.ball_count - 1))]);
    std::fill(marked.begin(), marked.end(), 0u);
    for (int i = 0; i < m.draw_count; ++i) mark(balls[static_cast<std::size_t>(i)]);
    std::int64_t pays_so_far = pays_of_all();
    // Base game and extra balls are summed separately, so the return of each can be read on its
    // own.
    r.paid += static_cast<double>(stake);
    r.won += static_cast<double>(pays_so_far * card_bet);
    for (int i = m.draw_count; i < m.most_balls(); ++i) {
      std::int64_t one_short = 0;
      // The price is worked out before the ball is marked, as in play, where the player learns the
      // price before seeing the ball.
      for (std::uint32_t mask : marked) one_short += one_short_pays(m, mask);
      r.extra_paid += static_cast<double>(price_of(m, one_short, card_bet, m.ball_count - i));
      mark(balls[static_cast<std::size_t>(i)]);
      const std::int64_t pays_now = pays_of_all();
      // Counts only what this ball added, since earlier pays were already credited. Marks are
      // never taken away within a game, so the difference cannot be negative.
      r.extra_won += static_cast<double>((pays_now - pays_so_far) * card_bet);
      pays_so_far = pays_now;
    }
  }
  return r;
}

// [SECTION] the titles and forced forms ------------------------------------------------------

BingoTitles::BingoTitles(const Catalogue& catalogue) {
  // Joins each bingo record of the game list with its maths by index and checks the pair once, at
  // construction. One bad record stops the whole table from being built.
  for (const auto& game : catalogue.game_list().value("bingo_latin", json::array())) {
    const std::string index = game.value("index", "");
    const json* maths = catalogue.find_maths(index);
    if (maths == nullptr) continue;  // a title without maths is not played here
    try {
      titles_.emplace(game["id"].get<std::int64_t>(), bingo_maths(game, *maths));
    } catch (const std::exception& e) {
      throw std::runtime_error("bingo maths data/games/" + index +
                               ".json with its game record: " + e.what());
    }
  }
}

// Returns null for an unknown id. The pointer refers into the table and is valid as long as this
// object lives.
const BingoMaths* BingoTitles::find(std::int64_t id_game) const {
  const auto it = titles_.find(id_game);
  return it == titles_.end() ? nullptr : &it->second;
}

// Unlike the constructor above, which skips a title without maths, this lookup of a single title
// throws when the maths or the record is absent.
BingoMaths bingo_title_maths(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  if (maths == nullptr) throw std::runtime_error("bingo maths: no maths for " + index);
  for (const auto& game : catalogue.game_list().at("bingo_latin"))
    if (game.at("index") == index) return bingo_maths(game, *maths);
  throw std::runtime_error("bingo maths: no bingo record for " + index);
}

namespace {

// Checks shape only. 99 is the highest ball count a title may have; valid_card then applies the
// narrower limits of the title.
std::optional<BingoCard> card_of(const json& v) {
  if (!v.is_array()) return std::nullopt;
  BingoCard card;
  for (const json& n : v) {
    if (!n.is_number_integer() || n.get<std::int64_t>() < 1 || n.get<std::int64_t>() > 99)
      return std::nullopt;
    card.push_back(n.get<int>());
  }
  return card;
}

// Whether a draw fits a title: its base draw and at most its extra balls, distinct, in range.
bool valid_draw(const BingoMaths& m, const json& draw) {
  if (!draw.is_array()) return false;
  const int size = static_cast<int>(draw.size());
  // A draw may stop after the base balls or name some or all of the extra ones; game_balls fills
  // up the rest.
  if (size < m.draw_count || size > m.most_balls()) return false;
  std::set<int> seen;
  for (const json& n : draw) {
    if (!n.is_number_integer() || n.get<std::int64_t>() < 1 || n.get<std::int64_t>() > m.ball_count)
      return false;
    if (!seen.insert(n.get<int>()).second) return false;
  }
  return true;
}

// Requires exactly one valid card per card place. Two cards may share numbers, as the test for
// repeats looks at one card at a time.
bool valid_cards(const BingoMaths& m, const json& cards) {
  if (!cards.is_array() || static_cast<int>(cards.size()) != m.card_count) return false;
  for (const json& v : cards) {
    const auto card = card_of(v);
    if (!card || !valid_card(m, *card)) return false;
  }
  return true;
}

// Checks a forced outcome when it is queued. The title to be played is not known then, so it is
// enough that some title fits; the operation tests again against the title in play. Cards and draw
// are tested apart, so each may fit a different title.
void check_bingo_form(const BingoTitles& titles, const json& outcome) {
  const bool has_cards = outcome.contains("cards"), has_draw = outcome.contains("draw");
  if (!has_cards && !has_draw) bad_form("", "give 'cards', 'draw' or both");
  if (outcome.contains("enabled") && !has_cards) bad_form("enabled", "goes with 'cards'");
  const auto any = [&](const auto& fits) {
    return std::any_of(titles.all().begin(), titles.all().end(),
                       [&](const auto& entry) { return fits(entry.second); });
  };
  if (has_cards && !any([&](const BingoMaths& m) { return valid_cards(m, outcome["cards"]); }))
    bad_form("cards", "give a card per card place, each number in its column, none twice");
  if (outcome.contains("enabled")) {
    const json& enabled = outcome["enabled"];
    // The cards passed their test above, so their count can be compared here.
    const bool fits =
        enabled.is_array() &&
        std::all_of(enabled.begin(), enabled.end(), [](const json& v) { return v.is_boolean(); }) &&
        enabled.size() == outcome["cards"].size();
    if (!fits) bad_form("enabled", "give true or false per card");
  }
  if (has_draw && !any([&](const BingoMaths& m) { return valid_draw(m, outcome["draw"]); }))
    bad_form("draw", "give the base draw and at most the extra balls, distinct and in range");
}

}  // namespace

void add_bingo_forms(ForcedForms& forms, const BingoTitles& titles) {
  // The check holds a reference to the titles, so they must outlive the forms.
  forms.add(kPath, [&titles](const json& outcome) { check_bingo_form(titles, outcome); });
}

// [SECTION] the /bingo_latin_play operation ---------------------------------------------------

namespace {

// A player's visit as stored: the cards dealt by the last "game" and the game open now.
struct Visit {
  std::int64_t id_game = 0;
  std::vector<BingoCard> cards;
  // One flag per card, in the same order as the cards.
  std::vector<bool> enabled;
  std::optional<json> forced_draw;  // taken by a "game" with the cards, for the next "play"
  // The open game: every ball it can draw, how many are drawn, its card bet and the price the
  // last reply named; none between visits or before the first play.
  bool open = false;
  // Holds the balls still to come as well; only the first `drawn` of them have been shown.
  std::vector<int> balls;
  int drawn = 0;
  std::int64_t card_bet = 0;
  std::int64_t price = 0;
};

// Returns nothing when the player has no row. A NULL draw or game is read as empty text, which no
// stored JSON produces, so empty stands for absent.
std::optional<Visit> load_visit(Db& db, const std::string& player_id) {
  Stmt q(db,
         "SELECT id_game, cards, enabled, COALESCE(forced_draw, ''), COALESCE(game, '') FROM "
         "bingo_visits WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  Visit v;
  v.id_game = q.int_at(0);
  v.cards = json::parse(q.text_at(1)).get<std::vector<BingoCard>>();
  v.enabled = json::parse(q.text_at(2)).get<std::vector<bool>>();
  if (const std::string draw = q.text_at(3); !draw.empty()) v.forced_draw = json::parse(draw);
  if (const std::string text = q.text_at(4); !text.empty()) {
    const json game = json::parse(text);
    // Having a stored game is what makes the visit open; there is no separate column for it.
    v.open = true;
    v.balls = game.at("balls").get<std::vector<int>>();
    v.drawn = game.at("drawn").get<int>();
    v.card_bet = game.at("card_bet").get<std::int64_t>();
    v.price = game.at("price").get<std::int64_t>();
  }
  return v;
}

// The player is the primary key, so a player has one visit at most and storing replaces the whole
// row. Fields left unset are cleared, so pass the full visit.
void store_visit(Db& db, const std::string& player_id, const Visit& v) {
  std::optional<std::string> game, draw;
  if (v.open)
    game =
        json{{"balls", v.balls}, {"drawn", v.drawn}, {"card_bet", v.card_bet}, {"price", v.price}}
            .dump();
  if (v.forced_draw) draw = v.forced_draw->dump();
  Stmt q(db,
         "INSERT OR REPLACE INTO bingo_visits (player_id, id_game, cards, enabled, forced_draw, "
         "game) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  q.bind(player_id, v.id_game, json(v.cards).dump(), json(v.enabled).dump(), draw, game);
  q.run();
}

// The oldest forced outcome queued for the player, without taking it.
std::optional<json> peek_forced(Context& c, const std::string& player_id) {
  // Looking before taking lets each action leave an outcome meant for the other: one with cards
  // waits for "game", one with only a draw waits for "play".
  Stmt s(c.db,
         "SELECT outcome FROM forced_outcomes WHERE player_id = ?1 AND path = ?2 ORDER BY seq "
         "LIMIT 1");
  s.bind(player_id, kPath);
  if (!s.step()) return std::nullopt;
  return json::parse(s.text_at(0));
}

// The reply's `bingo_result` for the visit as its game stands.
json bingo_result(const BingoMaths& m, const Visit& v, std::int64_t stake_shown, std::int64_t win,
                  std::int64_t bet, bool extraball, std::int64_t draw_bet) {
  // Only balls already drawn go into the reply; those still to come stay in the database. Without
  // an open game the list is empty and the card bet is derived from the stake shown.
  const std::vector<int> drawn(v.balls.begin(), v.balls.begin() + (v.open ? v.drawn : 0));
  const std::int64_t card_bet = v.open ? v.card_bet : stake_shown / m.card_count;
  json cards = json::array();
  for (std::size_t i = 0; i < v.cards.size(); ++i) {
    const BingoCard& card = v.cards[i];
    const CardOutcome out = evaluate_card(m, card, drawn, card_bet);
    json index_list = json::object();
    // Maps each number to its spot, so a card beginning 3, 19 gives "3": 0 and "19": 1.
    for (std::size_t k = 0; k < card.size(); ++k) index_list[std::to_string(card[k])] = k;
    // Disabled cards are still listed, but with no win and empty lists, in line with game_win,
    // which skips them.
    const bool on = v.enabled[i];
    cards.push_back({{"enabled", on},
                     {"bet", card_bet},
                     {"win", on ? out.win : 0},
                     {"spot_list", card},
                     {"spot_index_list", index_list},
                     {"payline_win_list", on ? json(out.paylines) : json::array()},
                     {"pattern_win_list", on ? json(out.patterns) : json::array()},
                     {"pattern_anticipation_list", on ? json(out.anticipated) : json::array()}});
  }
  return {{"card_list", cards},
          {"card_count", m.card_count},
          {"draw_list", drawn},
          {"draw_count", drawn.size()},
          {"win", win},
          {"bet", bet},
          {"extraball", extraball},
          {"draw_bet", draw_bet}};
}

// The enabled cards' wins over the balls drawn.
std::int64_t game_win(const BingoMaths& m, const Visit& v, int drawn) {
  // Gives the total for the first `drawn` balls, not the gain of the last one; an extra ball's win
  // is the difference of two calls.
  const std::vector<int> balls(v.balls.begin(), v.balls.begin() + drawn);
  std::int64_t win = 0;
  for (std::size_t i = 0; i < v.cards.size(); ++i)
    if (v.enabled[i]) win += evaluate_card(m, v.cards[i], balls, v.card_bet).win;
  return win;
}

// Names the next ball's price, or 0 once the game cannot draw more.
std::int64_t name_price(const BingoMaths& m, Visit& v) {
  // The price is kept in the visit because the next "play_extraball" charges that stored value.
  v.price = v.drawn < m.most_balls()
                ? extraball_price(m, v.cards, v.enabled,
                                  std::vector<int>(v.balls.begin(), v.balls.begin() + v.drawn),
                                  v.card_bet)
                : 0;
  return v.price;
}

// Every ball of a new game: a forced draw's balls first, the rest drawn from those left.
std::vector<int> game_balls(const BingoMaths& m, const std::optional<json>& draw,
                            std::mt19937_64& random) {
  // A forced draw must have passed valid_draw, since its balls are taken as they are. If it names
  // 30 balls and the title can draw 42, 12 random ones from the unused numbers follow.
  if (!draw) return draw_balls(m, random);
  std::vector<int> balls = draw->get<std::vector<int>>();
  std::vector<int> left;
  for (int n = 1; n <= m.ball_count; ++n)
    if (std::find(balls.begin(), balls.end(), n) == balls.end()) left.push_back(n);
  std::shuffle(left.begin(), left.end(), random);
  for (int n : left) {
    if (static_cast<int>(balls.size()) >= m.most_balls()) break;
    balls.push_back(n);
  }
  return balls;
}

[[noreturn]] void refuse(int status, const char* code, const std::string& message) {
  throw RequestError(status, code, message);
}

}  // namespace

// A visit runs in steps: "game" deals cards at no cost, "play" pays the stake and draws the base
// balls, and "play_extraball" buys one more ball at the price the last reply named. The visit is
// loaded from the database at each call and stored again before the reply is built.
json op_bingo_latin_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const BingoMaths* title = c.games.bingo.find(id_game);
  if (title == nullptr) refuse(404, "unknown_game", "no bingo game has this id");
  const BingoMaths& m = *title;
  const std::string action = b.text("action", {1, 32, TextKind::Token});
  if (action != "game" && action != "play" && action != "play_extraball")
    refuse(400, "invalid_request", "field 'action': is not game, play or play_extraball");
  const auto choices = c.accounts.line_bet_choices(p);
  // bet_index counts from 1, hence the subtraction below. If the chosen line bet is 4, the stake
  // is 4 * 25 = 100.
  const std::int64_t bet_index =
      b.integer("bet_index", 1, static_cast<std::int64_t>(choices.size()));
  b.optional_integer("card_play", 0, 4);
  const std::int64_t stake = choices[static_cast<std::size_t>(bet_index - 1)] * kStakeModifier;

  std::optional<Visit> stored = load_visit(c.db, p.player_id);
  // Cards belong to one title. A visit to another title counts as none, so playing after a change
  // of title needs a new "game" first.
  if (stored && stored->id_game != id_game) stored.reset();

  if (action == "game") {
    // Starts from a blank visit, so storing it also discards a game that was still open.
    Visit v;
    v.id_game = id_game;
    std::optional<json> forced;
    if (const auto next = peek_forced(c, p.player_id); next && next->contains("cards"))
      forced = take_forced(c, p.player_id, kPath);
    if (forced && valid_cards(m, (*forced)["cards"])) {
      v.cards = (*forced)["cards"].get<std::vector<BingoCard>>();
      // Without an "enabled" list all the cards take part.
      v.enabled = forced->value("enabled", std::vector<bool>(v.cards.size(), true));
      if (forced->contains("draw")) v.forced_draw = (*forced)["draw"];
    } else if (forced) {
      refuse_forced(c, RequestError(409, "forced_misfit", "the forced cards do not fit the title"));
    } else {
      for (int i = 0; i < m.card_count; ++i) v.cards.push_back(deal_card(m, c.random));
      v.enabled.assign(v.cards.size(), true);
    }
    // Tested now although it is used by the next "play", so a misfit shows up with the outcome
    // that carried it.
    if (v.forced_draw && !valid_draw(m, *v.forced_draw))
      refuse_forced(c,
                    RequestError(409, "forced_misfit", "the forced draw does not fit the title"));
    store_visit(c.db, p.player_id, v);
    // Dealing cards stakes and wins nothing, but still ends as a round marked forced or drawn.
    RoundEnd end{0, 0, forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
                 forced ? forced_extras(*forced) : RoundExtras{}};
    json result = bingo_result(m, v, stake, 0, 0, false, 0);
    result["awards"] = finish_round(c, p, end);
    return {{"bingo_result", result}, {"player", round_player(c, p)}};
  }

  if (!stored) refuse(409, "no_cards", "the visit has no cards: send \"game\" first");
  Visit& v = *stored;
  std::int64_t win = 0, paid = 0;
  std::optional<json> forced;
  bool extraball = false;
  if (action == "play") {
    debit_stake(p, stake);
    paid = stake;
    // A draw that came with the forced cards goes before one queued on its own. It is cleared from
    // the visit so that it serves a single play.
    std::optional<json> draw = v.forced_draw;
    v.forced_draw.reset();
    if (!draw) {
      if (const auto next = peek_forced(c, p.player_id);
          next && next->contains("draw") && !next->contains("cards")) {
        forced = take_forced(c, p.player_id, kPath);
        draw = (*forced)["draw"];
      }
    }
    if (draw && !valid_draw(m, *draw))
      refuse_forced(c,
                    RequestError(409, "forced_misfit", "the forced draw does not fit the title"));
    // Playing again on the same cards replaces the open game, and its unsold extra balls are gone.
    v.open = true;
    v.balls = game_balls(m, draw, c.random);
    v.drawn = m.draw_count;
    // Fixed for the whole game: extra balls are priced and paid at this bet, whatever bet_index
    // their requests carry.
    v.card_bet = stake / m.card_count;
    win = game_win(m, v, v.drawn);
    if (draw && !forced) forced = json::object();  // drawn from the forced cards' outcome
  } else {
    if (!v.open) refuse(409, "no_game", "no game is open for an extra ball");
    if (v.drawn >= m.most_balls()) refuse(409, "no_extraball", "the game drew its last extra ball");
    // Charges the price stored with the visit, the one the player was shown, not one worked out
    // from this request.
    debit_stake(p, v.price);
    paid = v.price;
    const std::int64_t before = game_win(m, v, v.drawn);
    v.drawn += 1;
    // Pays only what the new ball added: if the game stood at 200 and now stands at 350, the win
    // is 150.
    win = game_win(m, v, v.drawn) - before;
    extraball = true;
  }
  // Must come before the store, so that the price named in the reply is the one charged next.
  // After the last extra ball it is 0.
  const std::int64_t draw_bet = name_price(m, v);
  store_visit(c.db, p.player_id, v);

  RoundEnd end{paid, win, forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               forced ? forced_extras(*forced) : RoundExtras{}};
  end.play.win = win;
  // Whole division means the multiple must be reached in full: at a stake of 100, a win of 999
  // gives 9 and is not big, while 1000 is. Extra balls do not count, as their price can be far
  // below the stake. The maximum with 1 keeps the divisor from being 0.
  end.play.big_win =
      !extraball && win > 0 && win / std::max<std::int64_t>(paid, 1) >= kBigWinMultiple;
  json result = bingo_result(m, v, stake, win, paid, extraball, draw_bet);
  result["awards"] = finish_round(c, p, end);
  return {{"bingo_result", result}, {"player", round_player(c, p)}};
}

}  // namespace devserver
