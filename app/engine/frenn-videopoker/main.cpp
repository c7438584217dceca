/*
 * Runs a video-poker visit from bet to payout. The console's buttons call the bet methods, deal
 * and draw; the latter two send a request whose answer goes to game_result, and a network failure
 * goes to game_abort. A reply is parsed in full by read_deal or read_draw before on_deal or
 * on_draw shows it through the hand, pay table and console. Delayed steps go through after(),
 * which ties them to hand_number, so steps of an abandoned or finished hand do nothing. The ledger
 * takes the stake at the deal, settles it when a draw is accepted and refunds it on an abort.
 */
#include "engine/frenn-videopoker/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/console.hpp"
#include "engine/frenn-videopoker/lib/paytable.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/game_core/card_face.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::frenn_videopoker {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace gp = util::game_process;
namespace gui = jacksorbetter::gui;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

// A title's part of its pack here: the run's configuration record.
struct TitlePack {
  // A function instead of the record itself, so the configuration is fetched when a scene is made
  // and not at registration.
  const std::shared_ptr<jacksorbetter::Config>& (*config)();
};

// The title folders of this engine, each under the title key its folder names.
constexpr struct {
  std::string_view title;
  TitlePack pack;
} kTitles[] = {{jacksorbetter::kTitle, {&jacksorbetter::config}}};

// The index must be a valid file name as well as a registered title; packs are found only after
// register_scene has added them.
bool accepts(std::string_view index, const Json&) {
  return platform::files::valid_name(index) && game_core::packs::find<TitlePack>(index) != nullptr;
}

game_core::VisitShape visit_shape() {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeCard;
  shape.boost_on_hide = game_core::BoostOnHide::Send;
  return shape;
}

// The upper bound for a win, 2 to the power 50, which stays far below the limit of a 64-bit
// integer. It applies to deal and draw replies alike.
constexpr std::int64_t kMaxWin = std::int64_t{1} << 50;

// All or nothing: a list of another length or a single unreadable card rejects the whole hand.
std::optional<lib::Faces> read_hand(const Json& list) {
  if (!list.is_array() || list.size() != 5) return std::nullopt;
  lib::Faces faces;
  for (std::size_t k = 0; k < 5; ++k) {
    const auto face = game_core::read_card_face(list[k]);
    if (!face) return std::nullopt;
    faces[k] = *face;
  }
  return faces;
}

// The range 0..9 matches the entries of kRankArt and makes the narrowing to int lossless.
std::optional<int> read_rank(const Json& result, std::string_view key) {
  const auto rank = jsn::get_whole(result, key, 0, 9);
  if (!rank) return std::nullopt;
  return static_cast<int>(*rank);
}

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

}  // namespace

// [SECTION] reply checks ---------------------------------------------------------------------

std::optional<lib::DealResult> read_deal(const Json& result) {
  lib::DealResult r;
  const auto hand = read_hand(jsn::field(result, "initial_hand"));
  const auto rank = read_rank(result, "initial_hand_evaluation");
  const auto win = jsn::get_whole(result, "win", 0, kMaxWin);
  if (!hand || !rank || !win) return std::nullopt;
  r.initial_hand = *hand;
  r.initial_hand_evaluation = *rank;
  r.win = *win;
  return r;
}

// Compares the reply with the cards on the table, so a held card can't change in front of the
// player. With held {2, 5}, final_hand[1] and final_hand[4] must equal the same entries of the
// table. The range test comes first because it protects the indexing.
std::optional<lib::DrawResult> read_draw(const Json& result, const lib::Faces& table,
                                         const std::vector<int>& held) {
  lib::DrawResult r;
  const auto hand = read_hand(jsn::field(result, "final_hand"));
  const auto rank = read_rank(result, "final_hand_evaluation");
  const auto win = jsn::get_whole(result, "win", 0, kMaxWin);
  if (!hand || !rank || !win) return std::nullopt;
  // A held card stays what it was.
  for (int k : held)
    if (k < 1 || k > 5 ||
        (*hand)[static_cast<std::size_t>(k - 1)] != table[static_cast<std::size_t>(k - 1)])
      return std::nullopt;
  // Null is accepted and leaves no winners to mark; anything else must be a list of at most five
  // positions in 1..5.
  const Json& winners = jsn::field(result, "draw_winners_position");
  if (!winners.is_null()) {
    if (!winners.is_array() || winners.size() > 5) return std::nullopt;
    for (const Json& v : winners) {
      const auto k = jsn::as_whole(v, 1, 5);
      if (!k) return std::nullopt;
      r.draw_winners_position.push_back(static_cast<int>(*k));
    }
  }
  r.final_hand = *hand;
  r.final_hand_evaluation = *rank;
  r.win = *win;
  return r;
}

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<jacksorbetter::Config> c,
                       platform::Group& scene_view)
    : Visit(d, visit_shape(), jsn::get_int(*d.game, "id", 0), c, scene_view),
      config(std::move(c)),
      ledger(d.player) {
  // Level 1 on every entry; the levels 1..5 as the bet options.
  bet_index = 1;
  // The stake is the level times the modifier: with a modifier of 100, level 3 costs 300.
  bet_value = static_cast<std::int64_t>(bet_index) * config->bet.modifier;
  // The configuration is shared and may already hold options. Without the clear, the levels would
  // be appended, and bet_max, which uses the list's size as the level, would go beyond 5.
  config->bet.options.clear();
  for (int level = 1; level <= jacksorbetter::kLevels; ++level)
    config->bet.options.push_back(level);
  open({}, [this] { build(); });
  running_main() = this;
}

// The slot is emptied only if it still points here, so a newer visit keeps its entry. The lifetime
// given to the timers ends before the parts go, and the hand goes before the pay table it refers
// to.
MainObject::~MainObject() {
  if (running_main() == this) running_main() = nullptr;
  lifetime().end();
  hand.reset();
  console.reset();
  paytable.reset();
}

// The order matters: the placeholders and the pay table must exist before the hand, which keeps
// references to both. The displays are filled last, once their widgets exist.
void MainObject::build() {
  const Parameter& p = parameter();
  const jacksorbetter::Config& c = *config;
  view->x = c.center_x;
  view->y = c.center_y;
  background = gui::background(c);
  view->insert(background);
  lib::ConsoleMain actions{
      [this] { bet_decrease(); },
      [this] { bet_increase(); },
      [this] { bet_max(); },
      [this] { deal(); },
      [this] { draw(); },
      [this] { boost_button_press(); },
      [this] { return deal_isclicked; },
      [this] { return draw_isclicked; },
  };
  console =
      std::make_unique<lib::Console>(c, std::move(actions), c.console.position_x, p.game_b - 365);
  view->insert(console->view);
  place_placeholders();
  paytable = std::make_unique<lib::Paytable>(c, c.paytable.position_x, c.paytable.position_y);
  view->insert(paytable->view);
  hand = std::make_unique<lib::Hand>(c, *paytable, back_card_image_list);
  console->bet_update(bet_value);
  paytable->update("paytable" + std::to_string(bet_index));
  console->win_update(0);
}

// Makes new backs for each deal, since evaluate hid the previous ones. The vector is emptied and
// refilled in place because the hand holds a reference to it.
void MainObject::place_placeholders() {
  for (auto& card : back_card_image_list) card->remove_self();
  back_card_image_list.clear();
  const jacksorbetter::Config& c = *config;
  for (int k = 1; k <= c.hand.card_list_count; ++k) {
    auto back = gui::card_back_image(
        c, c.hand.position_x + c.card.paddingx * static_cast<float>(k - 1), c.hand.position_y);
    back->name = "placeholder";
    view->insert(back);
    back_card_image_list.push_back(back);
  }
}

// [SECTION] bet ----------------------------------------------------------------------------

void MainObject::bet_changed(const platform::audio::SoundPtr& sound) {
  bet_value = static_cast<std::int64_t>(bet_index) * config->bet.modifier;
  play_sound(sound);
  console->bet_update(bet_value);
  paytable->update("paytable" + std::to_string(bet_index));
}

// Wraps round: from level 5 the next press gives level 1. The sounds are indexed from 0, hence the
// minus one.
void MainObject::bet_increase() {
  const int options = static_cast<int>(config->bet.options.size());
  bet_index = bet_index < options ? bet_index + 1 : 1;
  bet_changed(config->audio.bet[static_cast<std::size_t>(bet_index - 1)]);
}

// Doesn't wrap, unlike bet_increase: at level 1 it only plays that level's sound and leaves the
// displays alone.
void MainObject::bet_decrease() {
  if (bet_index <= 1) {
    play_sound(config->audio.bet[0]);
    return;
  }
  --bet_index;
  bet_changed(config->audio.bet[static_cast<std::size_t>(bet_index - 1)]);
}

// Sets the highest level and deals at once. If the credit is too low, deal refuses, but the level
// stays at the maximum.
void MainObject::bet_max() {
  bet_index = static_cast<int>(config->bet.options.size());
  bet_changed(config->audio.bet_max);
  deal();
}

void MainObject::boost_button_press() {
  play_sound(data.audio.button_press);
  view::dialog::boost(data, hud_view);
}

// [SECTION] deal and draw --------------------------------------------------------------------

void MainObject::after(double ms, std::function<void()> step) {
  // The hand number is copied when the step is scheduled and compared when it fires. deal and
  // game_abort raise the counter, which silently drops what was pending; draw doesn't, as it
  // belongs to the same hand.
  platform::timer::perform_with_delay(
      ms,
      [this, number = hand_number, step = std::move(step)](const platform::TimerEvent&) {
        if (number == hand_number) step();
      },
      1, &lifetime());
}

// The credit check comes before any change, so a refusal leaves the table, the stake and the
// buttons as they were.
void MainObject::deal() {
  if (data.player.credits < bet_value) {
    game_core::refuse_credit(data, hud_view);
    return;
  }
  hud_view->setEnabled(false);
  ledger.take(bet_value);
  hud_view->update();
  // The flags are set before disable(), because the console reads them to choose the faces for the
  // phase.
  deal_isclicked = true;
  draw_isclicked = false;
  console->disable();
  // A new hand: nothing timed for the old one acts any more.
  ++hand_number;
  hand->clear();
  place_placeholders();
  paytable->remove_winlevel_line();
  // on_deal adds to time_delay step by step, so it has to start from 0 for every hand.
  time_delay = time_delay_after = 0;
  held_sent.clear();
  // The level is sent, not the amount. One callback handles a reply and the other a network
  // failure, and the controls stay locked until then.
  api().jacksorbetter_play(
      parameter().device_id, game_id, "deal", bet_index, std::nullopt,
      [this](const Json& reply) { game_result(reply, Sent::Deal); },
      [this](const platform::http::NetworkEvent&) { game_abort(); });
}

void MainObject::draw() {
  deal_isclicked = false;
  draw_isclicked = true;
  console->disable();
  // The hold is fixed at DRAW: exactly these positions are kept.
  hand->card_tap_listener_clear();
  // The list is kept as well as sent: read_draw checks the reply against it, and on_draw derives
  // the replaced positions from it.
  held_sent = hand->card_held_indexes();
  api().jacksorbetter_play(
      parameter().device_id, game_id, "draw", bet_index,
      std::vector<std::int64_t>(held_sent.begin(), held_sent.end()),
      [this](const Json& reply) { game_result(reply, Sent::Draw); },
      [this](const platform::http::NetworkEvent&) { game_abort(); });
}

// The request sent and the status returned must agree, so a deal reply can't be taken for a draw.
// A draw also needs a hand on the table to compare with. Every rejected reply ends in game_abort.
void MainObject::game_result(const Json& reply, Sent sent) {
  const Json& member = jsn::field(reply, "jacksorbetter_result");
  const std::string status = jsn::get_str(member, "status");
  // Every check passes before anything of the reply is shown.
  if (!member.is_object()) {
    spdlog::warn("videopoker: a reply without its result");
    game_abort();
    return;
  }
  if (sent == Sent::Deal && status == "deal") {
    const auto r = read_deal(member);
    if (!r) {
      spdlog::warn("videopoker: the deal reply is unusable");
      game_abort();
      return;
    }
    // Stored only after the checks, so a rejected reply leaves the previous result in place.
    result = member;
    on_deal(*r);
  } else if (sent == Sent::Draw && status == "draw" && hand->built()) {
    const auto r = read_draw(member, hand->dealcardsvalue.initial_hand, held_sent);
    if (!r) {
      spdlog::warn("videopoker: the draw reply is unusable");
      game_abort();
      return;
    }
    result = member;
    on_draw(*r, member);
  } else {
    spdlog::warn("videopoker: a reply of status '{}' to a {}", status,
                 sent == Sent::Deal ? "deal" : "draw");
    game_abort();
    return;
  }
  // Reached only for accepted replies, since the failing branches return earlier.
  view::boost::updated(reply, [] { gp::boost_gem_dialog(); });
}

void MainObject::on_deal(const lib::DealResult& r) {
  const jacksorbetter::Config& c = *config;
  // Must come before init, which builds the cards from the stored deal.
  hand->deal_cards_values(r);
  view->insert(hand->init(c.hand.position_x, c.hand.position_y));
  // The flips start at 0, 200, 400, 600 and 800 ms, and time_delay ends at 1000, a value on_draw
  // uses again.
  for (int k = 1; k <= 5; ++k) {
    hand->card_flip_transition(k, time_delay);
    time_delay += kFlipStepMs;
  }
  // The last face shows at 1300 ms: evaluation and DRAW then.
  time_delay_after = time_delay + (kEvaluationMs - 5 * kFlipStepMs);
  const int rank = r.initial_hand_evaluation;
  // The delay works out as 1000 + (1300 - 1000) = 1300 ms. The evaluation is scheduled ahead of
  // the DRAW button because it makes the cards tappable for holding.
  after(time_delay_after, [this, rank] { hand->evaluate(rank, lib::Evaluation::Dealt); });
  after(time_delay_after, [this] { console->enable_button("draw"); });
  console->win_update(r.win);
}

void MainObject::on_draw(const lib::DrawResult& r, const Json& member) {
  // The stake is settled as soon as the draw is accepted, before any of it is displayed.
  ledger.settle();
  // The complement of the held positions: held {1, 4} gives {2, 3, 5}, in the ascending order that
  // sets the turning sequence.
  std::vector<int> replaced;
  for (int k = 1; k <= 5; ++k)
    if (std::find(held_sent.begin(), held_sent.end(), k) == held_sent.end()) replaced.push_back(k);
  // Stored first, because card_held takes the new faces from it.
  hand->draw_cards_values(r);
  hand->card_held(replaced);
  hand->hide_award_group();
  console->win_update(r.win);
  if (data.event_process) data.event_process->play_update(data);
  game_core::push_awards(jsn::field(member, "awards"), nullptr);
  game_core::push_big_win(r.win, bet_value, parameter().bigwin_value,
                          game_core::HiLoOffer::Offered);
  // time_delay still holds the 1000 ms left by on_deal. With replaced cards the evaluation follows
  // at 1300 ms, so a DEAL pressed in between raises hand_number and the old evaluation is dropped.
  after(time_delay, [this] {
    console->enable();
    hud_view->setEnabled(true);
    gp::next();
  });
  // With all five held nothing turns over, so the evaluation comes after 200 ms instead of 1300.
  const double evaluation = replaced.empty() ? kEvaluationAllHeldMs : time_delay_after;
  const int rank = r.final_hand_evaluation;
  // The winners are copied into the step, since r is gone by the time it runs.
  after(evaluation, [this, rank, winners = r.draw_winners_position] {
    hand->evaluate(rank, lib::Evaluation::Drawn, winners);
  });
}

// The common way out for network failures and rejected replies. Raising the number first cancels
// steps still waiting for this hand; then the controls return and the ledger refunds.
void MainObject::game_abort() {
  ++hand_number;
  hud_view->setEnabled(true);
  console->enable();
  ledger.refund();
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

// Returns null for a title that isn't accepted. The configuration is bound to the data and its
// audio set up before the main object is built on it.
std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  const TitlePack* pack = accepts(index, game) ? game_core::packs::find<TitlePack>(index) : nullptr;
  if (!pack) return nullptr;
  auto config = pack->config();
  game_core::bind_config(*config, data);
  config->audio_init();
  return std::make_unique<MainObject>(data, config, view);
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

void register_scene() {
  // The packs are added before the host is registered, because accepts looks titles up among them.
  for (const auto& row : kTitles) game_core::packs::add(row.title, row.pack);
  game_core::register_scene_host<MainObject, &MainObject::close>(kSceneName, "videopoker",
                                                                 &make_main, accepts);
}

}  // namespace app::engine::frenn_videopoker
