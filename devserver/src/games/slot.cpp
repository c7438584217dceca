// The reel slot family: reading and checking each title's maths, a spin, the bonus, free spins,
// the measured and the exact return, the forced forms and /slot_play.
//
// Index
//   [checked readers and the families]             field readers, each family's window and bonus
//   [stored sessions and forced spins]              free-spin sessions, forced stops and kinds
//   [reading a title]                               slot_maths
//   [one spin]                                      evaluate_spin
//   [the default engine's bonus, free spins ...]    MultiplierBonus, sessions, draws, return
//   [the exact return]                              exact_return, the bonus's expected win
//   [titles read at start and their forced forms]   SlotTitles, add_slot_forms
//   [the /slot_play operation]                      op_slot_play
//   [for the families' own play paths]              sessions and forced stops for other paths

#include "devserver/games/slot.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "devserver/games/board_bonus.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver {
namespace {

using nlohmann::json;

// [SECTION] checked readers and the families ---

[[noreturn]] void bad_field(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// The reference points into `record` and lives no longer than it. A value that is not an object
// reads as a missing field.
const json& need(const json& record, const char* field) {
  if (!record.is_object() || !record.contains(field)) bad_field(field, "is missing");
  return record[field];
}

// A number written with a fraction, such as 3.0, is refused as well, since it is not stored as an
// integer.
std::int64_t whole(const json& v, const std::string& field) {
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0) bad_field(field, "needs whole numbers");
  return v.get<std::int64_t>();
}

// A symbol's id is its position in the symbol list, which is also how the strips name it. If a
// name occurs twice, the first position is the one found.
int symbol_of(const std::vector<std::string>& names, const json& name, const std::string& field) {
  if (!name.is_string()) bad_field(field, "a symbol must be named");
  const auto it = std::find(names.begin(), names.end(), name.get<std::string>());
  if (it == names.end()) bad_field(field, "unknown symbol " + name.get<std::string>());
  return static_cast<int>(it - names.begin());
}

// Entries 0, 1 and 2 stand for three, four and five of a kind, so the readers of these tables
// index them with the count less 3.
std::array<std::int64_t, 3> three(const json& list, const std::string& field) {
  if (!list.is_array() || list.size() != 3) bad_field(field, "needs three numbers");
  std::array<std::int64_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = whole(list[i], field);
  return out;
}

std::vector<std::int64_t> whole_numbers(const json& list, const std::string& field) {
  if (!list.is_array()) bad_field(field, "must be a list");
  std::vector<std::int64_t> out;
  for (const auto& v : list) out.push_back(whole(v, field));
  return out;
}

// The bonus the client plays out shows exactly this many multipliers.
constexpr std::size_t kBonusListSize = 24;

std::shared_ptr<const SlotBonus> multiplier_bonus(const std::vector<std::string>& names,
                                                  const json& maths) {
  auto bonus = std::make_shared<MultiplierBonus>();
  // Reads the field without a test for its presence; slot_maths calls this builder only when the
  // maths record has "bonus".
  bonus->symbol = symbol_of(names, maths["bonus"], "bonus");
  for (const std::int64_t reel : whole_numbers(need(maths, "bonus_reels"), "bonus_reels")) {
    if (reel < 1 || reel > 5) bad_field("bonus_reels", "are reels 1 to 5");
    // The record counts reels from 1, the code from 0: reel 5 is stored as 4.
    bonus->reels.push_back(static_cast<int>(reel) - 1);
  }
  // MultiplierBonus::found asks whether all listed reels show the symbol, which holds for an empty
  // list, so the bonus would open on every spin.
  if (bonus->reels.empty()) bad_field("bonus_reels", "names no reel");
  bonus->list = whole_numbers(need(maths, "bonus_list"), "bonus_list");
  bonus->weights = whole_numbers(need(maths, "bonus_weights"), "bonus_weights");
  if (bonus->list.size() != kBonusListSize) bad_field("bonus_list", "holds 24 multipliers");
  if (bonus->weights.size() != bonus->list.size())
    bad_field("bonus_weights", "a weight per multiplier");
  // With a total weight of 0 there is nothing to draw from in award(), and expected_win would
  // divide by 0.
  if (std::all_of(bonus->weights.begin(), bonus->weights.end(),
                  [](std::int64_t w) { return w == 0; }))
    bad_field("bonus_weights", "are all 0");
  return bonus;
}

// What each family's titles may be: the window order for a row count, and the builder of the
// bonus a maths record names with "bonus" (nullptr: the family has none yet). A family whose
// bonus also reads the game record builds it from record and maths (nullptr: none does).
struct FamilyRules {
  SlotFamily family;
  const char* name;
  // An empty layout means the family has no window of that height; slot_maths then refuses the
  // title.
  std::optional<WindowLayout> three_rows;
  std::optional<WindowLayout> four_rows;
  std::shared_ptr<const SlotBonus> (*build_bonus)(const std::vector<std::string>&, const json&);
  // Defaults to nullptr, so the rows of families without such a bonus can leave it out.
  std::shared_ptr<const SlotBonus> (*build_record_bonus)(const json&,
                                                         const std::vector<std::string>&,
                                                         const json&) = nullptr;
};
constexpr FamilyRules kFamilies[] = {
    {SlotFamily::Default, "default", WindowLayout::Descending, std::nullopt, multiplier_bonus},
    {SlotFamily::Animated, "animated", WindowLayout::Descending, WindowLayout::FourRows, nullptr},
    {SlotFamily::BoardBonus, "board_bonus", WindowLayout::Ascending, std::nullopt, nullptr,
     board_bonus_builder},
};

// Returns a reference into the constant table, valid for the whole run. A family added to the enum
// needs a row here, or reading its first title throws.
const FamilyRules& rules_of(SlotFamily family) {
  for (const FamilyRules& f : kFamilies)
    if (f.family == family) return f;
  throw std::logic_error("slot family without rules");
}

SlotFamily family_named(const std::string& name) {
  for (const FamilyRules& f : kFamilies)
    if (name == f.name) return f.family;
  throw std::runtime_error("unknown slot family " + name);
}

// A set of five strips of symbol ids below `count`, each at least 5 long.
Strips strip_set(const json& set, int count) {
  // Callers index reels 0 to 4 without a test of their own, so exactly five strips must come out
  // of here.
  if (!set.is_array() || set.size() != 5) bad_field("reel_list", "a title has 5 reels");
  Strips strips;
  for (const auto& strip : set) {
    if (!strip.is_array()) bad_field("reel_list", "a strip must be a list");
    std::vector<int> reel;
    for (const auto& id : strip) {
      // The range is tested on the 64-bit value before it is narrowed to int, so a huge number
      // cannot wrap round into a valid id.
      if (!id.is_number_integer() || id.get<std::int64_t>() < 0 || id.get<std::int64_t>() >= count)
        bad_field("reel_list", "a strip names an unknown symbol");
      reel.push_back(id.get<int>());
    }
    // Windows have three or four rows, so on a strip of five or more no entry appears twice in the
    // same column.
    if (reel.size() < 5) bad_field("reel_list", "a strip holds at least 5 entries");
    strips.push_back(std::move(reel));
  }
  return strips;
}

// Cells run row by row across the five reels: reel 2 in row 1 is cell 7. The remainder by 5 gives
// the reel back, which the payline check in slot_maths relies on.
int cell_of(int reel, int row) {
  return row * 5 + reel;
}

// How far from the stop the strip entry a row shows lies.
int row_offset(WindowLayout layout, int row) {
  // With the stop at 10, the rows from the top show entries 11, 10, 9 for Descending, 9, 10, 11
  // for Ascending and 10, 11, 12, 13 for FourRows. The caller wraps the result round the strip.
  switch (layout) {
    case WindowLayout::Descending:
      return 1 - row;
    case WindowLayout::Ascending:
      return row - 1;
    case WindowLayout::FourRows:
      return row;
  }
  return 0;
}

// [SECTION] stored sessions and forced spins ---

FreeSpinSession load_free_spins(Db& db, const std::string& player_id, std::int64_t id_game) {
  Stmt s(db,
         "SELECT remaining, line_bet, lines, total_win, played FROM free_spins WHERE player_id = "
         "?1 AND id_game = ?2");
  s.bind(player_id, id_game);
  // No row means no running session; the default session returned then lets the caller play a paid
  // spin.
  if (!s.step()) return {};
  // The values fill the struct by position, so the column order in the query must follow the order
  // of the fields.
  return {s.int_at(0), s.int_at(1), s.int_at(2), s.int_at(3), s.int_at(4)};
}

void save_free_spins(Db& db, const std::string& player_id, std::int64_t id_game,
                     const FreeSpinSession& f) {
  // A finished session leaves no row behind, so a stored row always has spins remaining.
  if (f.remaining <= 0) {
    Stmt s(db, "DELETE FROM free_spins WHERE player_id = ?1 AND id_game = ?2");
    s.bind(player_id, id_game);
    s.run();
    return;
  }
  // There is one row per player and title; saving again overwrites that row instead of adding a
  // second.
  Stmt s(db,
         "INSERT INTO free_spins (player_id, id_game, remaining, line_bet, lines, total_win, "
         "played) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (player_id, id_game) DO UPDATE "
         "SET remaining = ?3, line_bet = ?4, lines = ?5, total_win = ?6, played = ?7");
  s.bind(player_id, id_game, f.remaining, f.line_bet, f.lines, f.total_win, f.played);
  s.run();
}

// A win of this many times the bet is a big win: it becomes the hi-lo stake.
constexpr std::int64_t kBigWinMultiple = 10;

// How many draws a forced kind may take before it is refused as not found on the strips.
constexpr int kForceSearchDraws = 200000;

// Whether a spin's outcome is of the forced kind.
bool is_kind(const SlotMaths& m, const SlotOutcome& out, const json& outcome, std::int64_t stake) {
  const std::string kind = outcome.value("kind", "");
  // Three scatters count as a free-spin trigger here without a look at how many spins the title
  // gives for them.
  const bool spins = out.scatter_count >= 3;
  // Only the kind asked for a bonus opens one.
  if (kind == "bonus") return out.bonus && !spins;
  // From here on, a spin that opens the bonus matches no kind, whatever else it shows.
  if (out.bonus) return false;
  if (kind == "none") return out.win() == 0 && !spins;
  // A forced line win stays below the big-win bound, so it shows as a plain win.
  if (kind == "line") return out.line_win > 0 && !spins && out.win() < kBigWinMultiple * stake;
  // Scatter wins include those of the other scatter symbols, so this kind can match with fewer
  // than three of the main one.
  if (kind == "scatter") return out.scatter_win > 0;
  // At a stake of 50 the win must reach 500. Spins that also trigger free spins are left out, so
  // the forced big win stands alone.
  if (kind == "bigwin") return out.win() >= kBigWinMultiple * stake && !spins;
  if (kind == "freespin_begin") {
    // Without a count, any number of free spins will do; with one, the spin must award exactly
    // that number.
    const json count = outcome.value("count", json());
    return spins && (count.is_null() || count == out.free_spins(m));
  }
  if (kind == "freespin_more") return spins;
  // op_slot_play has already cut the session to its last spin, so a spin without new free spins is
  // what ends it.
  if (kind == "freespin_end") return !spins;
  throw RequestError(400, "invalid_request", "forced outcome: unknown kind");
}

// The stops of a forced outcome: the given ones, checked against the strips, or the first
// draw of the generator that gives the asked kind.
SlotStops forced_stops(const SlotMaths& m, const json& outcome, std::mt19937_64& random,
                       std::int64_t line_bet, std::int64_t lines) {
  SlotStops stops{};
  if (outcome.contains("stops")) {
    const json& given = outcome["stops"];
    if (given.size() != 5)
      throw RequestError(400, "invalid_request", "forced outcome: 5 stops, one per reel");
    for (std::size_t k = 0; k < 5; ++k) {
      stops[k] = given[k].get<std::int64_t>();
      // The check made when the outcome was queued accepts a stop that fits some title's strip;
      // here it must fit the strip of the title being played.
      if (stops[k] >= static_cast<std::int64_t>(m.reels()[k].size()))
        throw RequestError(400, "invalid_request", "forced outcome: a stop is off its strip");
    }
    return stops;
  }
  // A session of a size the title never awards is not searched for.
  const json count = outcome.value("count", json());
  if (outcome.value("kind", "") == "freespin_begin" && !count.is_null() &&
      std::find(m.free_spins.begin(), m.free_spins.end(), count) == m.free_spins.end())
    throw RequestError(409, "force_unmatched", "forced outcome: the title awards no such count");
  // Stops are drawn as for a normal spin and thrown away until one matches, so matching stops keep
  // their natural odds among themselves. Each try advances the shared generator.
  for (int i = 0; i < kForceSearchDraws; ++i) {
    stops = draw_stops(m, random);
    if (is_kind(m, evaluate_spin(m, stops, line_bet, static_cast<int>(lines)), outcome,
                line_bet * lines))
      return stops;
  }
  // A very rare kind can end here although the strips allow it: at one chance in a million, 200000
  // draws find it in about 18 of 100 searches.
  throw RequestError(409, "force_unmatched", "forced outcome: the strips give no such spin");
}

// The bonus entry a forced outcome names, checked against the title's list.
std::optional<int> forced_bonus_index(const SlotMaths& m, const json& outcome) {
  // No index leaves the choice to the weighted draw in MultiplierBonus::award.
  if (!outcome.contains("index")) return std::nullopt;
  const json& index = outcome["index"];
  if (!m.bonus) throw RequestError(400, "invalid_request", "forced outcome: no bonus here");
  // Compared as 64-bit numbers, so the narrowing to int at the end cannot change the value.
  if (!index.is_number_integer() || index.get<std::int64_t>() < 0 ||
      index.get<std::int64_t>() >= static_cast<std::int64_t>(m.bonus->entries()))
    throw RequestError(400, "invalid_request", "forced outcome: 'index' is not in the bonus list");
  return index.get<int>();
}

}  // namespace

// [SECTION] reading a title ---

SlotMaths slot_maths(const json& record, const json& maths, SlotFamily family) {
  // The steps build on one another: symbol names come first because strips, pays, wilds and
  // scatters are resolved against them, and the row count must be set before the paylines, whose
  // cells are checked against the window size. A bad field throws, so no half-read title is
  // returned.
  SlotMaths m;
  m.family = family;
  const FamilyRules& rules = rules_of(family);
  std::vector<std::string> names;
  const json& symbols = need(record, "symbol_list");
  if (!symbols.is_array()) bad_field("symbol_list", "must be a list");
  for (const auto& symbol : symbols) {
    if (!symbol.is_object() || !symbol.value("id", json()).is_string())
      bad_field("symbol_list", "a symbol needs an id");
    names.push_back(symbol["id"]);
  }
  const int count = static_cast<int>(names.size());
  // A record without a row count has three rows. Counts other than 3 and 4 give no layout and are
  // refused below, as is a height the family lacks.
  const json rows = record.value("reel_row_count", json(3));
  const std::optional<WindowLayout> layout = rows == 3   ? rules.three_rows
                                             : rows == 4 ? rules.four_rows
                                                         : std::nullopt;
  if (!layout) bad_field("reel_row_count", "this family shows no such window");
  m.rows = rows.get<int>();
  m.layout = *layout;
  // `reel_list` holds the strips, or a list of strip sets.
  const json& reels = need(record, "reel_list");
  if (!reels.is_array() || reels.empty()) bad_field("reel_list", "must be a list");
  // The two forms differ in depth: in a single set, reels[0][0] is a symbol id, while in a list of
  // sets it is a whole strip. Only the first element decides; strip_set then refuses a list that
  // mixes both.
  const bool sets = reels[0].is_array() && !reels[0].empty() && reels[0][0].is_array();
  if (sets) {
    for (const auto& set : reels) m.strip_sets.push_back(strip_set(set, count));
  } else {
    m.strip_sets.push_back(strip_set(reels, count));
  }
  const json& lines = need(record, "payline_list");
  if (!lines.is_array()) bad_field("payline_list", "must be a list");
  for (const auto& line : lines) {
    std::array<int, 5> cells{};
    if (!line.is_array() || line.size() != 5) bad_field("payline_list", "a payline passes 5 reels");
    for (int k = 0; k < 5; ++k) {
      const json& cell = line[static_cast<std::size_t>(k)];
      // On reel k the remainder by 5 must be k: with three rows, the third entry of a payline may
      // be 2, 7 or 12. evaluate_spin uses these cells as window indexes without checking them
      // again.
      if (!cell.is_number_integer() || cell.get<std::int64_t>() < 0 ||
          cell.get<std::int64_t>() >= m.cells() || cell.get<std::int64_t>() % 5 != k)
        bad_field("payline_list", "a payline cell is not on its reel");
      cells[k] = cell.get<int>();
    }
    m.paylines.push_back(cells);
  }
  if (need(record, "line_count") != static_cast<std::int64_t>(m.paylines.size()))
    bad_field("line_count", "must count the paylines");
  // Symbols that the maths does not list keep a pay of 0 and are not wild, so they never form a
  // line win.
  m.pays.assign(names.size(), {0, 0, 0});
  m.wild.assign(names.size(), false);
  const json& pays = need(maths, "pays");
  if (!pays.is_object()) bad_field("pays", "must map symbols to three numbers");
  for (const auto& [name, pay] : pays.items())
    m.pays[static_cast<std::size_t>(symbol_of(names, json(name), "pays"))] = three(pay, "pays");
  const json& wild = need(maths, "wild");
  if (!wild.is_array()) bad_field("wild", "must be a list");
  for (const auto& name : wild)
    m.wild[static_cast<std::size_t>(symbol_of(names, name, "wild"))] = true;
  m.scatter = symbol_of(names, need(maths, "scatter"), "scatter");
  m.scatter_pays = three(need(maths, "scatter_pays"), "scatter_pays");
  if (maths.contains("other_scatters")) {
    const json& others = maths["other_scatters"];
    if (!others.is_object()) bad_field("other_scatters", "must map symbols to three numbers");
    for (const auto& [name, pay] : others.items()) {
      const int symbol = symbol_of(names, json(name), "other_scatters");
      // evaluate_spin adds the pays of both tables to the scatter win, so the main scatter listed
      // here would be paid twice.
      if (symbol == m.scatter) bad_field("other_scatters", "names the scatter itself");
      m.other_scatters.emplace_back(symbol, three(pay, "other_scatters"));
    }
  }
  m.free_spins = three(need(maths, "free_spins"), "free_spins");
  // The cap bounds the spins remaining at one moment, not those played in a session: a session
  // near its cap can still be topped up again and again.
  m.free_spin_cap = whole(need(maths, "free_spin_cap"), "free_spin_cap");
  for (const auto& [field, to] : {std::pair{"wild_multiplier", &m.wild_multiplier},
                                  std::pair{"free_spin_multiplier", &m.free_spin_multiplier}}) {
    if (!maths.contains(field)) continue;
    *to = whole(maths[field], field);
    // A factor of 0 would wipe out the wins it applies to; 1 leaves them as they are. A title that
    // omits the field keeps the default of SlotMaths.
    if (*to < 1) bad_field(field, "multiplies by at least 1");
  }
  if (maths.contains("gamble_rounds")) {
    m.gamble_rounds = whole(maths["gamble_rounds"], "gamble_rounds");
    if (m.gamble_rounds < 1 || m.gamble_rounds > 20) bad_field("gamble_rounds", "must be 1 to 20");
  }
  if (maths.contains("bonus")) {
    // Families with a record builder have no plain one, so their maths must not name "bonus" at
    // all.
    if (rules.build_bonus == nullptr) bad_field("bonus", "this family has no bonus");
    m.bonus = rules.build_bonus(names, maths);
  }
  // Runs for each title of such a family, whether or not its maths mentions a bonus.
  if (rules.build_record_bonus) m.bonus = rules.build_record_bonus(record, names, maths);
  return m;
}

// [SECTION] one spin ---

json SlotOutcome::payline_win_list() const {
  // Starts as an object, so a spin without line wins yields {} and not null. Keys are line numbers
  // from 0 written as text, values are [win, symbol, count].
  json list = json::object();
  for (const LineWin& w : line_wins) list[std::to_string(w.line)] = {w.win, w.symbol, w.count};
  return list;
}

// Works out a spin from its stops alone, with no random draw and no stored state, so the same
// stops always give the same outcome. That lets the play path, the search for forced kinds, the
// measured return and the exact return share one set of rules. `lines` must not exceed the number
// of paylines, as it is not checked here.
SlotOutcome evaluate_spin(const SlotMaths& m, const SlotStops& stops, std::int64_t line_bet,
                          int lines) {
  SlotOutcome out;
  const int cells = m.cells();
  out.window.assign(static_cast<std::size_t>(cells), 0);
  out.payline_cells.assign(static_cast<std::size_t>(cells), 0);
  out.scatter_cells.assign(static_cast<std::size_t>(cells), 0);
  for (int k = 0; k < 5; ++k) {
    const auto& strip = m.reels()[static_cast<std::size_t>(k)];
    const auto len = static_cast<std::int64_t>(strip.size());
    for (int row = 0; row < m.rows; ++row) {
      // In C++ the remainder of a negative number is negative, hence the second step: stop 0 with
      // offset -1 on a strip of 30 gives -1, then 29, the last entry.
      const std::int64_t at = ((stops[k] + row_offset(m.layout, row)) % len + len) % len;
      out.window[cell_of(k, row)] = strip[static_cast<std::size_t>(at)];
    }
  }
  const auto is_wild = [&](int s) { return m.wild[static_cast<std::size_t>(s)]; };
  for (int line = 0; line < lines; ++line) {
    const auto& cells = m.paylines[static_cast<std::size_t>(line)];
    // The wilds leading the line pay as themselves, or stand in for the first other symbol.
    int wilds = 0;
    while (wilds < 5 && is_wild(out.window[cells[wilds]])) ++wilds;
    std::int64_t best = 0;
    int best_symbol = -1;
    int best_count = 0;
    // The leading wilds are first priced as a win of their own, using the pay of the symbol in the
    // line's first cell.
    if (wilds >= 3) {
      const int lead = out.window[cells[0]];
      best = m.pays[static_cast<std::size_t>(lead)][wilds - 3] * line_bet;
      best_symbol = lead;
      best_count = wilds;
    }
    // Wilds that fill all five cells have no other symbol to stand in for, so only their own pay
    // counts.
    if (wilds < 5) {
      const int symbol = out.window[cells[wilds]];
      // The run starts at the wild count because those cells already match. For wild, wild, A, A,
      // B it goes from 2 to 4 and pays as four A.
      int run = wilds;
      while (run < 5 && (out.window[cells[run]] == symbol || is_wild(out.window[cells[run]])))
        ++run;
      if (run >= 3) {
        // A wild standing in for the symbol multiplies the line's pay.
        const bool stood_in = std::any_of(cells.begin(), cells.begin() + run,
                                          [&](int c) { return is_wild(out.window[c]); });
        // The multiplier applies once, however many wilds took part: a pay of 20 at a line bet of
        // 5 with a wild multiplier of 2 gives 200, for one wild as for two.
        const std::int64_t pay = m.pays[static_cast<std::size_t>(symbol)][run - 3] * line_bet *
                                 (stood_in ? m.wild_multiplier : 1);
        // A line pays its better reading, not both. On a tie, the wilds' own win stays.
        if (pay > best) {
          best = pay;
          best_symbol = symbol;
          best_count = run;
        }
      }
    }
    // A run of three or more with a pay of 0 is not a win and lights no cells.
    if (best <= 0) continue;
    out.line_win += best;
    out.line_wins.push_back({line, best, best_symbol, best_count});
    // Only the cells of the winning run are marked. A cell shared by several winning lines stays
    // 1, since this is a flag and not a count.
    for (int k = 0; k < best_count; ++k) out.payline_cells[cells[k]] = 1;
  }
  // Scatters count anywhere in the window, whichever lines are played.
  for (int cell = 0; cell < cells; ++cell)
    if (out.window[cell] == m.scatter) ++out.scatter_count;
  // Comes after the window, the line wins and the scatter count are filled in, as the bonus test
  // receives this outcome; MultiplierBonus reads the window.
  out.bonus = m.bonus && m.bonus->found(m, out);
  if (out.scatter_count >= 3) {
    // Scatters pay on the whole stake: a pay of 2 at a line bet of 10 on 20 lines gives 400. A
    // window can show more than five of them, and those pay as five.
    out.scatter_win = m.scatter_pays[std::min(out.scatter_count, 5) - 3] * line_bet *
                      static_cast<std::int64_t>(lines);
    for (int cell = 0; cell < cells; ++cell)
      if (out.window[cell] == m.scatter) out.scatter_cells[cell] = 1;
  }
  // These symbols add to the scatter win and light their cells, but leave scatter_count as it is,
  // so they do not move free spins.
  for (const auto& [symbol, pays] : m.other_scatters) {
    const auto shown = std::count(out.window.begin(), out.window.end(), symbol);
    if (shown < 3) continue;
    out.scatter_win +=
        pays[std::min<std::size_t>(static_cast<std::size_t>(shown), 5) - 3] * line_bet * lines;
    for (int cell = 0; cell < cells; ++cell)
      if (out.window[cell] == symbol) out.scatter_cells[cell] = 1;
  }
  return out;
}

// Scales the single line wins as well as their sum, so the win list in the reply still adds up to
// the total. The bonus win is left alone. Call it once per free spin, before advance_free_spins
// adds the win to the session.
void apply_free_spin_multiplier(const SlotMaths& m, SlotOutcome& out) {
  if (m.free_spin_multiplier == 1) return;
  for (LineWin& w : out.line_wins) w.win *= m.free_spin_multiplier;
  out.line_win *= m.free_spin_multiplier;
  out.scatter_win *= m.free_spin_multiplier;
}

// [SECTION] the default engine's bonus, free spins and the return ---

bool MultiplierBonus::found(const SlotMaths& m, const SlotOutcome& out) const {
  // Each listed reel needs the symbol in at least one of its rows; the row may differ from reel to
  // reel.
  return std::all_of(reels.begin(), reels.end(), [&](int k) {
    for (int row = 0; row < m.rows; ++row)
      if (out.window[cell_of(k, row)] == symbol) return true;
    return false;
  });
}

// A given index replaces the draw and uses no random number; otherwise weights of 1 and 3 pick the
// second entry three times in four. The entry multiplies the whole stake: 5 at a stake of 200 wins
// 1000.
void MultiplierBonus::award(SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                            std::mt19937_64& random) const {
  out.bonus_index =
      index ? *index : std::discrete_distribution<int>(weights.begin(), weights.end())(random);
  out.bonus_win = stake * list.at(static_cast<std::size_t>(out.bonus_index));
}

// Reads the index and win that award() stored, so award() has to run first.
json MultiplierBonus::reply(const SlotOutcome& out) const {
  return {{"list", list},
          {"index", out.bonus_index},
          {"value", list.at(static_cast<std::size_t>(out.bonus_index))},
          {"win", out.bonus_win}};
}

void award_bonus(const SlotMaths& m, SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                 std::mt19937_64& random) {
  // Does nothing on a spin that did not open the bonus, so a forced index has no effect there.
  if (!out.bonus || !m.bonus) return;
  m.bonus->award(out, stake, index, random);
}

// Uses the bonus without testing for one; callers ask only when the outcome has its bonus flag
// set.
json bonus_award(const SlotMaths& m, const SlotOutcome& out) {
  return m.bonus->reply(out);
}

// Moves the session on by one spin and reports what happened: 1 means it goes on, 2 it begins, 3
// it gains spins, 4 it ends; a paid spin that wins none gives the default step. It changes the
// session in memory only, so the caller must store it.
FreeSpinStep advance_free_spins(const SlotMaths& m, FreeSpinSession& session,
                                const SlotOutcome& out, std::int64_t line_bet, std::int64_t lines) {
  const std::int64_t won = out.free_spins(m);
  if (session.remaining > 0) {
    session.remaining -= 1;
    session.played += 1;
    session.total_win += out.win();
    if (won > 0) {
      // The spin just played is taken off first, which makes room under the cap: with a cap of 50
      // and 50 remaining, a win of 10 adds 1. The step reports the spins added, not those won.
      const std::int64_t added = std::min(won, m.free_spin_cap - session.remaining);
      session.remaining += added;
      return {3, added};
    }
    return {session.remaining == 0 ? 4 : 1, 0};
  }
  if (won == 0) return {};
  // Keeps the bet and lines of the paid spin for the free spins to play at. Totals start at 0, so
  // the win of the triggering spin is not part of the session's total.
  session = {std::min(won, m.free_spin_cap), line_bet, lines, 0, 0};
  return {2, session.remaining};
}

SlotStops draw_stops(const SlotMaths& m, std::mt19937_64& random) {
  SlotStops stops{};
  for (int k = 0; k < 5; ++k) {
    const auto len = static_cast<std::int64_t>(m.reels()[static_cast<std::size_t>(k)].size());
    // Both bounds are inclusive, hence len - 1. Strips read by strip_set are never empty, so the
    // range is valid.
    stops[k] = std::uniform_int_distribution<std::int64_t>(0, len - 1)(random);
  }
  return stops;
}

// Plays `rounds` paid rounds at a bet of 1 on all lines, each with its free spins to the end. One
// generator serves stops and bonus draws, so a seed repeats a run exactly as long as the order of
// draws stays the same.
SlotReturn measure_return(const SlotMaths& m, std::int64_t rounds, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const int lines = static_cast<int>(m.paylines.size());
  const auto spin = [&] {
    SlotOutcome out = evaluate_spin(m, draw_stops(m, random), 1, lines);
    award_bonus(m, out, lines, std::nullopt, random);
    return out;
  };
  SlotReturn r;
  FreeSpinSession session;
  for (std::int64_t i = 0; i < rounds; ++i) {
    r.paid += lines;
    const SlotOutcome out = spin();
    r.lines += static_cast<double>(out.line_win);
    r.scatters += static_cast<double>(out.scatter_win);
    r.bonus += static_cast<double>(out.bonus_win);
    // A paid spin and the free spins it leads to form one sample. The free spins depend on that
    // spin, so squaring them separately would misstate the spread that return_interval computes.
    auto round_win = static_cast<double>(out.win());
    advance_free_spins(m, session, out, 1, lines);
    // Ends with the session at 0, so the next round starts with a paid spin and the session object
    // can be reused.
    while (session.remaining > 0) {
      SlotOutcome free = spin();
      apply_free_spin_multiplier(m, free);
      r.free_spins += static_cast<double>(free.win());
      round_win += static_cast<double>(free.win());
      advance_free_spins(m, session, free, 1, lines);
    }
    r.squares += round_win * round_win;
  }
  return r;
}

double return_interval(const SlotReturn& r, std::int64_t rounds, double z) {
  // A variance needs at least two rounds; with fewer, or with nothing staked, the width is given
  // as 0.
  if (rounds < 2 || r.paid <= 0) return 0;
  const auto n = static_cast<double>(rounds);
  const double mean = (r.lines + r.scatters + r.free_spins + r.bonus) / n;
  // Rounding can push the difference slightly below 0 when all rounds win about the same, and the
  // square root would then be NaN.
  const double variance = std::max(0.0, (r.squares - n * mean * mean) / (n - 1));
  // Half the interval's width as a share of the stake: a variance of 10000 over 1000000 rounds
  // with 20 staked per round and z = 1.96 gives 1.96 * 0.1 / 20 = 0.0098.
  return z * std::sqrt(variance / n) / (r.paid / n);
}

// [SECTION] the exact return ---

namespace {

// The share of reel k's stops whose window column shows `symbol` `times` times, for every count
// from 0 to the row count.
std::vector<double> shown_shares(const SlotMaths& m, int k, int symbol) {
  const auto& strip = m.reels()[static_cast<std::size_t>(k)];
  const auto len = static_cast<std::int64_t>(strip.size());
  std::vector<double> shares(static_cast<std::size_t>(m.rows) + 1, 0.0);
  // Tries each stop once with the same wrapping as evaluate_spin; the two must stay alike. A
  // symbol found once on a strip of 10 shows in three rows at three stops, giving shares 0.7, 0.3,
  // 0 and 0.
  for (std::int64_t stop = 0; stop < len; ++stop) {
    int times = 0;
    for (int row = 0; row < m.rows; ++row) {
      const std::int64_t at = ((stop + row_offset(m.layout, row)) % len + len) % len;
      if (strip[static_cast<std::size_t>(at)] == symbol) ++times;
    }
    shares[static_cast<std::size_t>(times)] += 1.0 / static_cast<double>(len);
  }
  return shares;
}

// A line's expected pay at a line bet of one. Each cell of a line shows a symbol drawn with its
// strip's frequencies, independently of the other reels, so every line pays alike on average:
// one line is played, on strips that hold each reel's distinct symbols once, for every tuple.
double line_expectation(const SlotMaths& m) {
  // Carries just the fields that decide a line win. The rest keeps its defaults, so nothing but
  // line_win may be read from the probe's outcomes.
  SlotMaths probe;
  probe.pays = m.pays;
  probe.wild = m.wild;
  probe.wild_multiplier = m.wild_multiplier;
  probe.paylines = {{cell_of(0, 1), cell_of(1, 1), cell_of(2, 1), cell_of(3, 1), cell_of(4, 1)}};
  Strips distinct(5);
  std::array<std::vector<double>, 5> shares;
  for (std::size_t k = 0; k < 5; ++k) {
    const auto& strip = m.reels()[k];
    std::map<int, int> counts;
    // A symbol found 6 times on a strip of 30 gets a share of 0.2. `distinct` and `shares` are
    // filled in step, so a probe stop indexes both.
    for (const int symbol : strip) ++counts[symbol];
    for (const auto& [symbol, count] : counts) {
      distinct[k].push_back(symbol);
      shares[k].push_back(static_cast<double>(count) / static_cast<double>(strip.size()));
    }
  }
  probe.strip_sets = {distinct};
  double sum = 0;
  SlotStops at{};
  // Listing distinct symbols instead of stops keeps this feasible: ten symbols per reel make
  // 100000 tuples, while five strips of 30 have 24.3 million stops.
  for (;;) {
    // The probe's middle row shows the entry at the stop itself.
    const std::int64_t pay = evaluate_spin(probe, at, 1, 1).line_win;
    if (pay > 0) {
      double chance = 1;
      // Reels stop independently, so the chance of a tuple is the product of its five shares.
      for (std::size_t k = 0; k < 5; ++k) chance *= shares[k][static_cast<std::size_t>(at[k])];
      sum += chance * static_cast<double>(pay);
    }
    // Counts up like an odometer, with the last reel fastest. A reel that runs past its end
    // returns to 0 and carries to the one on its left; a carry out of the first reel means all
    // tuples are done.
    std::size_t k = 5;
    while (k > 0 && ++at[k - 1] == static_cast<std::int64_t>(distinct[k - 1].size())) {
      at[k - 1] = 0;
      --k;
    }
    if (k == 0) break;
  }
  return sum;
}

// The chance of each number of `symbol` in the window, from 0 to every cell.
std::vector<double> scatter_chances(const SlotMaths& m, int symbol) {
  // Before any reel is added, zero symbols are certain. Each reel then widens the table by its row
  // count, to 16 entries for three rows.
  std::vector<double> chances{1.0};
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> reel = shown_shares(m, k, symbol);
    std::vector<double> sum(chances.size() + reel.size() - 1, 0.0);
    // Adds one reel to the total: two symbols after two reels come from 0 + 2, 1 + 1 or 2 + 0, and
    // the products of those chances are summed.
    for (std::size_t a = 0; a < chances.size(); ++a)
      for (std::size_t b = 0; b < reel.size(); ++b) sum[a + b] += chances[a] * reel[b];
    chances = std::move(sum);
  }
  return chances;
}

// Solves a x = b in place by elimination with partial pivoting; a is n x n, row by row.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t pivot = i;
    // Takes the row with the largest entry in this column, which avoids dividing by 0 where
    // another row can serve and keeps rounding errors small.
    for (std::size_t r = i + 1; r < n; ++r)
      if (std::abs(a[r][i]) > std::abs(a[pivot][i])) pivot = r;
    std::swap(a[i], a[pivot]);
    std::swap(b[i], b[pivot]);
    for (std::size_t r = i + 1; r < n; ++r) {
      if (a[r][i] == 0) continue;
      const double f = a[r][i] / a[i][i];
      for (std::size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
      b[r] -= f * b[i];
    }
  }
  std::vector<double> x(n, 0.0);
  // Works from the last unknown upwards, as each row needs only the ones after it. The index is
  // tested before it is lowered, so the unsigned count stops at 0.
  for (std::size_t i = n; i-- > 0;) {
    double v = b[i];
    for (std::size_t c = i + 1; c < n; ++c) v -= a[i][c] * x[c];
    x[i] = v / a[i][i];
  }
  return x;
}

// The free spins a paid spin wins on average. A session is a chain over the spins it holds,
// moved on by the server's own rule for each number of scatters: spins(r) = 1 + the average of
// spins(next) over a spin's outcomes, with spins(0) = 0.
double expected_free_spins(const SlotMaths& m, const std::vector<double>& scatters) {
  const std::int64_t cap = m.free_spin_cap;
  const auto lines = static_cast<std::int64_t>(m.paylines.size());
  // Calls the rule used in play with an outcome that holds nothing but a scatter count, so a
  // change to advance_free_spins carries over to the exact return by itself.
  const auto next = [&](std::int64_t remaining, std::size_t count) {
    FreeSpinSession session;
    session.remaining = remaining;
    SlotOutcome out;
    out.scatter_count = static_cast<int>(count);
    advance_free_spins(m, session, out, 1, lines);
    // The result becomes a matrix index below, so a state above the cap would fall outside the
    // matrix.
    if (session.remaining < 0 || session.remaining > cap)
      throw std::logic_error("free spins: a session outside its cap");
    return session.remaining;
  };
  if (cap <= 0) return 0;
  double ends = 0;  // the chance that a free spin adds no spins
  for (std::size_t count = 0; count < scatters.size(); ++count)
    if (next(1, count) == 0) ends += scatters[count];
  // If each last free spin brought new ones, the expected length would be infinite and the
  // equations would have no usable solution.
  if (ends <= 0) throw std::runtime_error("free spins: a session could never end");
  // Row r - 1 holds state r: spins(r) - sum of P(r -> s) spins(s) = 1.
  const auto n = static_cast<std::size_t>(cap);
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (std::size_t r = 0; r < n; ++r) {
    // Added to rather than set, because a spin can lead back to the same state and then lowers
    // this diagonal entry too. If ten spins are won with chance 0.01, row 0 reads spins(1) - 0.01
    // * spins(10) = 1.
    a[r][r] += 1;
    for (std::size_t count = 0; count < scatters.size(); ++count) {
      const std::int64_t to = next(static_cast<std::int64_t>(r) + 1, count);
      if (to > 0) a[r][static_cast<std::size_t>(to) - 1] -= scatters[count];
    }
  }
  // The ones on the right-hand side are the spin being played in each state.
  const std::vector<double> spins = solve(std::move(a), std::vector<double>(n, 1.0));
  double won = 0;
  for (std::size_t count = 0; count < scatters.size(); ++count) {
    // Starting from 0 asks for the session a paid spin opens. Scatter counts that open none add
    // nothing.
    const std::int64_t start = next(0, count);
    if (start > 0) won += scatters[count] * spins[static_cast<std::size_t>(start) - 1];
  }
  return won;
}

}  // namespace

double MultiplierBonus::expected_win(const SlotMaths& m, std::int64_t stake) const {
  std::vector<int> each = reels;
  std::sort(each.begin(), each.end());
  // A reel listed twice is still a single condition in found(), so its chance must be multiplied
  // in once.
  each.erase(std::unique(each.begin(), each.end()), each.end());
  double found = 1;
  for (const int k : each) found *= 1 - shown_shares(m, k, symbol)[0];
  double weighted = 0, total = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    weighted += static_cast<double>(list[i]) * static_cast<double>(weights[i]);
    total += static_cast<double>(weights[i]);
  }
  // Chance of the bonus, times stake, times average multiplier. Multipliers 2 and 10 with weights
  // 3 and 1 average 4; at a chance of 0.01 and a stake of 20 that is 0.8.
  return found * static_cast<double>(stake) * weighted / total;
}

ExactReturn exact_return(const SlotMaths& m) {
  const auto lines = static_cast<std::int64_t>(m.paylines.size());
  ExactReturn r;
  r.stake = static_cast<double>(lines);
  // Averages add up even when lines share cells, so one line's expectation times the number of
  // lines is exact.
  r.lines = static_cast<double>(lines) * line_expectation(m);
  const std::vector<double> scatters = scatter_chances(m, m.scatter);
  // Follows the scatter rule of evaluate_spin, including five as the highest paid count; change
  // both together.
  for (std::size_t count = 3; count < scatters.size(); ++count)
    r.scatters += scatters[count] *
                  static_cast<double>(m.scatter_pays[std::min<std::size_t>(count, 5) - 3] * lines);
  for (const auto& [symbol, pays] : m.other_scatters) {
    const std::vector<double> shown = scatter_chances(m, symbol);
    for (std::size_t count = 3; count < shown.size(); ++count)
      r.scatters +=
          shown[count] * static_cast<double>(pays[std::min<std::size_t>(count, 5) - 3] * lines);
  }
  if (m.bonus) r.bonus = m.bonus->expected_win(m, lines);
  // This is an average number of spins, while the field of the same name in measure_return sums
  // credits. The multiplier is passed on separately.
  r.free_spins = expected_free_spins(m, scatters);
  r.free_spin_multiplier = static_cast<double>(m.free_spin_multiplier);
  return r;
}

// [SECTION] titles read at start and their forced forms ---

SlotTitles::SlotTitles(const Catalogue& catalogue) {
  for (const auto& game : catalogue.game_list().value("slot", json::array())) {
    const std::string index = game.value("index", "");
    const json* maths = catalogue.find_maths(index);
    if (maths == nullptr) continue;  // a title without maths is not played here
    // Adds the title's file to the error, since the readers above know only the field. One bad
    // title stops the whole load.
    try {
      // If two records share an id, the first one stays.
      titles_.emplace(game["id"].get<std::int64_t>(),
                      slot_maths(game, *maths, family_named(catalogue.slot_family(index))));
    } catch (const std::exception& e) {
      throw std::runtime_error("slot maths data/games/" + index +
                               ".json with its game record: " + e.what());
    }
  }
}

// The pointer leads into this object's own table, so it must not outlive the SlotTitles it came
// from.
const SlotMaths* SlotTitles::find(std::int64_t id_game) const {
  const auto it = titles_.find(id_game);
  return it == titles_.end() ? nullptr : &it->second;
}

SlotMaths title_maths(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  // Here a title without maths is an error, while the SlotTitles constructor just leaves it out.
  if (maths == nullptr) throw std::runtime_error("slot maths: no maths for " + index);
  for (const auto& game : catalogue.game_list().at("slot"))
    if (game.at("index") == index)
      return slot_maths(game, *maths, family_named(catalogue.slot_family(index)));
  throw std::runtime_error("slot maths: no slot record for " + index);
}

namespace {

constexpr const char* kKinds[] = {"none",           "line",          "scatter",      "bigwin",
                                  "freespin_begin", "freespin_more", "freespin_end", "bonus"};

// Whether a title of this family is played through /slot_play.
bool plays_slot_play(SlotFamily family) {
  return family == SlotFamily::Default || family == SlotFamily::Animated;
}

// A forced outcome for /slot_play, checked against what some title played there can produce;
// what the played title cannot is refused when it is played.
void check_slot_form(const SlotTitles& titles, const json& outcome) {
  // The form does not say which game it is for, so a value passes if at least one title played
  // here could produce it.
  std::vector<const SlotMaths*> played;
  for (const auto& [id, m] : titles.all())
    if (plays_slot_play(m.family)) played.push_back(&m);
  const auto any = [&](const auto& can) { return std::any_of(played.begin(), played.end(), can); };
  // Equal answers mean that both fields are given or neither is; exactly one is needed.
  if (outcome.contains("stops") == outcome.contains("kind"))
    bad_form("", "give either 'stops' or 'kind'");
  if (outcome.contains("stops")) {
    const json& stops = outcome["stops"];
    if (!stops.is_array() || stops.size() != 5) bad_form("stops", "give 5 stops, one per reel");
    for (std::size_t k = 0; k < 5; ++k) {
      const json& stop = stops[k];
      if (!stop.is_number_integer() || stop.get<std::int64_t>() < 0)
        bad_form("stops", "must be whole numbers from 0");
      // Each reel is tested by itself, so the five stops may fit five different titles.
      // forced_stops checks them again for the title played.
      if (!any([&](const SlotMaths* m) {
            return stop.get<std::int64_t>() < static_cast<std::int64_t>(m->reels()[k].size());
          }))
        bad_form("stops", "a stop is off its strip");
    }
  } else {
    const json& kind = outcome["kind"];
    if (!kind.is_string() ||
        std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
      bad_form("kind", "is not a kind of spin");
    if (kind == "bonus" && !any([](const SlotMaths* m) { return m->bonus != nullptr; }))
      bad_form("kind", "no title has a bonus");
    const json count = outcome.value("count", json());
    if (kind == "freespin_begin" && !count.is_null() && !any([&](const SlotMaths* m) {
          return std::find(m->free_spins.begin(), m->free_spins.end(), count) !=
                 m->free_spins.end();
        }))
      bad_form("count", "no title awards this many free spins");
  }
  // Allowed with stops as well as with a kind. It takes effect only if the spin opens the bonus.
  if (outcome.contains("index")) {
    const json& index = outcome["index"];
    if (!index.is_number_integer() || index.get<std::int64_t>() < 0 ||
        !any([&](const SlotMaths* m) {
          return m->bonus &&
                 index.get<std::int64_t>() < static_cast<std::int64_t>(m->bonus->entries());
        }))
      bad_form("index", "is not an entry of a title's bonus");
  }
}

}  // namespace

void add_slot_forms(ForcedForms& forms, const SlotTitles& titles) {
  // The stored check refers to `titles`, which therefore has to live as long as the forms.
  forms.add("/slot_play", [&titles](const json& outcome) { check_slot_form(titles, outcome); });
}

// [SECTION] the /slot_play operation ---

json op_slot_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  // A title of another family is played on its family's own path.
  const SlotMaths* title = c.games.slots.find(id_game);
  // An unknown id and a title of another family get the same answer.
  if (title == nullptr || !plays_slot_play(title->family))
    throw RequestError(404, "unknown_game", "no slot game has this id");
  const SlotMaths& m = *title;
  const std::int64_t line_bet = b.integer("line_bet", 1, INT32_MAX);
  const auto choices = c.accounts.line_bet_choices(p);
  if (std::find(choices.begin(), choices.end(), line_bet) == choices.end())
    throw RequestError(400, "invalid_request", "field 'line_bet': is not among the player's bets");
  const auto lines = b.integer("lines", 1, static_cast<std::int64_t>(m.paylines.size()));

  FreeSpinSession session = load_free_spins(c.db, p.player_id, id_game);
  // Taken only after the request's fields have passed, so a malformed request does not use up a
  // queued outcome.
  const auto forced = take_forced(c, p.player_id, "/slot_play");
  // Ending the session is forced by making this its last spin.
  if (forced && forced->value("kind", "") == "freespin_end" && session.remaining > 0)
    session.remaining = 1;
  const bool free = session.remaining > 0;
  // A free spin plays at the stake that won the session.
  const std::int64_t spin_bet = free ? session.line_bet : line_bet;
  const std::int64_t spin_lines = free ? session.lines : lines;
  const std::int64_t stake = spin_bet * spin_lines;
  // Changes the local player only. If the forced outcome is refused below, nothing has been saved
  // and the player keeps the stake.
  if (!free) debit_stake(p, stake);

  // A forced outcome that fits another title but not this one is used up by its refusal.
  SlotStops stops{};
  std::optional<int> bonus_index;
  if (forced) {
    try {
      stops = forced_stops(m, *forced, c.random, spin_bet, spin_lines);
      bonus_index = forced_bonus_index(m, *forced);
    } catch (const RequestError& misfit) {
      refuse_forced(c, misfit);
    }
  } else {
    stops = draw_stops(m, c.random);
  }
  SlotOutcome out = evaluate_spin(m, stops, spin_bet, static_cast<int>(spin_lines));
  // The bonus is awarded before the free-spin multiplier is applied and is not scaled by it.
  award_bonus(m, out, stake, bonus_index, c.random);
  if (free) apply_free_spin_multiplier(m, out);

  // Must follow the multiplier, because the session adds up the win as it is paid out.
  const FreeSpinStep step = advance_free_spins(m, session, out, spin_bet, spin_lines);
  save_free_spins(c.db, p.player_id, id_game, session);

  // A free spin reports a paid stake of 0, so finish_round pays its win but moves neither level XP
  // nor the gem meter.
  RoundEnd end{free ? 0 : stake, out.win(), forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               forced ? forced_extras(*forced) : RoundExtras{}};
  end.play.win = out.win();
  // A free spin is measured against the stake its session was won at: at 200, a win of 2000 is
  // big.
  end.play.big_win = out.win() > 0 && out.win() >= kBigWinMultiple * stake;
  end.play.gamble_rounds = m.gamble_rounds;
  // The stored row is already deleted at this point, but the local session still holds the totals.
  if (step.code == 4) {
    end.play.session_total_win = session.total_win;
    end.play.session_freespin_count = session.played;
  }
  const json awards = finish_round(c, p, end);
  // For a free spin, "bet" is the session's stake although nothing was debited. "freespin_index"
  // is the number of spins left, and "freespin_win" is filled in only by the spin that ends the
  // session.
  json results = {{"reel_spin", stops},
                  {"win", out.win()},
                  {"bet", stake},
                  {"awards", awards},
                  {"freespin_session", step.code},
                  {"freespin_award", step.awarded},
                  {"freespin_index", step.code == 0 ? 0 : session.remaining},
                  {"freespin_win", step.code == 4 ? session.total_win : 0},
                  {"payline_win_list", out.payline_win_list()},
                  {"payline_win_reel", out.payline_cells},
                  {"scatter_win_reel", out.scatter_cells},
                  {"scatter_win", out.scatter_win}};
  if (out.bonus) results["bonus_award"] = bonus_award(m, out);
  // Built after finish_round, so the player shown includes the win and the awards.
  results["player"] = round_player(c, p);
  return {{"results", results}};
}

// [SECTION] for the families' own play paths ---

FreeSpinSession load_slot_session(Db& db, const std::string& player_id, std::int64_t id_game) {
  // Gives other play paths the same table and rules as /slot_play. Sessions are kept per player
  // and game id, so titles do not disturb each other.
  return load_free_spins(db, player_id, id_game);
}

void save_slot_session(Db& db, const std::string& player_id, std::int64_t id_game,
                       const FreeSpinSession& session) {
  save_free_spins(db, player_id, id_game, session);
}

SlotStops forced_slot_stops(const SlotMaths& m, const json& outcome, std::mt19937_64& random,
                            std::int64_t line_bet, std::int64_t lines) {
  // Can throw a RequestError if the outcome does not fit the title; op_slot_play passes that to
  // refuse_forced so the outcome is used up.
  return forced_stops(m, outcome, random, line_bet, lines);
}

}  // namespace devserver
