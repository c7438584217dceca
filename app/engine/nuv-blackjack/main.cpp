// The blackjack table.
//
// [SECTION] creation     the table's pieces and the stake at entry
// [SECTION] stakes       deal, the actions and their debits, bet changes
// [SECTION] replies      the reply, its awards, an abandoned hand
// [SECTION] sequence     dealing the reply's cards, the open hand, settling
// [SECTION] scene        the scene and its registration

#include "engine/nuv-blackjack/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/nuv-blackjack/lib/console.hpp"
#include "engine/nuv-blackjack/lib/dealer.hpp"
#include "engine/nuv-blackjack/lib/player.hpp"
#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::nuv_blackjack::main {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace gp = util::game_process;
namespace gui = twentyonestandard::gui;
using lib::ButtonName;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

game_core::VisitShape visit_shape() {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeCard;
  shape.boost_on_hide = game_core::BoostOnHide::Skip;
  return shape;
}

// No value counts as no blackjack. The marker kBlackjack is tested apart from a plain 21, because
// settling treats the two differently.
bool is_blackjack(std::optional<int> v) {
  return v && *v == kBlackjack;
}

bool at_least_21(std::optional<int> v) {
  return v && *v >= 21;
}

}  // namespace

// Whole-number arithmetic: a stake of 25 gives 13, a stake of 50 gives 25.
std::int64_t half_up(std::int64_t stake) {
  return (stake + 1) / 2;
}

// Built on half_up() so that the insurance debit and the new total agree: for 25 the debit is 13
// and the total 38.
std::int64_t one_and_a_half_up(std::int64_t stake) {
  return stake + half_up(stake);
}

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<lib::Config> c, std::int64_t id,
                       platform::Group& scene_view)
    : Visit(d, visit_shape(), id, c, scene_view), config(std::move(c)), ledger(d.player) {
  // Set before open() is given build(), which works out the first stake from it. A modifier below
  // 1 is raised to 1, so a step is worth at least one credit.
  config_bet_modifier_ = std::max<std::int64_t>(1, config->bet_modifier);
  game_core::QueueHooks hooks;
  open(std::move(hooks), [this] { build(); });
  running_main() = this;
}

MainObject::~MainObject() {
  // Cleared only while it still points here, so a newer visit that has taken the slot keeps it.
  if (running_main() == this) running_main() = nullptr;
  // The lifetime ends before the pieces go: timers and guarded callbacks tied to it use the
  // console, player and dealer.
  lifetime().end();
  console.reset();
  player.reset();
  dealer.reset();
}

void MainObject::build() {
  const Parameter& p = parameter();
  lib::Config& c = *config;
  view->x = c.center_x;
  view->y = c.center_y;
  dealer = std::make_unique<lib::Dealer>(c, *view);
  player = std::make_unique<lib::Player>(c, *view);
  auto background = gui::blackjack_background_image(c, 0, 0);
  view->insert(0, background);

  lib::ConsoleMain calls{
      [this] { deal(); },         [this] { hit(); },          [this] { stand(); },
      [this] { double_(); },      [this] { split(); },        [this] { insurance(); },
      [this] { bet_increase(); }, [this] { bet_decrease(); }, [this] { boost_button_press(); }};
  console =
      std::make_unique<lib::Console>(c, std::move(calls), c.console_position_x, p.game_b - 365);
  view->insert(console->view);

  // Entry is at the highest step. With five bet options and a modifier of 25, bet_index is 5 and
  // the stake 125; with no options there is still one step.
  bet_choices = std::max<std::int64_t>(1, static_cast<std::int64_t>(c.bet_options.size()));
  bet_index = bet_choices;
  bet_value = stake();
  console->bet_update(bet_value);
  // Needs the player built above, since the chips lie at its bet position.
  place_chips();

  const platform::Point at{c.player_position.x + 40, c.player_position.y - 55};
  split_sign = gui::count_holder_large(c, 4, at.x, at.y);
  split_sign->x_scale = split_sign->y_scale = 0.8f;
  // The sign and its text are made once and stay hidden; deal_complete() shows them while a reply
  // offers a split.
  split_sign->visible = false;
  view->insert(split_sign);
  split_sign_text = gui::general_text(c, text_entry("BLACKJACK_SPLIT"), at.x, at.y, 0, 0,
                                      platform::TextAlign::Center, 18);
  split_sign_text->visible = false;
  view->insert(split_sign_text);

  console->win_update(0);
  result = Result{};
  reset();
}

void MainObject::reset() {
  console->default_mode();
  dealer->reset();
  player->reset();
}

void MainObject::show() {
  play_sound(config->audio.win);
  play_sound(config->audio.chip_collect);
  Visit::show();
}

void MainObject::hide() {
  // Changing the number first turns every pending after() step into a no-op.
  ++hand_number;
  close();
}

void MainObject::after(double ms, std::function<void()> fn) {
  // The number is taken when the timer is set and compared when it fires. A step set in hand 7
  // does nothing once deal(), hide() or game_abort() has moved the number to 8.
  const int hand = hand_number;
  platform::timer::perform_with_delay(
      ms,
      [this, hand, fn = std::move(fn)](const platform::TimerEvent&) {
        if (hand == hand_number) fn();
      },
      1, &lifetime());
}

// [SECTION] stakes --------------------------------------------------------------------------

bool MainObject::short_of(std::int64_t credits) {
  // True means refused, with the player already told; callers must return before they debit or
  // send anything.
  if (data.player.credits >= credits) return false;
  game_core::refuse_credit(data, hud_view);
  return true;
}

void MainObject::place_chips() {
  // The old pile is taken off the display before its handle is replaced, or it would stay on the
  // table under the new one.
  if (chip_holder) chip_holder->remove_self();
  const platform::Point b = player->bet_position;
  chip_holder = gui::chip_view(*config, bet_value, b.x + 55, b.y + 38);
  view->insert(chip_holder);
}

void MainObject::bet_sound() {
  // Ten sounds, three rounds of them; none past the 30th step.
  if (bet_index < 1 || bet_index > 30) return;
  // Steps count from 1 and sounds from 0: step 1 plays sound 0, step 10 sound 9, and step 11
  // starts again at sound 0.
  play_sound(config->audio.bet[static_cast<std::size_t>((bet_index - 1) % 10)]);
}

void MainObject::bet_increase() {
  // Clamped at the top step; a press there leaves the stake alone but still plays its sound.
  bet_index = std::min(bet_index + 1, bet_choices);
  bet_sound();
  bet_value = stake();
  console->bet_update(bet_value);
  place_chips();
}

void MainObject::bet_decrease() {
  bet_index = std::max<std::int64_t>(bet_index - 1, 1);
  bet_sound();
  bet_value = stake();
  console->bet_update(bet_value);
  place_chips();
}

void MainObject::send(const std::string& action, std::int64_t index) {
  // The request carries the action and a step index, not credits. Both outcomes come back to this
  // object: a reply to game_result(), a network failure to game_abort().
  api().blackjack_play(
      parameter().device_id, game_id, action, index,
      [this](const Json& reply) { game_result(reply); },
      [this](const platform::http::NetworkEvent&) { game_abort(); });
}

void MainObject::deal() {
  play_sound(data.audio.button_press);
  if (short_of(stake())) return;
  // Bumped before the table is emptied, so that late steps of the previous hand cannot touch the
  // new cards.
  ++hand_number;
  dealer->reset();
  player->reset();
  dealer_count = 0;
  split_flag = hit_flag = double_flag = stand_flag = over_21_flag = dealer_flip = hilo_flag = false;
  console->loading_mode();
  // The HUD stays disabled for the whole hand; settle() or game_abort() enables it again.
  hud_view->setEnabled(false);
  // Taken afresh from the step, because double, split and insurance leave bet_value raised at the
  // end of a hand.
  bet_value = stake();
  ledger.take(bet_value);
  console->bet_update(bet_value);
  hud_view->update();
  place_chips();
  send("deal", bet_index);
}

void MainObject::hit() {
  hit_flag = true;
  play_sound(data.audio.button_press);
  console->loading_mode();
  send("hit", bet_index);
}

void MainObject::stand() {
  play_sound(data.audio.button_press);
  stand_flag = true;
  // After a split, standing passes the play to the second hand, so that one grows; otherwise the
  // player's side shrinks to leave the dealer the stage.
  if (split_flag)
    player->hand_2_scale_up();
  else
    player->both_hands_scale_down();
  console->loading_mode();
  send("stand", bet_index);
}

void MainObject::double_() {
  play_sound(data.audio.button_press);
  bet_amount = 2 * bet_value;
  // Checked before the console goes into loading mode, so a refusal leaves the buttons as they
  // were.
  if (short_of(bet_amount)) return;
  console->loading_mode();
  // Only the extra stake is debited, as the first was taken by deal(). This must precede the
  // change of bet_value: at 100 it takes another 100, and then bet_value becomes 200.
  ledger.take(bet_value);
  hud_view->update();
  console->bet_update(bet_amount);
  bet_value = bet_amount;
  place_chips();
  double_flag = true;
  // The index is doubled for the request while bet_index itself keeps the chosen step for the next
  // hand.
  send("bet_double", 2 * bet_index);
}

void MainObject::split() {
  play_sound(data.audio.button_press);
  bet_amount = 2 * bet_value;
  if (short_of(bet_amount)) return;
  console->loading_mode();
  // The first hand's value and badge go now, before the request; the cards are parted only when
  // the reply arrives, in game_result().
  player->clear_results_1();
  player->hand_1_scale_up();
  place_chips();
  ledger.take(bet_value);
  hud_view->update();
  console->bet_update(bet_amount);
  bet_value = bet_amount;
  split_flag = true;
  send("bet_split", 2 * bet_index);
}

void MainObject::insurance() {
  play_sound(data.audio.button_press);
  bet_amount = one_and_a_half_up(bet_value);
  if (short_of(bet_amount)) return;
  console->loading_mode();
  // The debit is half the stake and must come before bet_value is raised to one and a half times.
  // From 50 it takes 25 and shows 75.
  ledger.take(half_up(bet_value));
  hud_view->update();
  console->bet_update(bet_amount);
  bet_value = bet_amount;
  place_chips();
  insurance_flag = true;
  send("bet_insurance", bet_index);
}

void MainObject::boost_button_press() {
  play_sound(data.audio.button_press);
  view::dialog::boost(data, hud_view);
}

// [SECTION] replies -------------------------------------------------------------------------

void MainObject::game_result(const Json& reply) {
  std::string why;
  // The current hand count tells the reader whether a card may name the second hand.
  auto read = read_result(jsn::field(reply, "blackjack_result"), player->hand_count() > 1, &why);
  if (!read) {
    spdlog::warn("blackjack: the reply is unusable ({})", why);
    game_abort();
    return;
  }
  result = std::move(*read);
  // Settled before any card is dealt: from here on the debits of a finished hand are final, even
  // if the visit ends during the animation.
  if (result.complete) ledger.settle();
  award_process();
  view::boost::updated(reply, gp::boost_gem_dialog);

  // The reply played out.
  if (result.complete) {
    play_sound(config->audio.card_flip);
    dealer->flip();
    // Set before deal_card() starts, which reads it to decide whether the dealer's cards take the
    // stage.
    dealer_flip = true;
    if (!is_blackjack(result.first())) after(800, [this] { dealer->card_scale_up(); });
    if (is_blackjack(result.dealer_hand) && is_blackjack(result.first()))
      after(1800, [this] { dealer->flip(); });
  }
  // Must come before the cards are dealt: a card for the second hand would find no hand and be
  // dropped.
  if (result.action == "split") player->split();
  deal_list.assign(result.card_list.begin(), result.card_list.end());
  deal_card();
}

void MainObject::award_process() {
  game_core::push_awards(result.awards, [this] {
    bet_index += 1;
    bet_value = stake();
    console->bet_update(bet_value);
    place_chips();
  });
  // A winning blackjack queues two entries, and hilo_flag makes settle() hold the console back
  // longer, 2200 ms instead of 1200.
  if (is_blackjack(result.first()) && result.win > 0) {
    gp::push(Json{{"type", "bigwin"}, {"bigwin_win", result.whole_win()}});
    gp::push(Json{{"type", "hilo"}, {"win", result.whole_win()}});
    hilo_flag = true;
  }
}

void MainObject::game_abort() {
  // Shared by failed requests and unusable replies. The new number stops pending steps, and the
  // refund precedes the HUD update so that the HUD shows the returned credits. Cards on the table
  // stay until the next deal().
  ++hand_number;
  hud_view->setEnabled(true);
  console->default_mode();
  ledger.refund();
  hud_view->update();
}

// [SECTION] sequence ------------------------------------------------------------------------

void MainObject::deal_card() {
  // Deals one card per call. Each card gets `next` as its completion, which calls back here when
  // the card has landed, so a list of two cards makes three calls, the last of them finding the
  // list empty.
  if (deal_list.empty()) {
    deal_complete();
    return;
  }
  const lib::CardRecord card = deal_list.front();
  deal_list.pop_front();
  const int hand = hand_number;
  // Guarded twice: by the lifetime against the end of the visit, and by the hand number against a
  // hand that was abandoned while the card was in flight.
  auto next = lifetime().guard([this, hand] {
    if (hand == hand_number) deal_card();
  });
  const bool dealer_view = dealer_flip && !is_blackjack(result.first());
  if (card.owner == lib::Owner::Dealer) {
    dealer_count += 1;
    // dealer_count runs over the whole hand, not one reply. If the first deal brought two dealer
    // cards, the first one after a stand is the third and waits 700 ms, leaving time for the
    // turned card to be seen.
    const bool third = dealer_count == 3;
    if (third)
      after(700, [this, card, next] { dealer->deal(card, next); });
    else
      dealer->deal(card, next);
    if (dealer_view) {
      if (double_flag)
        after(200, [this] { player->both_hands_scale_down(); });
      else
        player->both_hands_scale_down();
      // Growing at 600 ms puts the dealer's cards at full size before the third card sets off at
      // 700 ms.
      if (third)
        after(600, [this] {
          dealer->card_scale_up();
          play_sound(config->audio.card_deal);
        });
      else
        dealer->card_scale_up();
    }
    if (!third) play_sound(config->audio.card_deal);
    return;
  }
  player->deal(card, next);
  if (chip_holder) chip_holder->to_front();
  // The result already holds the values after the whole reply, so this can be set while its cards
  // are still being dealt.
  if (at_least_21(result.first())) over_21_flag = true;
  if (split_flag) {
    // In a split, stand_flag tells which hand is in play: clear for the first, set for the second.
    if (!stand_flag) {
      player->hand_1_scale_up();
    } else {
      player->hand_2_scale_up();
      if (at_least_21(result.second())) player->clear_results_2();
    }
  } else if ((at_least_21(result.first()) && !is_blackjack(result.first())) || double_flag) {
    player->clear_results_1();
    player->hand_1_scale_up();
  }
  play_sound(config->audio.card_deal);
}

void MainObject::deal_complete() {
  if (dealer->card_count() > 2) dealer->center();
  if (!dealer_flip) {
    if (split_flag) {
      // A first split hand at 21 or more is finished without a stand, so the flag is set here to
      // pass the play on. hit_flag is used up so that the second hand is enlarged once for it.
      if (at_least_21(result.first())) {
        stand_flag = true;
        if (hit_flag) {
          player->hand_2_scale_up();
          hit_flag = false;
        }
      }
    } else {
      player->hand_1_scale_up();
    }
  }
  if (result.complete) {
    settle();
  } else {
    console->game_mode({result.option_double, result.option_split, result.option_insurance});
    player_update();
  }
  split_sign->visible = result.option_split;
  split_sign_text->visible = result.option_split;
  if (result.option_split) {
    split_sign->to_front();
    split_sign_text->to_front();
  }
  hud_view->update();
  console->win_update(result.whole_win());
}

void MainObject::settle() {
  const bool bj = is_blackjack(result.first());
  const std::size_t dealer_cards = dealer->card_count();
  // Comparing an absent value with 21 gives false, so a missing hand value does not enlarge the
  // dealer's cards.
  if ((double_flag && dealer_cards != 2) || (!split_flag && result.first() == 21) ||
      (split_flag && result.second() == 21))
    dealer->card_scale_up();
  // The dealer shrinks back after a win; after a loss its cards stay large.
  if (result.win > 0) after(1500, [this] { dealer->card_scale_down(); });

  // When the values appear depends on how the hand ended: 1100 ms after a double or a plain 21 and
  // over, 1350 ms when the dealer holds two cards or the player has blackjack, and 850 ms
  // otherwise.
  double results_ms = 850;
  if ((over_21_flag && !bj) || double_flag) {
    results_ms = 1100;
    if (!split_flag) player->center();
  } else if (dealer_cards == 2 || bj) {
    results_ms = 1350;
  }
  after(results_ms, [this] {
    dealer->hand_update(result.dealer_hand, split_flag ? lib::Split::Yes : lib::Split::No, result);
    player_update();
  });

  if (result.win > 0) {
    // The stake's chips are swapped for a pile worth the whole win, together with the sounds and
    // the final hand sizes.
    after(bj ? 1000 : 1500, [this] {
      play_sound(config->audio.win);
      play_sound(config->audio.chip_collect);
      win_sizes();
      if (chip_holder) chip_holder->remove_self();
      const platform::Point b = player->bet_position;
      chip_holder = gui::chip_view(*config, result.whole_win(), b.x + 55, b.y + 38);
      view->insert(chip_holder);
    });
    if (bj) dealer->flip();
  } else {
    after(400, [this] { player->both_hands_scale_down(); });
    after(1200, [this] {
      play_sound(config->audio.lose);
      if (chip_holder) chip_holder->remove_self();
      chip_holder.reset();
    });
  }

  if (data.event_process) data.event_process->play_update(data);
  // The queue filled in award_process() moves on only now, after the last card has landed.
  gp::next();
  // Some steps above are set for 1350 or 1500 ms, later than the usual 1200 here. A deal pressed
  // in between changes the hand number, and those steps are dropped.
  after(hilo_flag ? 2200 : 1200, [this] {
    hud_view->setEnabled(true);
    console->default_mode();
  });
}

void MainObject::win_sizes() {
  const bool p1 = result.push(0), p2 = result.push(1);
  const bool w1 = result.won(0), w2 = result.won(1);
  if (player->hand_count() < 2) {
    if (p1)
      player->both_hands_scale_down();
    else if (w1)
      player->hand_1_scale_up();
    return;
  }
  // The order of the cases matters: the mixed ones come first, so the later tests need not rule
  // out pushes. A win beside a push enlarges the winner, a push beside a loss shrinks both, and
  // two losses change nothing.
  if (p1 && p2)
    player->both_hands_scale_down();
  else if (w1 && p2)
    player->hand_1_scale_up();
  else if (p1 && w2)
    player->hand_2_scale_up();
  else if (p1 || p2)
    player->both_hands_scale_down();
  else if (w1 && w2)
    player->both_hands_scale_up();
  else if (w1)
    player->hand_1_scale_up();
  else if (w2)
    player->hand_2_scale_up();
}

void MainObject::player_update() {
  if (split_flag) {
    player->hand_update(result.player_hand_list, lib::Split::Yes, result);
    return;
  }
  player->hand_update(result.player_hand_list, lib::Split::No, result);
  if (result.action == "deal" || result.action == "stand") return;
  // After a double or a value of 21 and over, settle() does the centring itself, and a second one
  // would shift the cards again. Insurance adds no card to the hand, so its flag is used up here
  // to skip one centring.
  if (over_21_flag || double_flag || insurance_flag) {
    insurance_flag = false;
    return;
  }
  player->center();
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

const twentyonestandard::TablePack* pack_of(std::string_view index) {
  return game_core::packs::find<twentyonestandard::TablePack>(index);
}

std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  const auto* pack = pack_of(index);
  if (!pack || !pack->config) return nullptr;
  auto config = pack->config();
  game_core::bind_config(*config, data);
  // Filled in before the table is made, because build() counts these options to find the highest
  // step.
  config->bet_options = data.player.getLineBetChoices();
  return std::make_unique<MainObject>(data, config, jsn::get_int(game, "id", 0), view);
}

}  // namespace

bool accepts(std::string_view index, const Json&) {
  const auto* pack = pack_of(index);
  return pack && pack->config;
}

MainObject* running() {
  return game_core::running<MainObject>();
}

void register_scene() {
  twentyonestandard::register_packs();
  game_core::register_scene_host<MainObject>(kSceneName, "blackjack", &make_main, accepts);
}

}  // namespace app::engine::nuv_blackjack::main
