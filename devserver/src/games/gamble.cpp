// The double-up gambles on a slot win.
//
// Index
//   [cards]          the deck and the verdict
//   [red-or-black]   /the-red-and-the-black/play and its forced cards

#include "devserver/games/gamble.hpp"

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

json card_json(const Card& card) {
  return {{"suite", std::string(1, card.suite)}, {"index", card.index}};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [cards]

Card deck_card(int place) {
  return {kSuites[static_cast<std::size_t>(place / 13)], place % 13 + 1};
}

Card draw_card(std::mt19937_64& random) {
  return deck_card(std::uniform_int_distribution<int>(0, kDeckSize - 1)(random));
}

bool is_red(const Card& card) {
  return card.suite == 'h' || card.suite == 'd';
}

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

std::optional<Game> load(Db& db, const std::string& player_id) {
  Stmt q(db,
         "SELECT rounds, at_stake, round, ended, COALESCE(reply, '') FROM red_black_games "
         "WHERE player_id = ?1");
  q.bind(player_id);
  if (!q.step()) return std::nullopt;
  return Game{q.int_at(0), q.int_at(1), q.int_at(2), q.int_at(3) != 0, q.text_at(4)};
}

void store(Db& db, const std::string& player_id, const Game& g) {
  Stmt q(db,
         "UPDATE red_black_games SET at_stake = ?2, round = ?3, ended = ?4, reply = ?5 "
         "WHERE player_id = ?1");
  q.bind(player_id, g.at_stake, g.round, g.ended, g.reply);
  q.run();
}

void check_form(const json& outcome) {
  const json suite = outcome.value("suite", json());
  if (!suite.is_string() || suite.get<std::string>().size() != 1 ||
      kSuites.find(suite.get<std::string>()[0]) == std::string_view::npos)
    bad_form("suite", "must be \"c\", \"s\", \"h\" or \"d\"");
  const json index = outcome.value("index", json());
  if (!index.is_number_integer() || index.get<std::int64_t>() < 1 || index.get<std::int64_t>() > 13)
    bad_form("index", "must be 1 to 13");
}

}  // namespace

void add_forms(ForcedForms& forms) {
  forms.add(kRedBlackPath, check_form);
}

json op_red_and_black_play(Context& c, const Body& b) {
  Player p = c.accounts.get_or_create(b.text("id", kIdRule), c.now_s);
  const std::int64_t round = b.integer("round", 1, 100);
  const std::string choice = b.text("choice", {1, 16, TextKind::Printable});
  if (choice != "red" && choice != "black")
    throw RequestError(400, "invalid_request", "field 'choice': must be \"red\" or \"black\"");
  auto game = load(c.db, p.player_id);
  if (!game) throw RequestError(409, "no_stake", "no win stands to gamble");
  if (game->round > 0 && round == game->round) {
    json stored = json::parse(game->reply, nullptr, false);
    if (stored.is_object()) return stored;
  }
  if (game->ended || round != game->round + 1 || round > game->rounds)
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
  p.credits += win - game->at_stake;
  c.accounts.save(p);

  json reply = {{"win", win},
                {"suite", std::string(1, card.suite)},
                {"dealer", card_json(card)},
                {"player", c.accounts.player_json(p, c.now_s)}};
  game->round = round;
  game->at_stake = win;
  game->ended = win == 0 || round == game->rounds;
  game->reply = reply.dump();
  store(c.db, p.player_id, *game);
  return reply;
}

}  // namespace devserver::gamble
