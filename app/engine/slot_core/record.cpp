/*
 * Turns server JSON into typed records, refusing the whole input at the first bad field and naming
 * that field. read_game() checks a game against the expected shape, and read_results() then checks
 * a spin against that game, so the game has to be read first. The range checks matter to later
 * code: the payline drawing uses the cell, line and symbol numbers as indexes without testing them
 * again.
 */
#include "engine/slot_core/record.hpp"

#include <algorithm>
#include <limits>

#include "util/json.hpp"

namespace app::engine::slot_core {

namespace json = util::json;

namespace {

// Notes the first failure and gives nothing back.
struct Failure {
  // May be null when the caller doesn't want the field's name.
  std::string* error;
  // T appears only in the return type and can't be deduced, which is why callers spell out
  // fail.operator()<GameRecord>(...).
  template <class T>
  std::optional<T> operator()(std::string what) const {
    if (error) *error = std::move(what);
    return std::nullopt;
  }
};

// Both bounds are inclusive, and out is left alone on failure.
bool whole_in(const Json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  const auto n = json::as_whole(v, lo, hi);
  if (!n) return false;
  out = *n;
  return true;
}

// The bounds are ints themselves, so a value that passes them fits the cast.
bool int_in(const Json& v, int lo, int hi, int& out) {
  std::int64_t n = 0;
  if (!whole_in(v, lo, hi, n)) return false;
  out = static_cast<int>(n);
  return true;
}

// A line key: a plain decimal ("0", "17"; no sign, no leading zero, no blank) below `limit`.
bool line_key(const std::string& key, int limit, int& out) {
  // Three characters at most keep n at 999 or below, so the sum can't overflow. Refusing leading
  // zeros gives each line a single spelling: "7" passes and "07" does not.
  if (key.empty() || key.size() > 3 || (key.size() > 1 && key[0] == '0')) return false;
  int n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n >= limit) return false;
  out = n;
  return true;
}

// An optional amount: absent or null reads 0; present it must lie in 0 ... kMaxAmount.
bool amount(const Json& r, const char* key, std::int64_t& out) {
  const Json& v = json::field(r, key);
  if (v.is_null()) {
    out = 0;
    return true;
  }
  return whole_in(v, 0, kMaxAmount, out);
}

// An optional per-cell list: absent reads all 0; present it holds one 0 or 1 per cell.
bool cell_flags(const Json& r, const char* key, int cells, std::vector<std::uint8_t>& out) {
  // The list gets its full size before the field is looked at, so an absent field still leaves one
  // 0 for each cell.
  out.assign(static_cast<std::size_t>(cells), 0);
  const Json& v = json::field(r, key);
  if (v.is_null()) return true;
  if (!v.is_array() || v.size() != out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int f = 0;
    if (!int_in(v[i], 0, 1, f)) return false;
    out[i] = static_cast<std::uint8_t>(f);
  }
  return true;
}

}  // namespace

// The order of checks matters: symbols come before the strips, whose entries are indexes into
// symbol_list, and line_count comes before payline_list, whose length must equal it. Any failure
// drops the partly filled record.
std::optional<GameRecord> read_game(const Json& game, const Shape& shape, std::string* error) {
  const Failure fail{error};
  if (!game.is_object()) return fail.operator()<GameRecord>("game");
  GameRecord g;
  g.id = json::get_int(game, "id", 0);
  g.index = json::get_str(game, "index");
  // Equal lower and upper bounds demand that exact value, here and for the rows.
  if (!int_in(json::field(game, "reel_column_count"), kReelCount, kReelCount, g.reel_column_count))
    return fail.operator()<GameRecord>("reel_column_count");
  if (!int_in(json::field(game, "reel_row_count"), shape.rows, shape.rows, g.reel_row_count))
    return fail.operator()<GameRecord>("reel_row_count");
  if (!int_in(json::field(game, "line_count"), 1, shape.max_lines, g.line_count))
    return fail.operator()<GameRecord>("line_count");

  const Json& symbols = json::field(game, "symbol_list");
  if (!symbols.is_array() || symbols.empty() || symbols.size() > 1000)
    return fail.operator()<GameRecord>("symbol_list");
  for (const Json& s : symbols) {
    if (!s.is_object()) return fail.operator()<GameRecord>("symbol_list");
    GameSymbol sym{json::get_str(s, "id"), json::get_str(s, "display"), {}, s};
    const Json& dist = json::field(s, "distribution");
    if (!dist.is_null()) {
      if (!dist.is_array() || dist.size() != kReelCount)
        return fail.operator()<GameRecord>("distribution");
      for (int k = 0; k < kReelCount; ++k) {
        // The fallback of -1 sends an entry that isn't a number into the same refusal as a
        // negative one.
        sym.distribution[k] = json::as_num(dist[k], -1);
        if (sym.distribution[k] < 0) return fail.operator()<GameRecord>("distribution");
      }
    }
    g.symbol_list.push_back(std::move(sym));
  }
  const int symbol_count = static_cast<int>(g.symbol_list.size());

  const Json* chosen = &json::field(game, "reel_list");
  // With strip_set given, reel_list holds several sets of strips and one is picked by 0-based
  // index, so strip_set 1 needs at least two sets. Otherwise reel_list is itself the set. A
  // pointer is used because a reference couldn't be switched to the chosen set.
  if (shape.strip_set) {
    if (!chosen->is_array() || *shape.strip_set >= chosen->size())
      return fail.operator()<GameRecord>("reel_list");
    chosen = &(*chosen)[*shape.strip_set];
  }
  const Json& reels = *chosen;
  if (!reels.is_array() || reels.size() != kReelCount)
    return fail.operator()<GameRecord>("reel_list");
  for (const Json& strip : reels) {
    if (!strip.is_array() || strip.size() < shape.min_strip || strip.size() > 100000)
      return fail.operator()<GameRecord>("reel_list");
    std::vector<int>& out = g.reel_list.emplace_back();
    out.reserve(strip.size());
    for (const Json& id : strip) {
      int n = 0;
      // Strip entries are positions in symbol_list, not the symbols' own id strings. With 12
      // symbols, 0 to 11 pass.
      if (!int_in(id, 0, symbol_count - 1, n)) return fail.operator()<GameRecord>("reel_list");
      out.push_back(n);
    }
  }

  // Payline cells count from 0 here, whereas cell_of() counts from 1: three rows give 15 cells,
  // numbered 0 to 14.
  const int cells = kReelCount * shape.rows;
  const Json& lines = json::field(game, "payline_list");
  if (!lines.is_array() || static_cast<int>(lines.size()) != g.line_count)
    return fail.operator()<GameRecord>("payline_list");
  for (const Json& line : lines) {
    if (!line.is_array() || line.size() != kReelCount)
      return fail.operator()<GameRecord>("payline_list");
    std::array<int, kReelCount>& out = g.payline_list.emplace_back();
    for (int k = 0; k < kReelCount; ++k)
      if (!int_in(line[k], 0, cells - 1, out[k]))
        return fail.operator()<GameRecord>("payline_list");
  }
  return g;
}

namespace {

// Each reader below checks one part of a spin's `results` and fills it into `out`; it gives the
// first bad field's name, or nullptr when the part is usable.

const char* read_stops(const Json& r, const GameRecord& game, Results& out) {
  // Each stop is checked against its own reel's strip, since strips may differ in length. This
  // meets the precondition of window(), which needs a stop in 0 ... length-1.
  const Json& stops = json::field(r, "reel_spin");
  if (!stops.is_array() || stops.size() != kReelCount || game.reel_list.size() != kReelCount)
    return "reel_spin";
  for (int k = 0; k < kReelCount; ++k) {
    const int length = static_cast<int>(game.reel_list[k].size());
    if (!int_in(stops[k], 0, length - 1, out.reel_spin[k])) return "reel_spin";
  }
  return nullptr;
}

const char* read_amounts(const Json& r, const GameRecord&, Results& out) {
  // win, bet and freespin_session are required, while the amounts in the loop below may be absent
  // and then read 0.
  if (!whole_in(json::field(r, "win"), 0, kMaxAmount, out.win)) return "win";
  if (!whole_in(json::field(r, "bet"), 0, kMaxAmount, out.bet)) return "bet";
  if (!int_in(json::field(r, "freespin_session"), 0, 4, out.freespin_session))
    return "freespin_session";
  for (auto [key, dest] :
       {std::pair{"freespin_award", &out.freespin_award},
        std::pair{"freespin_index", &out.freespin_index},
        std::pair{"freespin_win", &out.freespin_win}, std::pair{"scatter_win", &out.scatter_win}})
    if (!amount(r, key, *dest)) return key;
  // Assigned only when the field is present, so an absent payline_win keeps the default from
  // Results instead of being overwritten with 0.
  if (!json::field(r, "payline_win").is_null()) {
    std::int64_t v = 0;
    if (!amount(r, "payline_win", v)) return "payline_win";
    out.payline_win = v;
  }
  return nullptr;
}

const char* read_lines(const Json& r, const GameRecord& game, Results& out) {
  const Json& lines = json::field(r, "payline_win_list");
  // An empty list is how some servers write an empty record.
  if (lines.is_null() || (lines.is_array() && lines.empty())) return nullptr;
  if (!lines.is_object()) return "payline_win_list";
  const int symbol_count = static_cast<int>(game.symbol_list.size());
  for (const auto& [key, value] : lines.items()) {
    LineWin w;
    if (!line_key(key, game.line_count, w.line) || !value.is_array() || value.size() != 3 ||
        !whole_in(value[0], 0, kMaxAmount, w.win) ||
        !int_in(value[1], 0, symbol_count - 1, w.symbol) ||
        !int_in(value[2], 1, kReelCount, w.count))
      return "payline_win_list";
    out.payline_win_list.push_back(w);
  }
  // Keys are text, and text order would put "10" before "2", so the wins are sorted by number. The
  // win display steps through them in this order.
  std::sort(out.payline_win_list.begin(), out.payline_win_list.end(),
            [](const LineWin& a, const LineWin& b) { return a.line < b.line; });
  return nullptr;
}

const char* read_cells(const Json& r, const GameRecord& game, Results& out) {
  // The row count comes from the game record, so a three-row game needs exactly 15 flags in each
  // list that is present.
  const int cells = kReelCount * game.reel_row_count;
  if (!cell_flags(r, "payline_win_reel", cells, out.payline_win_reel)) return "payline_win_reel";
  if (!cell_flags(r, "scatter_win_reel", cells, out.scatter_win_reel)) return "scatter_win_reel";
  return nullptr;
}

const char* read_awards(const Json& r, const GameRecord&, Results& out) {
  const Json& awards = json::field(r, "awards");
  if (awards.is_null()) return nullptr;
  if (!awards.is_array()) return "awards";
  for (const Json& a : awards) {
    if (!a.is_object()) return "awards";
    std::int64_t gems = 0;
    // Only a "random_gem" award has its amount checked; other names pass with whatever fields they
    // carry. gems serves the check alone, as the awards are stored as received.
    if (json::get_str(a, "name") == "random_gem" &&
        !whole_in(json::field(a, "gems"), 0, kMaxAmount, gems))
      return "awards";
  }
  out.awards = awards;
  return nullptr;
}

const char* read_player(const Json& r, const GameRecord&, Results& out) {
  const Json& player = json::field(r, "player");
  if (player.is_null()) return nullptr;
  // An absent player is fine, but one that is present must satisfy util::player::usable() or the
  // whole result is refused.
  if (!player.is_object() || !util::player::usable(player)) return "player";
  out.player = player;
  return nullptr;
}

}  // namespace

std::optional<Results> read_results(const Json& r, const GameRecord& game, const BonusCheck& bonus,
                                    std::string* error) {
  const Failure fail{error};
  if (!r.is_object()) return fail.operator()<Results>("results");
  Results out;
  // The readers share one signature so they can run in turn over the same out. The first name
  // returned ends the loop, and later parts aren't read.
  for (auto part : {read_stops, read_amounts, read_lines, read_cells, read_awards, read_player})
    if (const char* bad = part(r, game, out)) return fail.operator()<Results>(bad);
  const Json& award = json::field(r, "bonus_award");
  if (!award.is_null()) {
    // The caller supplies the check for the bonus. If it gave none, a result that carries a
    // bonus_award is refused, not accepted unchecked.
    if (!bonus || !bonus(award)) return fail.operator()<Results>("bonus_award");
    out.bonus_award = award;
  }
  return out;
}

}  // namespace app::engine::slot_core
