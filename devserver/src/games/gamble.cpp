// The double-up gambles on a slot win.
//
// Index
//   [cards]          the deck and the verdict
//   [red-or-black]   /the-red-and-the-black/play and its forced cards
//   [card gamble]    /gamble/begin, /gamble/round, their forced deal and the session stake

#include "devserver/games/gamble.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

#include "devserver/accounts.hpp"
#include "devserver/db.hpp"
#include "devserver/games/forced.hpp"
#include "devserver/games/hilo.hpp"
#include "devserver/games/round.hpp"

namespace devserver::gamble {
namespace {

using nlohmann::json;

constexpr std::string_view kSuites = "cshd";

// The form shared by replies and stored deals; read_card reads it back.
json card_json(const Card& card) {
  return {{"suite", std::string(1, card.suite)}, {"index", card.index}};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [cards]

Card deck_card(int place) {
  // place runs from 0 to 51, thirteen places to a suit in the order of kSuites: place 27 gives
  // kSuites[2], 'h', and index 27 % 13 + 1 = 2. A higher place would index past kSuites.
  return {kSuites[static_cast<std::size_t>(place / 13)], place % 13 + 1};
}

// Draws from a full deck on each call, so a later round can bring the same card again.
Card draw_card(std::mt19937_64& random) {
  return deck_card(std::uniform_int_distribution<int>(0, kDeckSize - 1)(random));
}

bool is_red(const Card& card) {
  return card.suite == 'h' || card.suite == 'd';
}

// Returns the gross payment, not the profit: a stake of 50 gives 100 on a match and 0 otherwise.
// The caller still has to take the stake off.
std::int64_t judge(bool red_chosen, const Card& card, std::int64_t at_stake) {
  return red_chosen == is_red(card) ? 2 * at_stake : 0;
}

// ---------------------------------------------------------------------------------------------
// [red-or-black]

namespace {

constexpr const char* kRedBlackPath = "/the-red-and-the-black/play";

// One player's gamble as stored: round 0 is a stake not yet taken.
struct Game {
  std::int64_t rounds = 0;    // the title's last round
  std::int64_t at_stake = 0;  // the win the next round gambles
  std::int64_t round = 0;     // the last round played
  bool ended = false;
  std::string reply;  // the last round's reply
};

// An empty result means that the player has no win to gamble, which the operations answer with
// no_stake.
std::optional<Game> load(Db& db, const std::string& player_id) {
  Stmt q(db,
         "SELECT rounds, at_stake, round, ended, COALESCE(reply, '') FROM red_black_games "
         "WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  return Game{q.int_at(0), q.int_at(1), q.int_at(2), q.int_at(3) != 0, q.text_at(4)};
}

// Updates an existing row and leaves rounds alone, since a gamble changes the stake and the
// progress but not the number of rounds granted. Without a row nothing is written, so callers load
// the game first.
void store(Db& db, const std::string& player_id, const Game& g) {
  Stmt q(db,
         "UPDATE red_black_games SET at_stake = ?2, round = ?3, ended = ?4, reply = ?5 "
         "WHERE player_id = ?1");
  q.bind(player_id, g.at_stake, g.round, g.ended, g.reply);
  q.run();
}

// value() gives a null json for a missing field, which the type tests then refuse. The length test
// comes before [0], which needs a character to read.
void check_form(const json& outcome) {
  const json suite = outcome.value("suite", json());
  if (!suite.is_string() || suite.get<std::string>().size() != 1 ||
      kSuites.find(suite.get<std::string>()[0]) == std::string_view::npos)
    bad_form("suite", "must be \"c\", \"s\", \"h\" or \"d\"");
  const json index = outcome.value("index", json());
  if (!index.is_number_integer() || index.get<std::int64_t>() < 1 || index.get<std::int64_t>() > 13)
    bad_form("index", "must be 1 to 13");
}

// The card gamble's forced deal, checked when queued.
void check_deal_form(const json& outcome);
// Whether a card round of the stake is begun and waits for its pick.
bool card_round_begun(Db& db, const std::string& player_id);

}  // namespace

void add_forms(ForcedForms& forms) {
  forms.add(kRedBlackPath, check_form);
  forms.add("/gamble/begin", check_deal_form);
}

// Plays a whole round in one request. The reply is stored, so a client that repeats the last round
// gets the same answer and no second draw, whatever choice it sends this time.
json op_red_and_black_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t round = b.integer("round", 1, 100);
  const std::string choice = b.text("choice", {1, 16, TextKind::Printable});
  if (choice != "red" && choice != "black")
    throw RequestError(400, "invalid_request", "field 'choice': must be \"red\" or \"black\"");
  auto game = load(c.db, p.player_id);
  if (!game) throw RequestError(409, "no_stake", "no win stands to gamble");
  // A stored reply that does not parse falls through to the wrong_round refusal below, because
  // round is then not game->round + 1.
  if (game->round > 0 && round == game->round) {
    json stored = json::parse(game->reply, nullptr, false);
    if (stored.is_object()) return stored;
  }
  // A begun card round has already taken this stake off the balance while game->round still stands
  // at the round before. Without the card_round_begun test the same stake could be gambled twice.
  if (game->ended || round != game->round + 1 || round > game->rounds ||
      card_round_begun(c.db, p.player_id))
    throw RequestError(409, "wrong_round", "field 'round': is not the next round");
  if (p.credits < game->at_stake)
    throw RequestError(409, "insufficient_credits", "the balance does not cover the stake");
  // The first round takes the win from the hi-lo, which may then not play it.
  if (round == 1) hilo::drop_untaken_stake(c, p.player_id);

  Card card;
  if (const auto forced = take_forced(c, p.player_id, kRedBlackPath)) {
    card = {(*forced)["suite"].get<std::string>()[0], (*forced)["index"].get<int>()};
  } else {
    card = draw_card(c.random);
  }
  const std::int64_t win = judge(choice == "red", card, game->at_stake);
  // The change is net: with 50 at stake, a right choice adds 50 and a wrong one takes 50.
  p.credits += win - game->at_stake;
  c.accounts.save(p);

  json reply = {{"win", win},
                {"suite", std::string(1, card.suite)},
                {"dealer", card_json(card)},
                {"player", c.accounts.player_json(p, c.now_s)}};
  game->round = round;
  // The win is the next stake, so a run of right choices goes 50, 100, 200. A loss ends the
  // gamble, and so does the last of the granted rounds.
  game->at_stake = win;
  game->ended = win == 0 || round == game->rounds;
  game->reply = reply.dump();
  store(c.db, p.player_id, *game);
  return reply;
}

// ---------------------------------------------------------------------------------------------
// [card gamble]

namespace {

constexpr const char* kBeginPath = "/gamble/begin";

// A card of a reply or a forced deal; nothing unless it is a real card.
std::optional<Card> read_card(const json& v) {
  if (!v.is_object()) return std::nullopt;
  const json suite = v.value("suite", json());
  const json index = v.value("index", json());
  if (!suite.is_string() || suite.get<std::string>().size() != 1 ||
      kSuites.find(suite.get<std::string>()[0]) == std::string_view::npos)
    return std::nullopt;
  if (!index.is_number_integer() || index.get<std::int64_t>() < 1 || index.get<std::int64_t>() > 13)
    return std::nullopt;
  return Card{suite.get<std::string>()[0], index.get<int>()};
}

bool same(const Card& a, const Card& b) {
  return a.suite == b.suite && a.index == b.index;
}

// Holds the four face-down cards too, so a reply sent before the pick must not be built from it.
json deal_json(const CardDeal& d) {
  json cards = json::array();
  for (const Card& card : d.cards) cards.push_back(card_json(card));
  return {{"dealer", card_json(d.dealer)}, {"cards", cards}};
}

// A deal as stored or forced; its form is checked before it is queued or stored.
CardDeal read_deal(const json& j) {
  CardDeal d;
  d.dealer = read_card(j.value("dealer", json())).value_or(Card{});
  const json cards = j.value("cards", json::array());
  for (std::size_t i = 0; i < d.cards.size() && i < cards.size(); ++i)
    d.cards[i] = read_card(cards[i]).value_or(Card{});
  return d;
}

// One player's card round as stored: the last round begun, its wager and deal, whether its
// pick came, and the two replies a repeat gets.
struct Round {
  std::int64_t round = 0;
  std::int64_t wager = 0;
  CardDeal deal;
  bool played = false;
  std::string begin_reply, round_reply;
};

std::optional<Round> load_round(Db& db, const std::string& player_id) {
  Stmt q(db,
         "SELECT round, wager, deal, played, begin_reply, COALESCE(round_reply, '') FROM "
         "card_gamble_rounds WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  Round r;
  r.round = q.int_at(0);
  r.wager = q.int_at(1);
  r.deal = read_deal(json::parse(q.text_at(2), nullptr, false));
  r.played = q.int_at(3) != 0;
  r.begin_reply = q.text_at(4);
  r.round_reply = q.text_at(5);
  return r;
}

// Replaces the player's one row. round_reply is stored as null until the pick has come, and
// load_round turns that null into an empty string.
void store_round(Db& db, const std::string& player_id, const Round& r) {
  Stmt q(db,
         "INSERT OR REPLACE INTO card_gamble_rounds (player_id, round, wager, deal, played, "
         "begin_reply, round_reply) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  q.bind(player_id, r.round, r.wager, deal_json(r.deal).dump(), r.played, r.begin_reply,
         r.played ? std::optional<std::string>(r.round_reply) : std::optional<std::string>());
  q.run();
}

void drop_round(Db& db, const std::string& player_id) {
  Stmt q(db, "DELETE FROM card_gamble_rounds WHERE player_id = ?1");
  q.bind(player_id);
  q.run();
}

// A damaged reply is an error here and does not fall through to a round check as in the
// red-or-black.
json stored_reply(const std::string& text) {
  json stored = json::parse(text, nullptr, false);
  if (!stored.is_object()) throw std::runtime_error("a stored gamble reply is not JSON");
  return stored;
}

[[noreturn]] void not_next_round() {
  throw RequestError(409, "wrong_round", "field 'round': is not the next round");
}

// True between op_gamble_begin and op_gamble_round, when the wager is paid and the pick is
// outstanding. No row, or a played one, gives false.
bool card_round_begun(Db& db, const std::string& player_id) {
  const auto r = load_round(db, player_id);
  return r && !r->played;
}

void check_deal_form(const json& outcome) {
  const auto dealer = read_card(outcome.value("dealer", json()));
  if (!dealer) bad_form("dealer", "must be a card {suite: c, s, h or d, index: 1 to 13}");
  const json cards = outcome.value("cards", json());
  if (!cards.is_array() || cards.size() != 4) bad_form("cards", "give four cards");
  // The dealer's card goes in first, so the four cards are compared with it as well as with one
  // another.
  std::vector<Card> seen{*dealer};
  for (const json& c : cards) {
    const auto card = read_card(c);
    if (!card) bad_form("cards", "must be cards {suite: c, s, h or d, index: 1 to 13}");
    if (std::any_of(seen.begin(), seen.end(), [&](const Card& s) { return same(s, *card); }))
      bad_form("cards", "every card, the dealer's too, comes once from one deck");
    seen.push_back(*card);
  }
}

}  // namespace

CardDeal deal_cards(std::mt19937_64& random) {
  // The first five places of a shuffled deck.
  std::array<int, kDeckSize> deck{};
  std::iota(deck.begin(), deck.end(), 0);
  // A partial shuffle: step i swaps a random one of the places from i to the deck's end into place
  // i, so a card already dealt cannot come again. Five steps are enough for the dealer and four
  // cards.
  for (int i = 0; i < 5; ++i) {
    const int j = std::uniform_int_distribution<int>(i, kDeckSize - 1)(random);
    std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(j)]);
  }
  CardDeal d;
  d.dealer = deck_card(deck[0]);
  // deck[0] went to the dealer, hence i + 1.
  for (std::size_t i = 0; i < d.cards.size(); ++i) d.cards[i] = deck_card(deck[i + 1]);
  return d;
}

// The ace counts above the king, so index 1 becomes 14 and the 2 is the lowest card.
int card_rank(const Card& card) {
  return card.index == 1 ? 14 : card.index;
}

// The pick must be strictly higher: against a dealer's 10, a jack pays twice the wager and a 10 of
// another suit pays nothing. A dealer's ace cannot be beaten.
std::int64_t judge_pick(const Card& dealer, const Card& picked, std::int64_t wager) {
  return card_rank(picked) > card_rank(dealer) ? 2 * wager : 0;
}

// Replaces the gamble the player had, and the columns not named here go back to the table's
// defaults. With no rounds or no win it returns early and leaves an existing row as it is. It does
// not touch a begun card round; give_back_begun settles that.
void open_session_stake(Context& c, const std::string& player_id, std::int64_t rounds,
                        std::int64_t total_win) {
  if (rounds <= 0 || total_win <= 0) return;
  Stmt keep(c.db,
            "INSERT OR REPLACE INTO red_black_games (player_id, rounds, at_stake) "
            "VALUES (?1, ?2, ?3)");
  keep.bind(player_id, rounds, total_win);
  keep.run();
}

// Returns the wager of a begun round whose pick did not come, and deletes the row in either case.
// Otherwise op_gamble_begin could take the old row for a repeat of the same round number in a
// later gamble. It changes p without saving it, so the caller has to save.
void give_back_begun(Context& c, Player& p) {
  const auto r = load_round(c.db, p.player_id);
  if (!r) return;
  if (!r->played) p.credits += r->wager;
  drop_round(c.db, p.player_id);
}

// The first half of a card round: takes the wager, fixes the deal and stores both, but shows the
// dealer's card alone. The game's own row is not advanced until op_gamble_round.
json op_gamble_begin(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t round = b.integer("round", 1, 100);
  auto game = load(c.db, p.player_id);
  if (!game) throw RequestError(409, "no_stake", "no win stands to gamble");
  const auto last = load_round(c.db, p.player_id);
  // A repeat is looked for before the round checks: once the pick has been played, game->round has
  // moved on and the same request would be refused there.
  if (last && last->round == round) return stored_reply(last->begin_reply);
  if (game->ended || round != game->round + 1 || round > game->rounds) not_next_round();
  if (last && !last->played) not_next_round();  // the begun round's pick comes first
  if (p.credits < game->at_stake)
    throw RequestError(409, "insufficient_credits", "the balance does not cover the stake");
  // The first round takes the win from the hi-lo, which may then not play it.
  if (round == 1) hilo::drop_untaken_stake(c, p.player_id);

  Round r;
  r.round = round;
  r.wager = game->at_stake;
  const auto forced = take_forced(c, p.player_id, kBeginPath);
  r.deal = forced ? read_deal(*forced) : deal_cards(c.random);
  // The wager is taken in full now, so op_gamble_round adds the win without subtracting anything.
  // From 200 credits with 50 at stake the balance goes to 150, and then to 250 or stays at 150.
  p.credits -= r.wager;
  c.accounts.save(p);
  const json reply = {{"wager", r.wager},
                      {"dealer", card_json(r.deal.dealer)},
                      {"player", c.accounts.player_json(p, c.now_s)}};
  r.begin_reply = reply.dump();
  store_round(c.db, p.player_id, r);
  return reply;
}

// The second half of a card round judges the choice against the stored deal. Nothing is drawn
// here, so the choice cannot change the cards. A round that was not begun is refused, and a played
// one gets its first reply again.
json op_gamble_round(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t round = b.integer("round", 1, 100);
  const std::int64_t choice = b.integer("choice", 1, 4);
  auto game = load(c.db, p.player_id);
  if (!game) throw RequestError(409, "no_stake", "no win stands to gamble");
  auto r = load_round(c.db, p.player_id);
  if (!r || r->round != round) not_next_round();
  if (r->played) return stored_reply(r->round_reply);

  const Card& picked = r->deal.cards[static_cast<std::size_t>(choice - 1)];
  const std::int64_t win = judge_pick(r->deal.dealer, picked, r->wager);
  p.credits += win;
  c.accounts.save(p);
  // The four cards may be shown after the pick. The dealer's is left out, as the begin reply gave
  // it.
  json reply = deal_json(r->deal);
  reply.erase("dealer");
  reply["win"] = win;
  reply["wager"] = r->wager;
  reply["player"] = c.accounts.player_json(p, c.now_s);

  // The progress moves at the pick, not at the begin. Both gambles share this row, so a
  // red-or-black round 2 may follow a card round 1 and the other way round.
  game->round = round;
  game->at_stake = win;
  game->ended = win == 0 || round == game->rounds;
  game->reply = reply.dump();
  store(c.db, p.player_id, *game);
  r->played = true;
  r->round_reply = game->reply;
  // Marking the round as played lets op_gamble_begin go on to the next one and keeps a repeated
  // pick from being paid again.
  store_round(c.db, p.player_id, *r);
  return reply;
}

}  // namespace devserver::gamble
