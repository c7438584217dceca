// The keno family.
//
// Index
//   [reading a title]     keno_maths, KenoTitles, keno_title_maths
//   [a draw]              evaluate_keno, draw_balls
//   [returns]             measure_keno_return, exact_keno_return
//   [forced draws]        add_keno_forms
//   [the operation]       op_keno_play

#include "devserver/games/keno.hpp"

#include <algorithm>
#include <stdexcept>

#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// A win of this many times the stake is a big win: it becomes the hi-lo stake.
constexpr std::int64_t kBigWinMultiple = 10;
// The card's limits every keno title keeps within.
constexpr int kMostSpots = 80;
// Also the smallest spot_count that keno_maths accepts, so a card has enough numbers for the
// largest ticket.
constexpr int kMostPicks = 10;

[[noreturn]] void bad_field(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// Returns a reference into record, which must outlive it. The contains test is needed because []
// on a const json may not be used with a missing key.
const json& need(const json& record, const char* field) {
  if (!record.is_object() || !record.contains(field)) bad_field(field, "is missing");
  return record[field];
}

// The default upper limit lets callers narrow the result to int without losing digits.
std::int64_t whole(const json& v, const std::string& field, std::int64_t min = 0,
                   std::int64_t max = INT32_MAX) {
  if (!v.is_number_integer() || v.get<std::int64_t>() < min || v.get<std::int64_t>() > max)
    bad_field(field, "needs whole numbers " + std::to_string(min) + " to " + std::to_string(max));
  return v.get<std::int64_t>();
}

std::vector<std::int64_t> whole_list(const json& list, const std::string& field) {
  if (!list.is_array()) bad_field(field, "must be a list");
  std::vector<std::int64_t> out;
  for (const auto& v : list) out.push_back(whole(v, field));
  return out;
}

KenoFamily family_named(const std::string& name) {
  if (name == "flint") return KenoFamily::Flint;
  if (name == "tess") return KenoFamily::Tess;
  if (name == "orbit") return KenoFamily::Orbit;
  bad_field("family", "is flint, tess or orbit");
}

// n choose k as a double (the card's numbers stay small).
double choose(int n, int k) {
  // A k out of range gives 0, so impossible splits drop out of the sums in exact_keno_return. For
  // 5 choose 2 the loop goes 1, 4, 10.
  if (k < 0 || k > n) return 0;
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// The stake unit of a round and what the picks and the balls make of it.
KenoOutcome evaluate_masked(const KenoMaths& m, const std::vector<char>& picked, int picks,
                            const std::vector<int>& balls, std::int64_t unit) {
  // Both evaluate_keno and measure_keno_return come through here. picked is indexed by card number
  // and needs spot_count + 1 entries; a ball above spot_count would read past its end.
  KenoOutcome out;
  out.matched.resize(balls.size());
  int top = 0, special_hits = 0;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    const int n = balls[i];
    const bool hit = picked[static_cast<std::size_t>(n)] != 0;
    out.matched[i] = hit;
    if (hit) {
      out.match_count += 1;
      // Special positions are places in the draw order counted from 1, not card numbers, so the
      // order of balls matters.
      if (std::find(m.special_positions.begin(), m.special_positions.end(),
                    static_cast<int>(i) + 1) != m.special_positions.end())
        special_hits += 1;
    }
    if (n <= m.card_split) top += 1;
  }
  const std::int64_t ticket = m.pays(picks, out.match_count) * unit;
  // Special places count for a ticket that already wins. Flint pays m2 when the hits reach the
  // number of special places and m1 for fewer, Orbit pays one multiplier from the first hit, and
  // Tess has none. A Flint ticket of 40 with m1 at 3 becomes 120.
  if (ticket > 0 && special_hits > 0) {
    if (m.family == KenoFamily::Flint) {
      out.special_multiplier =
          special_hits >= static_cast<int>(m.special_positions.size()) ? m.m2 : m.m1;
    } else if (m.family == KenoFamily::Orbit) {
      out.special_win = true;
      out.special_multiplier = m.orbit_multiplier;
    }
  }
  out.ticket_win = ticket * out.special_multiplier;
  // Counts the balls in the fuller part of the card. With 20 balls, 8 of them up to card_split, it
  // is 12 and pays the twelfth entry of paytable_split times the unit, whatever the picks were.
  out.split_count = std::max(top, static_cast<int>(balls.size()) - top);
  if (m.split_pays && out.split_count >= 1 &&
      out.split_count <= static_cast<int>(m.paytable_split.size()))
    out.split_win = m.paytable_split[static_cast<std::size_t>(out.split_count) - 1] * unit;
  return out;
}

}  // namespace

// [SECTION] reading a title ---

std::int64_t KenoMaths::pays(int picks, int hits) const {
  // Rows and entries count from 1 for the caller and from 0 in the table, so 3 picks with 2 hits
  // read paytable[2][1]. No hits pay 0, as the table has no entry for them.
  if (picks < 1 || hits < 1 || picks > static_cast<int>(paytable.size())) return 0;
  const auto& row = paytable[static_cast<std::size_t>(picks) - 1];
  return hits > static_cast<int>(row.size()) ? 0 : row[static_cast<std::size_t>(hits) - 1];
}

// Joins the title's game record with its maths and refuses a pair that does not fit. The order of
// the reads matters, since a checked value limits later ones: spot_count limits card_split and
// ball_count, and ball_count limits the special positions. The draw and the evaluation index by
// these values without testing them again.
KenoMaths keno_maths(const json& record, const json& maths) {
  KenoMaths m;
  m.spot_count =
      static_cast<int>(whole(need(record, "spot_count"), "spot_count", kMostPicks, kMostSpots));
  m.card_split =
      static_cast<int>(whole(need(record, "card_split"), "card_split", 1, m.spot_count - 1));
  m.pick_min = static_cast<int>(whole(need(record, "pick_min"), "pick_min", 1, kMostPicks));
  m.pick_max =
      static_cast<int>(whole(need(record, "pick_max"), "pick_max", m.pick_min, kMostPicks));
  m.ball_count = static_cast<int>(whole(need(record, "ball_count"), "ball_count", 1, m.spot_count));
  const json& specials = record.value("special_list", json::array());
  if (!specials.is_array()) bad_field("special_list", "must be a list");
  for (const auto& s : specials)
    m.special_positions.push_back(
        static_cast<int>(whole(need(s, "index"), "special_list", 1, m.ball_count)));
  const json& table = need(record, "paytable");
  // pick_max is the largest ticket a player can send, so a shorter table would leave some tickets
  // without a row.
  if (!table.is_array() || static_cast<int>(table.size()) < m.pick_max)
    bad_field("paytable", "needs a row for every pick count up to pick_max");
  for (std::size_t p = 0; p < table.size(); ++p) {
    m.paytable.push_back(whole_list(table[p], "paytable"));
    if (m.paytable.back().size() != p + 1) bad_field("paytable", "row p holds p entries");
  }
  m.paytable_split = whole_list(need(record, "paytable_split"), "paytable_split");

  // A family that is not a string becomes an empty name, which family_named refuses.
  m.family = family_named(need(maths, "family").is_string() ? maths["family"].get<std::string>()
                                                            : std::string());
  m.m1 = whole(maths.value("m1", json(1)), "m1", 1);
  m.m2 = whole(maths.value("m2", json(1)), "m2", 1);
  m.orbit_multiplier = whole(maths.value("orbit_multiplier", json(1)), "orbit_multiplier", 1);
  const json& split = maths.value("split_pays", json(false));
  if (!split.is_boolean()) bad_field("split_pays", "must be true or false");
  m.split_pays = split.get<bool>();
  // Flint and Orbit pay their multipliers on special places, while Tess can do without them.
  if (m.family != KenoFamily::Tess && m.special_positions.empty())
    bad_field("special_list", "names no special ball for the family's rule");
  // split_count can reach ball_count when the balls all fall in one part of the card, so the table
  // must go that far.
  if (m.split_pays && m.paytable_split.size() != static_cast<std::size_t>(m.ball_count))
    bad_field("paytable_split", "holds an entry per ball count");
  return m;
}

KenoTitles::KenoTitles(const Catalogue& catalogue) {
  for (const auto& game : catalogue.game_list().value("keno", json::array())) {
    const std::string index = game.value("index", "");
    const json* maths = catalogue.find_maths(index);
    if (maths == nullptr) continue;  // a title without maths is not played here
    try {
      // emplace keeps the first title if an id comes twice. An error from the id or from the maths
      // is caught below and thrown again with the name of the data file in front.
      titles_.emplace(game.at("id").get<std::int64_t>(), keno_maths(game, *maths));
    } catch (const std::exception& e) {
      throw std::runtime_error("keno maths data/games/" + index +
                               ".json with its game record: " + e.what());
    }
  }
}

// The pointer leads into titles_, so it is good for as long as this KenoTitles is kept unchanged.
const KenoMaths* KenoTitles::find(std::int64_t id_game) const {
  const auto it = titles_.find(id_game);
  return it == titles_.end() ? nullptr : &it->second;
}

// Finds a title by its index instead of its id. Missing maths are an error here, whereas the
// KenoTitles constructor skips such a title.
KenoMaths keno_title_maths(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  if (maths == nullptr) throw std::runtime_error("keno maths: no maths for " + index);
  for (const auto& game : catalogue.game_list().value("keno", json::array()))
    if (game.value("index", "") == index) return keno_maths(game, *maths);
  throw std::runtime_error("keno maths: no keno title " + index);
}

// [SECTION] a draw ---

KenoOutcome evaluate_keno(const KenoMaths& m, const std::vector<int>& picks,
                          const std::vector<int>& balls, std::int64_t unit) {
  // Entry 0 stays unused so that card numbers index the mask directly. The picks must be distinct
  // and on the card: their count chooses the paytable row, and a repeated number would choose too
  // high a row.
  std::vector<char> picked(static_cast<std::size_t>(m.spot_count) + 1, 0);
  for (const int n : picks) picked[static_cast<std::size_t>(n)] = 1;
  return evaluate_masked(m, picked, static_cast<int>(picks.size()), balls, unit);
}

namespace {

// Draws into `balls` by a partial shuffle of `pool`, which holds the card's numbers in any order.
void draw_into(const KenoMaths& m, std::mt19937_64& random, std::vector<int>& pool,
               std::vector<int>& balls) {
  balls.resize(static_cast<std::size_t>(m.ball_count));
  // Step i takes a random one of the entries not yet drawn, so no ball comes twice. The pool is
  // only reordered and still holds every number, which lets measure_keno_return reuse it for the
  // next round.
  for (int i = 0; i < m.ball_count; ++i) {
    std::uniform_int_distribution<int> pick(i, m.spot_count - 1);
    std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(pick(random))]);
    balls[static_cast<std::size_t>(i)] = pool[static_cast<std::size_t>(i)];
  }
}

std::vector<int> card_numbers(const KenoMaths& m) {
  std::vector<int> pool(static_cast<std::size_t>(m.spot_count));
  for (int n = 0; n < m.spot_count; ++n) pool[static_cast<std::size_t>(n)] = n + 1;
  return pool;
}

}  // namespace

std::vector<int> draw_balls(const KenoMaths& m, std::mt19937_64& random) {
  std::vector<int> pool = card_numbers(m), balls;
  draw_into(m, random, pool, balls);
  return balls;
}

// [SECTION] returns ---

KenoReturn measure_keno_return(const KenoMaths& m, int picks, std::int64_t rounds,
                               std::uint64_t seed) {
  // The same seed repeats the same measurement with the same standard library; the uniform
  // distribution may differ between libraries.
  std::mt19937_64 random(seed);
  std::vector<char> picked(static_cast<std::size_t>(m.spot_count) + 1, 0);
  // The numbers 1 to picks stand for any ticket of that size, because the draw treats the card's
  // numbers alike and the split does not look at the picks.
  for (int n = 1; n <= picks; ++n) picked[static_cast<std::size_t>(n)] = 1;
  std::vector<int> pool = card_numbers(m), balls;
  KenoReturn r;
  for (std::int64_t i = 0; i < rounds; ++i) {
    draw_into(m, random, pool, balls);
    const KenoOutcome out = evaluate_masked(m, picked, picks, balls, 1);
    // Rounds are played with a unit of 1, so paid is also the number of rounds, and ticket / paid
    // is the measured return of the ticket.
    r.paid += 1;
    r.ticket += static_cast<double>(out.ticket_win);
    r.split += static_cast<double>(out.split_win);
  }
  return r;
}

// Gives the expected win per unit staked by summing over hit counts instead of playing rounds. It
// restates the rules of evaluate_masked as probabilities, so a change to the rules has to be made
// in both.
double exact_keno_return(const KenoMaths& m, int picks) {
  const int n = m.spot_count, d = m.ball_count;
  const int s = static_cast<int>(m.special_positions.size());
  const double draws = choose(n, d);
  double ev = 0;
  for (int h = 1; h <= std::min(picks, d); ++h) {
    // The chance of exactly h hits. For 1 pick, 80 numbers and 20 balls it is 20 / 80 = 0.25.
    const double p = choose(picks, h) * choose(n - picks, d - h) / draws;
    const double pay = static_cast<double>(m.pays(picks, h));
    if (pay == 0) continue;
    // Given h hits among the d balls, k of them stand on the s special positions.
    double factor = 0;
    for (int k = 0; k <= std::min(s, h); ++k) {
      // The chance that k of the h hits stand on special places. With 20 balls, 1 special place
      // and 1 hit, k = 1 has the chance 1 / 20 = 0.05.
      const double q = choose(s, k) * choose(d - s, h - k) / choose(d, h);
      double mult = 1;
      if (k > 0 && m.family == KenoFamily::Flint) mult = static_cast<double>(k >= s ? m.m2 : m.m1);
      if (k > 0 && m.family == KenoFamily::Orbit) mult = static_cast<double>(m.orbit_multiplier);
      factor += q * mult;
    }
    ev += p * pay * factor;
  }
  // The split can be added on its own, since expected values add up even though both wins come
  // from the same balls.
  if (m.split_pays) {
    const int top = m.card_split, bottom = n - m.card_split;
    for (int k = 0; k <= d; ++k) {
      // The chance that k of the d balls fall in the numbers 1 to card_split and the others above
      // it.
      const double p = choose(top, k) * choose(bottom, d - k) / draws;
      const int fuller = std::max(k, d - k);
      if (fuller >= 1 && fuller <= static_cast<int>(m.paytable_split.size()))
        ev += p * static_cast<double>(m.paytable_split[static_cast<std::size_t>(fuller) - 1]);
    }
  }
  return ev;
}

// [SECTION] forced draws ---

namespace {

// The forced balls as numbers, or a refusal naming what does not fit.
std::vector<int> forced_balls(const json& outcome) {
  // Runs when an outcome is queued and again when it is played. The title is not known here, so
  // the limit is the widest card; fits then tests the title's own.
  const json& given = outcome.value("balls", json());
  if (!given.is_array()) bad_form("balls", "must be a list of drawn numbers");
  std::vector<int> balls;
  for (const auto& v : given) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > kMostSpots)
      bad_form("balls", "are whole numbers 1 to 80");
    balls.push_back(v.get<int>());
  }
  // Duplicates are looked for in a sorted copy, because the balls must keep their given order for
  // the special places.
  std::vector<int> sorted = balls;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    bad_form("balls", "must be distinct");
  return balls;
}

// The lower limit of 1 is left to forced_balls, which has to run first.
bool fits(const KenoMaths& m, const std::vector<int>& balls) {
  return static_cast<int>(balls.size()) == m.ball_count &&
         std::all_of(balls.begin(), balls.end(), [&m](int n) { return n <= m.spot_count; });
}

// The queued outcome names no title, so it passes if at least one title could draw these balls.
// op_keno_play tests again with the title actually played.
void check_keno_form(const KenoTitles& titles, const json& outcome) {
  for (const auto& [key, value] : outcome.items())
    if (key != "balls" && key != "level_up" && key != "gems")
      bad_form(key, "is not a field of a forced keno draw");
  const std::vector<int> balls = forced_balls(outcome);
  for (const auto& [id, m] : titles.all())
    if (fits(m, balls)) return;
  bad_form("balls", "no keno title draws this many balls of its card");
}

// The picks of a request: a list, or an object keyed "0", "1", ... in order; distinct numbers
// of the card, pick_min to pick_max of them.
std::vector<int> read_picks(const KenoMaths& m, const json* field) {
  // Each call throws, so the code after a refuse call relies on the condition having been ruled
  // out, as with the null field below.
  const auto refuse = [](const std::string& why) {
    throw RequestError(400, "invalid_request", "field 'pick_list': " + why);
  };
  if (field == nullptr) refuse("is missing");
  std::vector<const json*> values;
  if (field->is_array()) {
    for (const auto& v : *field) values.push_back(&v);
  } else if (field->is_object()) {
    if (field->size() > static_cast<std::size_t>(kMostSpots)) refuse("holds too many picks");
    for (std::size_t i = 0; i < field->size(); ++i) {
      // Looked up by number, because a json object sorts its keys as text and would put "10"
      // before "2". Finding 0 to size - 1 also proves that there are no other keys.
      const auto it = field->find(std::to_string(i));
      if (it == field->end()) refuse("an object is keyed \"0\", \"1\", ... in order");
      values.push_back(&*it);
    }
  } else {
    refuse("must be a list");
  }
  if (static_cast<int>(values.size()) < m.pick_min || static_cast<int>(values.size()) > m.pick_max)
    refuse("holds " + std::to_string(m.pick_min) + " to " + std::to_string(m.pick_max) + " picks");
  std::vector<int> picks;
  for (const json* v : values) {
    if (!v->is_number_integer() || v->get<std::int64_t>() < 1 ||
        v->get<std::int64_t>() > m.spot_count)
      refuse("picks are whole numbers of the card");
    picks.push_back(v->get<int>());
  }
  std::vector<int> sorted = picks;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    refuse("picks must be distinct");
  // The sorted copy serves as well as the request's order, since the evaluation asks only which
  // numbers were picked.
  return sorted;
}

}  // namespace

void add_keno_forms(ForcedForms& forms, const KenoTitles& titles) {
  // The checker holds titles by reference, so they must live as long as forms uses it.
  forms.add("/keno_play", [&titles](const json& outcome) { check_keno_form(titles, outcome); });
}

// [SECTION] the operation ---

json op_keno_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const KenoMaths* title = c.games.keno.find(id_game);
  if (title == nullptr) throw RequestError(404, "unknown_game", "no keno game has this id");
  const KenoMaths& m = *title;
  const auto choices = c.accounts.line_bet_choices(p);
  const std::int64_t bet_index =
      b.integer("bet_index", 1, static_cast<std::int64_t>(choices.size()));
  // The picks are read after the title is known, as its card and pick limits decide what is
  // accepted. This is the last check of the request, so a bad one is refused before a forced draw
  // is taken or the stake debited.
  const std::vector<int> picks =
      read_picks(m, b.has("pick_list") ? &b.raw()["pick_list"] : nullptr);
  // bet_index counts from 1. The unit is the stake of the whole round and does not grow with the
  // number of picks.
  const std::int64_t unit = choices[static_cast<std::size_t>(bet_index) - 1] * kKenoModifier;

  const auto forced = take_forced(c, p.player_id, "/keno_play");
  debit_stake(p, unit);
  std::vector<int> balls;
  if (forced) {
    balls = forced_balls(*forced);
    // This title may draw another number of balls than the one that let the outcome through when
    // it was queued.
    if (!fits(m, balls))
      refuse_forced(c, RequestError(409, "force_unmatched",
                                    "forced outcome: the balls do not fit this title's card"));
  } else {
    balls = draw_balls(m, c.random);
  }
  const KenoOutcome out = evaluate_keno(m, picks, balls, unit);

  RoundEnd end{unit, out.win(), forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               forced ? forced_extras(*forced) : RoundExtras{}};
  end.play.win = out.win();
  // With a unit of 100, a win of 1000 is the first big one. The test for a win above 0 keeps a
  // zero unit from making one out of nothing.
  end.play.big_win = out.win() > 0 && out.win() >= kBigWinMultiple * unit;
  const json awards = finish_round(c, p, end);

  json ball_list = json::array();
  // index holds the number on the ball, and its place in the list is its place in the draw.
  for (std::size_t i = 0; i < balls.size(); ++i)
    ball_list.push_back({{"index", balls[i]}, {"matched", static_cast<bool>(out.matched[i])}});
  // win_match is the ticket with its special multiplier but without the split win.
  json result = {{"ball_list", ball_list},
                 {"win", out.win()},
                 {"win_match", out.ticket_win},
                 {"bet", unit},
                 {"match_count", out.match_count},
                 {"special_win", out.special_win},
                 {"special_multiplier", out.special_multiplier},
                 {"awards", awards}};
  return {{"keno_result", result}, {"player", round_player(c, p)}};
}

}  // namespace devserver
