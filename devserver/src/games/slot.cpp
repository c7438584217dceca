#include "devserver/games/slot.hpp"

#include <algorithm>
#include <stdexcept>

#include "devserver/games/round.hpp"

namespace devserver {
namespace {

using nlohmann::json;

[[noreturn]] void bad_maths(const std::string& what) {
  throw std::runtime_error("slot maths: " + what);
}

int symbol_of(const std::vector<std::string>& names, const json& name) {
  if (!name.is_string()) bad_maths("a symbol must be named");
  const auto it = std::find(names.begin(), names.end(), name.get<std::string>());
  if (it == names.end()) bad_maths("unknown symbol " + name.get<std::string>());
  return static_cast<int>(it - names.begin());
}

std::array<std::int64_t, 3> three(const json& list, const std::string& what) {
  if (!list.is_array() || list.size() != 3) bad_maths(what + " needs three numbers");
  std::array<std::int64_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!list[i].is_number_integer() || list[i].get<std::int64_t>() < 0)
      bad_maths(what + " needs whole numbers");
    out[i] = list[i].get<std::int64_t>();
  }
  return out;
}

std::vector<std::int64_t> whole_numbers(const json& list, const std::string& what) {
  if (!list.is_array()) bad_maths(what + " must be a list");
  std::vector<std::int64_t> out;
  for (const auto& v : list) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
      bad_maths(what + " needs whole numbers");
    out.push_back(v.get<std::int64_t>());
  }
  return out;
}

// The bonus the client plays out shows exactly this many multipliers.
constexpr std::size_t kBonusListSize = 24;

void load_bonus(SlotMaths& m, const std::vector<std::string>& names, const json& maths) {
  m.bonus = symbol_of(names, maths.at("bonus"));
  for (const std::int64_t reel : whole_numbers(maths.at("bonus_reels"), "bonus_reels")) {
    if (reel < 1 || reel > 5) bad_maths("bonus_reels are reels 1 to 5");
    m.bonus_reels.push_back(static_cast<int>(reel) - 1);
  }
  if (m.bonus_reels.empty()) bad_maths("bonus_reels names no reel");
  m.bonus_list = whole_numbers(maths.at("bonus_list"), "bonus_list");
  m.bonus_weights = whole_numbers(maths.at("bonus_weights"), "bonus_weights");
  if (m.bonus_list.size() != kBonusListSize) bad_maths("bonus_list holds 24 multipliers");
  if (m.bonus_weights.size() != m.bonus_list.size()) bad_maths("a bonus weight per multiplier");
  if (std::all_of(m.bonus_weights.begin(), m.bonus_weights.end(),
                  [](std::int64_t w) { return w == 0; }))
    bad_maths("bonus_weights are all 0");
}

int cell_of(int reel, int row) {
  return row * 5 + reel;
}

FreeSpinSession load_free_spins(Db& db, const std::string& player_id, std::int64_t id_game) {
  Stmt s(db,
         "SELECT remaining, line_bet, lines, total_win, played FROM free_spins WHERE player_id = "
         "?1 AND id_game = ?2");
  s.bind(player_id, id_game);
  if (!s.step()) return {};
  return {s.int_at(0), s.int_at(1), s.int_at(2), s.int_at(3), s.int_at(4)};
}

void save_free_spins(Db& db, const std::string& player_id, std::int64_t id_game,
                     const FreeSpinSession& f) {
  if (f.remaining <= 0) {
    Stmt s(db, "DELETE FROM free_spins WHERE player_id = ?1 AND id_game = ?2");
    s.bind(player_id, id_game);
    s.run();
    return;
  }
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
  const bool spins = out.scatter_count >= 3;
  // Only the kind asked for a bonus opens one.
  if (kind == "bonus") return out.bonus && !spins;
  if (out.bonus) return false;
  if (kind == "none") return out.win() == 0 && !spins;
  if (kind == "line") return out.line_win > 0 && !spins;
  if (kind == "scatter") return out.scatter_win > 0;
  if (kind == "bigwin") return out.win() >= kBigWinMultiple * stake && !spins;
  if (kind == "freespin_begin") {
    const json count = outcome.value("count", json());
    return spins && (count.is_null() || count == out.free_spins(m));
  }
  if (kind == "freespin_more") return spins;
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
      if (stops[k] >= static_cast<std::int64_t>(m.reels[k].size()))
        throw RequestError(400, "invalid_request", "forced outcome: a stop is off its strip");
    }
    return stops;
  }
  // A session of a size the title never awards is not searched for.
  const json count = outcome.value("count", json());
  if (outcome.value("kind", "") == "freespin_begin" && !count.is_null() &&
      std::find(m.free_spins.begin(), m.free_spins.end(), count) == m.free_spins.end())
    throw RequestError(409, "force_unmatched", "forced outcome: the title awards no such count");
  for (int i = 0; i < kForceSearchDraws; ++i) {
    stops = draw_stops(m, random);
    if (is_kind(m, evaluate_spin(m, stops, line_bet, static_cast<int>(lines)), outcome,
                line_bet * lines))
      return stops;
  }
  throw RequestError(409, "force_unmatched", "forced outcome: the strips give no such spin");
}

// The bonus entry a forced outcome names, checked against the title's list.
std::optional<int> forced_bonus_index(const SlotMaths& m, const json& outcome) {
  if (!outcome.contains("index")) return std::nullopt;
  const json& index = outcome["index"];
  if (m.bonus < 0) throw RequestError(400, "invalid_request", "forced outcome: no bonus here");
  if (!index.is_number_integer() || index.get<std::int64_t>() < 0 ||
      index.get<std::int64_t>() >= static_cast<std::int64_t>(m.bonus_list.size()))
    throw RequestError(400, "invalid_request", "forced outcome: 'index' is not in the bonus list");
  return index.get<int>();
}

}  // namespace

SlotMaths slot_maths(const json& record, const json& maths) {
  SlotMaths m;
  std::vector<std::string> names;
  for (const auto& symbol : record.at("symbol_list")) names.push_back(symbol.at("id"));
  const int count = static_cast<int>(names.size());
  for (const auto& strip : record.at("reel_list")) {
    std::vector<int> reel;
    for (const auto& id : strip) {
      const int v = id.get<int>();
      if (v < 0 || v >= count) bad_maths("a strip names an unknown symbol");
      reel.push_back(v);
    }
    if (reel.size() < 5) bad_maths("a strip holds at least 5 entries");
    m.reels.push_back(std::move(reel));
  }
  if (m.reels.size() != 5) bad_maths("a title has 5 reels");
  for (const auto& line : record.at("payline_list")) {
    std::array<int, 5> cells{};
    if (line.size() != 5) bad_maths("a payline passes 5 reels");
    for (int k = 0; k < 5; ++k) {
      cells[k] = line[static_cast<std::size_t>(k)].get<int>();
      if (cells[k] < 0 || cells[k] > 14 || cells[k] % 5 != k)
        bad_maths("a payline cell is not on its reel");
    }
    m.paylines.push_back(cells);
  }
  if (static_cast<std::int64_t>(m.paylines.size()) != record.at("line_count").get<std::int64_t>())
    bad_maths("line_count paylines");
  m.pays.assign(names.size(), {0, 0, 0});
  m.wild.assign(names.size(), false);
  for (const auto& [name, pays] : maths.at("pays").items())
    m.pays[static_cast<std::size_t>(symbol_of(names, json(name)))] = three(pays, "pays");
  for (const auto& name : maths.at("wild"))
    m.wild[static_cast<std::size_t>(symbol_of(names, name))] = true;
  m.scatter = symbol_of(names, maths.at("scatter"));
  m.scatter_pays = three(maths.at("scatter_pays"), "scatter_pays");
  m.free_spins = three(maths.at("free_spins"), "free_spins");
  m.free_spin_cap = maths.at("free_spin_cap").get<std::int64_t>();
  if (maths.contains("bonus")) load_bonus(m, names, maths);
  return m;
}

json SlotOutcome::payline_win_list() const {
  json list = json::object();
  for (const LineWin& w : line_wins) list[std::to_string(w.line)] = {w.win, w.symbol, w.count};
  return list;
}

SlotOutcome evaluate_spin(const SlotMaths& m, const SlotStops& stops, std::int64_t line_bet,
                          int lines) {
  SlotOutcome out;
  for (int k = 0; k < 5; ++k) {
    const auto& strip = m.reels[static_cast<std::size_t>(k)];
    const auto len = static_cast<std::int64_t>(strip.size());
    for (int row = 0; row < 3; ++row) {
      const std::int64_t at = ((stops[k] + 1 - row) % len + len) % len;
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
    if (wilds >= 3) {
      const int lead = out.window[cells[0]];
      best = m.pays[static_cast<std::size_t>(lead)][wilds - 3] * line_bet;
      best_symbol = lead;
      best_count = wilds;
    }
    if (wilds < 5) {
      const int symbol = out.window[cells[wilds]];
      int run = wilds;
      while (run < 5 && (out.window[cells[run]] == symbol || is_wild(out.window[cells[run]])))
        ++run;
      if (run >= 3) {
        const std::int64_t pay = m.pays[static_cast<std::size_t>(symbol)][run - 3] * line_bet;
        if (pay > best) {
          best = pay;
          best_symbol = symbol;
          best_count = run;
        }
      }
    }
    if (best <= 0) continue;
    out.line_win += best;
    out.line_wins.push_back({line, best, best_symbol, best_count});
    for (int k = 0; k < best_count; ++k) out.payline_cells[cells[k]] = 1;
  }
  for (int cell = 0; cell < 15; ++cell)
    if (out.window[cell] == m.scatter) ++out.scatter_count;
  out.bonus =
      m.bonus >= 0 && std::all_of(m.bonus_reels.begin(), m.bonus_reels.end(), [&](int k) {
        const auto on_reel = [&](int row) { return out.window[cell_of(k, row)] == m.bonus; };
        return on_reel(0) || on_reel(1) || on_reel(2);
      });
  if (out.scatter_count >= 3) {
    out.scatter_win = m.scatter_pays[std::min(out.scatter_count, 5) - 3] * line_bet *
                      static_cast<std::int64_t>(lines);
    for (int cell = 0; cell < 15; ++cell)
      if (out.window[cell] == m.scatter) out.scatter_cells[cell] = 1;
  }
  return out;
}

void award_bonus(const SlotMaths& m, SlotOutcome& out, std::int64_t stake, std::optional<int> index,
                 std::mt19937_64& random) {
  if (!out.bonus) return;
  out.bonus_index = index ? *index
                          : std::discrete_distribution<int>(m.bonus_weights.begin(),
                                                            m.bonus_weights.end())(random);
  out.bonus_win = stake * m.bonus_list.at(static_cast<std::size_t>(out.bonus_index));
}

json bonus_award(const SlotMaths& m, const SlotOutcome& out) {
  return {{"list", m.bonus_list},
          {"index", out.bonus_index},
          {"value", m.bonus_list.at(static_cast<std::size_t>(out.bonus_index))},
          {"win", out.bonus_win}};
}

FreeSpinStep advance_free_spins(const SlotMaths& m, FreeSpinSession& session,
                                const SlotOutcome& out, std::int64_t line_bet, std::int64_t lines) {
  const std::int64_t won = out.free_spins(m);
  if (session.remaining > 0) {
    session.remaining -= 1;
    session.played += 1;
    session.total_win += out.win();
    if (won > 0) {
      const std::int64_t added = std::min(won, m.free_spin_cap - session.remaining);
      session.remaining += added;
      return {3, added};
    }
    return {session.remaining == 0 ? 4 : 1, 0};
  }
  if (won == 0) return {};
  session = {std::min(won, m.free_spin_cap), line_bet, lines, 0, 0};
  return {2, session.remaining};
}

SlotStops draw_stops(const SlotMaths& m, std::mt19937_64& random) {
  SlotStops stops{};
  for (int k = 0; k < 5; ++k) {
    const auto len = static_cast<std::int64_t>(m.reels[static_cast<std::size_t>(k)].size());
    stops[k] = std::uniform_int_distribution<std::int64_t>(0, len - 1)(random);
  }
  return stops;
}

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
    advance_free_spins(m, session, out, 1, lines);
    while (session.remaining > 0) {
      const SlotOutcome free = spin();
      r.free_spins += static_cast<double>(free.win());
      advance_free_spins(m, session, free, 1, lines);
    }
  }
  return r;
}

SlotMaths title_maths(const Catalogue& catalogue, const std::string& index) {
  const json* maths = catalogue.find_maths(index);
  if (maths == nullptr) bad_maths("no maths for " + index);
  for (const auto& game : catalogue.game_list().at("slot"))
    if (game.at("index") == index) return slot_maths(game, *maths);
  bad_maths("no slot record for " + index);
}

json op_slot_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const json* game = c.catalogue.find_game(id_game);
  if (game == nullptr || game->value("type", "") != "slot" ||
      !c.catalogue.find_maths(game->value("index", "")))
    throw RequestError(404, "unknown_game", "no slot game has this id");
  const SlotMaths m = slot_maths(*game, *c.catalogue.find_maths(game->value("index", "")));
  const std::int64_t line_bet = b.integer("line_bet", 1, INT32_MAX);
  const auto choices = c.accounts.line_bet_choices(p);
  if (std::find(choices.begin(), choices.end(), line_bet) == choices.end())
    throw RequestError(400, "invalid_request", "field 'line_bet': is not among the player's bets");
  const auto lines = b.integer("lines", 1, static_cast<std::int64_t>(m.paylines.size()));

  FreeSpinSession session = load_free_spins(c.db, p.player_id, id_game);
  const auto forced = take_forced(c, p.player_id, "/slot_play");
  // Ending the session is forced by making this its last spin.
  if (forced && forced->value("kind", "") == "freespin_end" && session.remaining > 0)
    session.remaining = 1;
  const bool free = session.remaining > 0;
  // A free spin plays at the stake that won the session.
  const std::int64_t spin_bet = free ? session.line_bet : line_bet;
  const std::int64_t spin_lines = free ? session.lines : lines;
  const std::int64_t stake = spin_bet * spin_lines;
  if (!free) debit_stake(p, stake);

  const SlotStops stops =
      forced ? forced_stops(m, *forced, c.random, spin_bet, spin_lines) : draw_stops(m, c.random);
  SlotOutcome out = evaluate_spin(m, stops, spin_bet, static_cast<int>(spin_lines));
  award_bonus(m, out, stake, forced ? forced_bonus_index(m, *forced) : std::nullopt, c.random);

  const FreeSpinStep step = advance_free_spins(m, session, out, spin_bet, spin_lines);
  save_free_spins(c.db, p.player_id, id_game, session);

  RoundEnd end{free ? 0 : stake, out.win(), forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               forced ? forced_extras(*forced) : RoundExtras{}};
  end.play.win = out.win();
  end.play.big_win = out.win() > 0 && out.win() >= kBigWinMultiple * stake;
  if (step.code == 4) {
    end.play.session_total_win = session.total_win;
    end.play.session_freespin_count = session.played;
  }
  const json awards = finish_round(c, p, end);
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
  results["player"] = round_player(c, p);
  return {{"results", results}};
}

}  // namespace devserver
