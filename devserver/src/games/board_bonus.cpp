// The board-bonus slot family: its bonus (Pick a Win and the board), the board's turns and
// walk, the exact worth of both, the forced forms and /drovel_slot_play.
//
// Index
//   [reading the bonus]            board_bonus_builder and its field readers
//   [the bonus on a spin]          found, award, reply
//   [the board's turns and walk]   draw_turns, board_multiplier
//   [the exact worth]              board_expectation, expected_win
//   [forced forms]                 add_board_bonus_forms
//   [the /drovel_slot_play operation]

#include "devserver/games/board_bonus.hpp"

#include <algorithm>
#include <stdexcept>

#include "devserver/games/forced.hpp"
#include "devserver/games/games.hpp"
#include "devserver/games/round.hpp"

namespace devserver {
namespace {

using nlohmann::json;

constexpr const char* kSafeAward = "safe";
// Indexed by the number drawn from the verdict weights, cast to Verdict, so this order must match
// the enum and the record's verdict list. The empty first name is not written out: draw_turns
// leaves "result" off for Verdict::None.
constexpr const char* kVerdictNames[] = {"", "freetogo", "compensation", "busted"};
// The most a forced Pick a Win amount may be, and the longest forced board.
constexpr std::int64_t kMaxForcedAmount = 1'000'000'000;
constexpr std::size_t kMaxForcedTurns = 200;
// How many draws a forced bonus may take before it is refused as not found on the strips.
constexpr int kForceSearchDraws = 200000;
// A win of this many times the bet is a big win: it becomes the hi-lo stake.
constexpr std::int64_t kBigWinMultiple = 10;

// [SECTION] reading the bonus ---

[[noreturn]] void bad_field(const std::string& field, const std::string& why) {
  throw std::runtime_error("field '" + field + "': " + why);
}

// The returned reference points into the record, so the record must outlive it. The presence test
// comes first because operator[] on a const json may not be used with a missing key.
const json& need(const json& record, const char* field) {
  if (!record.is_object() || !record.contains(field)) bad_field(field, "is missing");
  return record[field];
}

// Accepts 0 to max inclusive. The default limit keeps a product of two such values within 64 bits,
// which expected_win relies on when it multiplies a safe's value by its weight.
std::int64_t whole(const json& v, const std::string& field, std::int64_t max = INT32_MAX) {
  if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > max)
    bad_field(field, "needs whole numbers");
  return v.get<std::int64_t>();
}

// Single zeros are allowed, but a list of nothing but zeros is refused: a draw needs a positive
// total, and the exact worth divides by it.
std::vector<std::int64_t> weights_of(const json& list, const std::string& field) {
  if (!list.is_array() || list.empty()) bad_field(field, "must be a list");
  std::vector<std::int64_t> out;
  for (const json& v : list) out.push_back(whole(v, field));
  if (std::all_of(out.begin(), out.end(), [](std::int64_t w) { return w == 0; }))
    bad_field(field, "are all 0");
  return out;
}

// The position in names is the symbol's number, the one later compared with the window's cells. A
// name that is not a string takes the same path as an unknown one and is refused.
int symbol_named(const std::vector<std::string>& names, const json& name, const char* field) {
  const auto it = name.is_string() ? std::find(names.begin(), names.end(), name.get<std::string>())
                                   : names.end();
  if (it == names.end()) bad_field(field, "names no symbol of the record");
  return static_cast<int>(it - names.begin());
}

// Position in the list gives the count that opens a board: the first is for 3 symbols, the second
// for 4, and so on. At least one board is required, so the capped count in symbol_count never
// falls below 3 once a board is found.
std::vector<Board> boards_of(const json& symbol) {
  const json& boards = need(symbol, "game_boards");
  if (!boards.is_array() || boards.empty()) bad_field("game_boards", "holds at least one board");
  std::vector<Board> out;
  for (const json& b : boards) {
    if (!b.is_array() || b.size() != kBoardSquares)
      bad_field("game_boards", "a board holds 18 multipliers");
    Board& board = out.emplace_back();
    for (int i = 0; i < kBoardSquares; ++i)
      board[static_cast<std::size_t>(i)] =
          whole(b[static_cast<std::size_t>(i)], "game_boards", 1000);
  }
  return out;
}

// Either side may have weight 0, but not both, since the weights are drawn from and their sum is a
// divisor in board_expectation.
TurnRules turns_of(const json& t) {
  TurnRules r;
  r.robber = whole(need(t, "robber"), "board_turns.robber");
  r.cop = whole(need(t, "cop"), "board_turns.cop");
  if (r.robber + r.cop == 0) bad_field("board_turns", "someone must move");
  const std::vector<std::int64_t> v = weights_of(need(t, "verdicts"), "board_turns.verdicts");
  // The length is checked before the copy below, which writes as many entries as the list holds
  // into a fixed array.
  if (v.size() != 4)
    bad_field("board_turns.verdicts", "weighs none, freetogo, compensation, busted");
  std::copy(v.begin(), v.end(), r.verdicts.begin());
  // Counts drawn turns only. A board that reaches the limit gets one closing turn more, so
  // max_turns 3 gives a list of at most 4.
  r.max_turns = static_cast<int>(whole(need(t, "max_turns"), "board_turns.max_turns", 200));
  if (r.max_turns < 1) bad_field("board_turns.max_turns", "is at least 1");
  return r;
}

// Returns an index, not a weight: weights {3, 1} give 0 three times in four. An entry of weight 0
// is not drawn.
std::int64_t draw(const std::vector<std::int64_t>& weights, std::mt19937_64& random) {
  return std::discrete_distribution<std::int64_t>(weights.begin(), weights.end())(random);
}

}  // namespace

// Builds either half of the bonus or both, depending on which keys the maths hold, and gives null
// when it holds neither. A bad field throws, so no partly read bonus is returned. The other
// methods recognise an absent half by a negative symbol number.
std::shared_ptr<const SlotBonus> board_bonus_builder(const json& record,
                                                     const std::vector<std::string>& names,
                                                     const json& maths) {
  const bool safes = maths.contains("safe_values"), board = maths.contains("board");
  if (!safes && !board) return nullptr;
  auto bonus = std::make_shared<FamilyBonus>();
  if (safes) {
    bonus->safe = symbol_named(names, need(maths, "scatter"), "scatter");
    bonus->safe_values = weights_of(need(maths, "safe_values"), "safe_values");
    bonus->safe_weights = weights_of(need(maths, "safe_weights"), "safe_weights");
    if (bonus->safe_weights.size() != bonus->safe_values.size())
      bad_field("safe_weights", "a weight per value");
    const json& pays = need(maths, "scatter_pays");
    // The safes are collected from the scatter's win, so three and four of them must pay.
    if (!pays.is_array() || pays.size() != 3 || !pays[0].is_number_integer() || pays[0] <= 0 ||
        !pays[1].is_number_integer() || pays[1] <= 0)
      bad_field("scatter_pays", "three and four safes must pay");
  }
  if (board) {
    bonus->vault = symbol_named(names, need(maths, "board"), "board");
    // The symbol number found in names is used directly as an index into symbol_list, so the two
    // lists must be in the same order.
    bonus->boards = boards_of(need(record, "symbol_list")[static_cast<std::size_t>(bonus->vault)]);
    bonus->turns = turns_of(need(maths, "board_turns"));
    const json& name = need(maths, "board_name");
    if (!name.is_string() || name.get<std::string>().empty())
      bad_field("board_name", "names the board's award");
    bonus->board_name = name.get<std::string>();
  }
  return bonus;
}

// [SECTION] the bonus on a spin ---

int FamilyBonus::vaults(const SlotOutcome& out) const {
  // Counts over the whole window, wherever the symbols stand; paylines play no part.
  return vault < 0 ? 0 : static_cast<int>(std::count(out.window.begin(), out.window.end(), vault));
}

int FamilyBonus::safes(const SlotOutcome& out) const {
  return safe < 0 ? 0 : static_cast<int>(std::count(out.window.begin(), out.window.end(), safe));
}

bool FamilyBonus::board_found(const SlotOutcome& out) const {
  return vault >= 0 && vaults(out) >= 3;
}

// The board comes first: a window with three safes and three board symbols opens the board alone.
// expected_win applies the same precedence and must change along with this.
bool FamilyBonus::safe_found(const SlotOutcome& out) const {
  return !board_found(out) && safe >= 0 && safes(out) >= 3;
}

// Caps the count at the largest one that has a board. With 2 boards the counts are 3 and 4, so
// five symbols in the window play as 4.
int FamilyBonus::symbol_count(const SlotOutcome& out) const {
  return std::min(vaults(out), static_cast<int>(boards.size()) + 2);
}

bool FamilyBonus::found(const SlotMaths&, const SlotOutcome& out) const {
  return board_found(out) || safe_found(out);
}

// Serves both drawn and forced boards: the win is worked out from the turns given, so the amount
// and the list shown to the client agree. The count must be 3 to boards + 2; outside that, at()
// throws, as a count below 3 wraps to a huge index.
void FamilyBonus::award_board(SlotOutcome& out, std::int64_t stake, int count,
                              const json& play_list) const {
  const Board& board = boards.at(static_cast<std::size_t>(count - 3));
  out.bonus_index = count - 3;
  out.bonus_win = stake * board_multiplier(board, play_list);
  out.bonus_detail = {{"name", board_name}, {"symbol_count", count}, {"play_list", play_list}};
}

// Only the first amount is won; the others are shown as what the other safes held. Amounts {500,
// 200, 1000} give a win of 500, a symbol_count of 3 and the other list [200, 1000]. They are
// credits, already multiplied by the stake.
void FamilyBonus::award_safe(SlotOutcome& out, const std::vector<std::int64_t>& amounts) const {
  out.bonus_index = 0;
  out.bonus_win = amounts.empty() ? 0 : amounts.front();
  out.bonus_detail = {
      {"name", kSafeAward},
      {"symbol_count", static_cast<std::int64_t>(amounts.size())},
      {"win", out.bonus_win},
      {"value_other_list", json(std::vector<std::int64_t>(
                               amounts.begin() + (amounts.empty() ? 0 : 1), amounts.end()))}};
}

// Expects a window for which found() is true. The optional index is ignored, as the player's
// choice does not alter the result.
void FamilyBonus::award(SlotOutcome& out, std::int64_t stake, std::optional<int>,
                        std::mt19937_64& random) const {
  if (board_found(out)) {
    award_board(out, stake, symbol_count(out), draw_turns(random));
    return;
  }
  // Each safe is drawn independently from the full table, so values may repeat. The amount won is
  // therefore a plain single draw, which is why expected_win uses the table's mean whatever the
  // number of safes.
  std::vector<std::int64_t> amounts;
  for (int i = 0; i < safes(out); ++i)
    amounts.push_back(stake * safe_values[static_cast<std::size_t>(draw(safe_weights, random))]);
  award_safe(out, amounts);
}

// Hands back what award_board or award_safe stored, so one of them must have run on this outcome
// first.
json FamilyBonus::reply(const SlotOutcome& out) const {
  return out.bonus_detail;
}

// [SECTION] the board's turns and walk ---

json FamilyBonus::draw_turns(std::mt19937_64& random) const {
  // Each turn draws the mover, then the roll, then a verdict if the cop moved. The list always
  // ends with a "busted" turn, the shape check_play_list also demands of forced lists.
  json list = json::array();
  std::uniform_int_distribution<int> die(1, 6);
  // The order matters: index 0 is the robber in the test below.
  const std::vector<std::int64_t> mover{turns.robber, turns.cop};
  const std::vector<std::int64_t> verdicts(turns.verdicts.begin(), turns.verdicts.end());
  for (int t = 0; t < turns.max_turns; ++t) {
    if (draw(mover, random) == 0) {
      list.push_back({{"character", "robber"}, {"roll", die(random)}});
      continue;
    }
    json turn = {{"character", "cop"}, {"roll", die(random)}};
    const auto verdict = static_cast<Verdict>(draw(verdicts, random));
    if (verdict != Verdict::None) turn["result"] = kVerdictNames[static_cast<int>(verdict)];
    list.push_back(std::move(turn));
    if (verdict == Verdict::Busted) return list;
  }
  // Reached only when max_turns passed without a bust. This closing cop's turn pays nothing, so
  // board_expectation can leave it out.
  list.push_back({{"character", "cop"}, {"roll", die(random)}, {"result", "busted"}});
  return list;
}

// Replays the turns from square 0, adding the multiplier of each square the robber lands on,
// repeats included. A cop's roll moves nothing here, and only "compensation" among his verdicts
// pays. Robber 5, cop with compensation, robber 6 gives board[5] + kCompensation + board[11].
std::int64_t board_multiplier(const Board& board, const json& play_list) {
  std::int64_t multiplier = 0;
  int square = 0;
  for (const json& turn : play_list) {
    const int roll = turn.value("roll", 0);
    if (turn.value("character", "") == "robber") {
      // The board is a ring: from square 16 a roll of 4 lands on square 2. Square 0 pays only when
      // the robber comes round to it, not at the start.
      square = (square + roll) % kBoardSquares;
      multiplier += board[static_cast<std::size_t>(square)];
    } else if (turn.value("result", "") == "compensation") {
      multiplier += kCompensation;
    }
  }
  return multiplier;
}

// [SECTION] the exact worth ---

double FamilyBonus::board_expectation(int count) const {
  // Works out the mean multiplier without simulation, by carrying the robber's square
  // probabilities forward turn by turn and adding what each turn pays on average. It must follow
  // the same rules as draw_turns and board_multiplier; a change to either walk has to be made here
  // too.
  const Board& board = boards.at(static_cast<std::size_t>(count - 3));
  const double movers = static_cast<double>(turns.robber + turns.cop);
  const double robber = static_cast<double>(turns.robber) / movers, cop = 1 - robber;
  double verdict_total = 0;
  for (std::int64_t w : turns.verdicts) verdict_total += static_cast<double>(w);
  const auto share = [&](Verdict v) {
    return static_cast<double>(turns.verdicts[static_cast<std::size_t>(v)]) / verdict_total;
  };
  // The robber's square given the board still runs: whether the board goes on never depends on
  // where the robber stands.
  std::array<double, kBoardSquares> at{};
  at[0] = 1;
  // "running" is the chance that the turn about to be played is reached at all; it scales that
  // turn's pay.
  double running = 1, worth = 0;
  for (int t = 0; t < turns.max_turns; ++t) {
    // Where the robber would stand if this turn were his, each roll having a chance of one sixth.
    std::array<double, kBoardSquares> moved{};
    for (int s = 0; s < kBoardSquares; ++s)
      for (int roll = 1; roll <= 6; ++roll)
        moved[static_cast<std::size_t>((s + roll) % kBoardSquares)] +=
            at[static_cast<std::size_t>(s)] / 6;
    double landing = 0;
    for (int s = 0; s < kBoardSquares; ++s)
      landing += moved[static_cast<std::size_t>(s)] *
                 static_cast<double>(board[static_cast<std::size_t>(s)]);
    worth += running * (robber * landing +
                        cop * share(Verdict::Compensation) * static_cast<double>(kCompensation));
    // The chance that this turn does not end the board. With mover weights 3 and 1 and four equal
    // verdicts it is 0.75 + 0.25 * 0.75 = 0.9375.
    const double stays = robber + cop * (1 - share(Verdict::Busted));
    // Happens when the robber never moves and the cop always busts. Stopping here avoids a
    // division by zero below, and this turn's pay has already been added.
    if (stays <= 0) break;
    for (int s = 0; s < kBoardSquares; ++s) {
      const auto i = static_cast<std::size_t>(s);
      // Given that the board goes on, either the robber moved or the cop did and left him in
      // place. In the example above the new spread is 0.8 of moved and 0.2 of the old one;
      // dividing by stays keeps the sum at 1.
      at[i] = (robber * moved[i] + (stays - robber) * at[i]) / stays;
    }
    running *= stays;
  }
  return worth;
}

double FamilyBonus::expected_win(const SlotMaths& m, std::int64_t stake) const {
  // The mean bonus win of one spin at this stake, found by combining the reels' symbol counts and
  // weighing each count by its bonus. Line and scatter wins are not included.
  const int rows = m.rows;
  // One more than the number of cells, to leave room for a count of zero: 3 rows give 15 cells and
  // indexes 0 to 15.
  const int most = rows * 5 + 1;
  // The chance of each (safes, board symbols) count in the window, reel by reel.
  std::vector<std::vector<double>> chances(1, std::vector<double>(1, 1.0));
  for (int k = 0; k < 5; ++k) {
    const auto len = static_cast<std::int64_t>(m.reels()[static_cast<std::size_t>(k)].size());
    std::vector<std::vector<double>> column(
        static_cast<std::size_t>(rows) + 1,
        std::vector<double>(static_cast<std::size_t>(rows) + 1));
    // Every stop of the reel is taken as equally likely. evaluate_spin serves only to build the
    // window, so the other reels stay at stop 0 and only column k is read.
    for (std::int64_t stop = 0; stop < len; ++stop) {
      SlotStops stops{};
      stops[static_cast<std::size_t>(k)] = stop;
      const SlotOutcome out = evaluate_spin(m, stops, 1, 0);
      int s = 0, v = 0;
      for (int row = 0; row < rows; ++row) {
        // The window is stored row by row, five cells to a row: row 2 on reel 3 is cell 13.
        const int symbol = out.window[static_cast<std::size_t>(row * 5 + k)];
        s += symbol == safe;
        v += symbol == vault;
      }
      column[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)] +=
          1.0 / static_cast<double>(len);
    }
    std::vector<std::vector<double>> sum(static_cast<std::size_t>(most),
                                         std::vector<double>(static_cast<std::size_t>(most)));
    // Reels are independent, so chances multiply while counts add. The bounds test drops nothing
    // that matters: counts past the last index have a chance of zero.
    for (std::size_t a = 0; a < chances.size(); ++a)
      for (std::size_t b = 0; b < chances[a].size(); ++b)
        for (std::size_t c = 0; c < column.size(); ++c)
          for (std::size_t d = 0; d < column[c].size(); ++d)
            if (a + c < sum.size() && b + d < sum.size())
              sum[a + c][b + d] += chances[a][b] * column[c][d];
    chances = std::move(sum);
  }
  // The weighted mean of one safe: values 10 and 20 with weights 3 and 1 give 50 / 4 = 12.5 times
  // the stake.
  double safe_value = 0, safe_total = 0;
  for (std::size_t i = 0; i < safe_values.size(); ++i) {
    safe_value += static_cast<double>(safe_values[i] * safe_weights[i]);
    safe_total += static_cast<double>(safe_weights[i]);
  }
  // The same cap as in symbol_count, so larger counts are priced at the last board.
  const int cap = static_cast<int>(boards.size()) + 2;
  double worth = 0;
  for (std::size_t s = 0; s < chances.size(); ++s)
    for (std::size_t v = 0; v < chances[s].size(); ++v) {
      if (vault >= 0 && v >= 3)
        worth += chances[s][v] * board_expectation(std::min(static_cast<int>(v), cap));
      else if (safe >= 0 && s >= 3)
        worth += chances[s][v] * safe_value / safe_total;
    }
  return worth * static_cast<double>(stake);
}

// [SECTION] forced forms ---

namespace {

constexpr const char* kKinds[] = {"none",         "line",           "scatter",
                                  "bigwin",       "freespin_begin", "freespin_more",
                                  "freespin_end", "safe",           "board"};

// Null when the title has no bonus or one of another type, so callers test the result before using
// it.
const FamilyBonus* family_bonus(const SlotMaths& m) {
  return dynamic_cast<const FamilyBonus*>(m.bonus.get());
}

// The turns of a forced board in the client's form: each a robber's or a cop's move of 1 to 6,
// a verdict only on a cop's, exactly one "busted", on the last turn.
void check_play_list(const json& list) {
  if (!list.is_array() || list.empty() || list.size() > kMaxForcedTurns)
    bad_form("play_list", "give 1 to 200 turns");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& turn = list[i];
    if (!turn.is_object()) bad_form("play_list", "a turn is an object");
    // A missing field becomes a json null, which matches neither name and is refused like a wrong
    // one. The roll below is read the same way.
    const json character = turn.value("character", json());
    if (character != "robber" && character != "cop")
      bad_form("play_list", "a turn's character is robber or cop");
    const json roll = turn.value("roll", json());
    if (!roll.is_number_integer() || roll.get<std::int64_t>() < 1 || roll.get<std::int64_t>() > 6)
      bad_form("play_list", "a roll is 1 to 6");
    const bool last = i + 1 == list.size();
    if (!turn.contains("result")) {
      if (last) bad_form("play_list", "the last turn is a cop's with \"busted\"");
      continue;
    }
    const json& result = turn["result"];
    if (character != "cop") bad_form("play_list", "only a cop's turn has a result");
    if (result != "freetogo" && result != "compensation" && result != "busted")
      bad_form("play_list", "a result is freetogo, compensation or busted");
    // Compares two truths, so it catches both errors at once: "busted" before the end, and another
    // verdict on the last turn.
    if ((result == "busted") != last)
      bad_form("play_list", "the last turn is a cop's with \"busted\", and only it");
  }
}

void check_board_bonus_form(const SlotTitles& titles, const json& outcome) {
  // The form is checked before it is known which title will be played, so a value passes if at
  // least one title of the family could take it. The fit with the actual title is tested at the
  // spin, in forced_bonus_stops for safes and boards.
  std::vector<const SlotMaths*> family;
  for (const auto& [id, m] : titles.all())
    if (m.family == SlotFamily::BoardBonus) family.push_back(&m);
  const auto any = [&](const auto& can) { return std::any_of(family.begin(), family.end(), can); };
  // Equal means both are present or neither is; exactly one is wanted.
  if (outcome.contains("stops") == outcome.contains("kind"))
    bad_form("", "give either 'stops' or 'kind'");
  if (outcome.contains("index")) bad_form("index", "this path takes no bonus index");
  if (outcome.contains("stops")) {
    const json& stops = outcome["stops"];
    if (!stops.is_array() || stops.size() != 5) bad_form("stops", "give 5 stops, one per reel");
    for (std::size_t k = 0; k < 5; ++k) {
      const json& stop = stops[k];
      if (!stop.is_number_integer() || stop.get<std::int64_t>() < 0)
        bad_form("stops", "must be whole numbers from 0");
      // Each stop is judged alone, so different stops may fit different titles.
      if (!any([&](const SlotMaths* m) {
            return stop.get<std::int64_t>() < static_cast<std::int64_t>(m->reels()[k].size());
          }))
        bad_form("stops", "a stop is off its strip");
    }
    return;
  }
  const json& kind = outcome["kind"];
  if (!kind.is_string() ||
      std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
    bad_form("kind", "is not a kind of spin");
  if (kind == "safe") {
    // value() returns a temporary, and binding it to a const reference keeps it alive to the end
    // of the block.
    const json& values = outcome.value("values", json());
    if (!values.is_array() || values.size() < 3 || values.size() > 4)
      bad_form("values", "give 3 or 4 amounts, one per safe");
    for (const json& v : values)
      if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
          v.get<std::int64_t>() > kMaxForcedAmount)
        bad_form("values", "an amount is a whole number of credits");
    if (!any([](const SlotMaths* m) { return family_bonus(*m) && family_bonus(*m)->safe >= 0; }))
      bad_form("kind", "no title has safes");
  }
  if (kind == "board") {
    const json& count = outcome.value("symbol_count", json());
    // The type is tested before any number is read. With 2 boards a title accepts counts 3 and 4,
    // matching the cap in symbol_count.
    if (!count.is_number_integer() || !any([&](const SlotMaths* m) {
          const FamilyBonus* b = family_bonus(*m);
          return b && b->vault >= 0 && count.get<std::int64_t>() >= 3 &&
                 count.get<std::int64_t>() <= static_cast<std::int64_t>(b->boards.size()) + 2;
        }))
      bad_form("symbol_count", "names no title's board");
    check_play_list(outcome.value("play_list", json()));
  }
  // The count is optional and looked at only for "freespin_begin"; left out, any award will do as
  // far as this check goes.
  const json count = outcome.value("count", json());
  if (kind == "freespin_begin" && !count.is_null() && !any([&](const SlotMaths* m) {
        return std::find(m->free_spins.begin(), m->free_spins.end(), count) != m->free_spins.end();
      }))
    bad_form("count", "no title awards this many free spins");
}

// The stops of a forced bonus on the title played and the bonus they open, or a refusal (409)
// when the title has no such bonus or its strips give none.
SlotStops forced_bonus_stops(const SlotMaths& m, const json& outcome, std::mt19937_64& random) {
  const FamilyBonus* bonus = family_bonus(m);
  const bool board = outcome["kind"] == "board";
  // How many symbols the window must show. The form check has already ensured that these fields
  // exist and have the right type.
  const std::size_t want =
      board ? outcome["symbol_count"].get<std::size_t>() : outcome["values"].size();
  const bool has =
      bonus && (board ? bonus->vault >= 0 && want <= bonus->boards.size() + 2 : bonus->safe >= 0);
  if (!has)
    throw RequestError(409, "force_unmatched", "forced outcome: the title has no such bonus");
  // Draws ordinary spins until one opens the wanted bonus, so the stops returned are ones the
  // strips can really give. Bet 1 and no lines are enough, as only the window counts. The board's
  // count is compared after capping: with 2 boards, a window of five symbols serves a wanted 4.
  for (int i = 0; i < kForceSearchDraws; ++i) {
    const SlotStops stops = draw_stops(m, random);
    const SlotOutcome out = evaluate_spin(m, stops, 1, 0);
    if (board
            ? bonus->board_found(out) && static_cast<std::size_t>(bonus->symbol_count(out)) == want
            : bonus->safe_found(out) && static_cast<std::size_t>(bonus->safes(out)) == want)
      return stops;
  }
  throw RequestError(409, "force_unmatched", "forced outcome: the strips give no such bonus");
}

}  // namespace

void add_board_bonus_forms(ForcedForms& forms, const SlotTitles& titles) {
  // The lambda holds titles by reference, so titles must outlive the forms it is added to.
  forms.add("/drovel_slot_play",
            [&titles](const json& outcome) { check_board_bonus_form(titles, outcome); });
}

// [SECTION] the /drovel_slot_play operation ---

json op_drovel_slot_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t id_game = b.integer("id_game", 0, INT32_MAX);
  const SlotMaths* title = c.games.slots.find(id_game);
  if (title == nullptr || title->family != SlotFamily::BoardBonus)
    throw RequestError(404, "unknown_game", "no board-bonus slot game has this id");
  const SlotMaths& m = *title;
  const std::int64_t line_bet = b.integer("line_bet", 1, INT32_MAX);
  const auto choices = c.accounts.line_bet_choices(p);
  if (std::find(choices.begin(), choices.end(), line_bet) == choices.end())
    throw RequestError(400, "invalid_request", "field 'line_bet': is not among the player's bets");
  const auto lines = b.integer("lines", 1, static_cast<std::int64_t>(m.paylines.size()));
  // The option tunes nothing here; it is only checked.
  (void)b.optional_text("reelstop_option", {0, 64, TextKind::Printable});

  // From here the order matters: the session decides whether the spin is free, and thus its bet,
  // lines and charge, before stops are chosen.
  FreeSpinSession session = load_slot_session(c.db, p.player_id, id_game);
  const auto forced = take_forced(c, p.player_id, "/drovel_slot_play");
  // Empty when nothing is forced or when the form gives stops, so the kind tests below then all
  // fail.
  const std::string kind = forced ? forced->value("kind", "") : "";
  // Cuts a running session down to its last spin, so that this one can end it. Without a session
  // it changes nothing.
  if (kind == "freespin_end" && session.remaining > 0) session.remaining = 1;
  const bool free = session.remaining > 0;
  // A free spin plays at the bet and lines stored in the session; those in the request are checked
  // but not used.
  const std::int64_t spin_bet = free ? session.line_bet : line_bet;
  const std::int64_t spin_lines = free ? session.lines : lines;
  const std::int64_t stake = spin_bet * spin_lines;
  // A free spin is not charged, though its stake is still needed to scale the bonus and is
  // reported as the bet.
  if (!free) debit_stake(p, stake);

  SlotStops stops{};
  if (forced) {
    try {
      // Safes and boards need the search of this family; other kinds, and plain stops, go to the
      // common slot code.
      stops = kind == "safe" || kind == "board"
                  ? forced_bonus_stops(m, *forced, c.random)
                  : forced_slot_stops(m, *forced, c.random, spin_bet, spin_lines);
    } catch (const RequestError& misfit) {
      refuse_forced(c, misfit);
    }
  } else {
    stops = draw_stops(m, c.random);
  }
  SlotOutcome out = evaluate_spin(m, stops, spin_bet, static_cast<int>(spin_lines));
  // The forced turns or amounts replace the random ones only if the window really opened a bonus.
  // Forced stops that happen to open one have no such content and take the last branch, where it
  // is drawn.
  if (const FamilyBonus* bonus = family_bonus(m); bonus && kind == "board" && out.bonus) {
    bonus->award_board(out, stake, (*forced)["symbol_count"].get<int>(), (*forced)["play_list"]);
  } else if (bonus && kind == "safe" && out.bonus) {
    bonus->award_safe(out, (*forced)["values"].get<std::vector<std::int64_t>>());
  } else {
    award_bonus(m, out, stake, std::nullopt, c.random);
  }

  // Runs after the bonus is set on the outcome, and the session is saved only once this step has
  // updated it.
  const FreeSpinStep step = advance_free_spins(m, session, out, spin_bet, spin_lines);
  save_slot_session(c.db, p.player_id, id_game, session);

  RoundEnd end{free ? 0 : stake, out.win(), forced ? RoundOrigin::Forced : RoundOrigin::Drawn,
               forced ? forced_extras(*forced) : RoundExtras{}};
  end.play.win = out.win();
  // Measured against the spin's stake even when it was free: with a stake of 50 a win of 500 is
  // big and 499 is not. The test for a positive win keeps a losing spin out whatever the stake.
  end.play.big_win = out.win() > 0 && out.win() >= kBigWinMultiple * stake;
  end.play.gamble_rounds = m.gamble_rounds;
  // The session's totals are passed on only with this step code, the same one that fills
  // "freespin_win" in the reply.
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
  // Taken after finish_round, so the reply shows the player as the round leaves them.
  results["player"] = round_player(c, p);
  return {{"results", results}};
}

}  // namespace devserver
