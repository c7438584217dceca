// The keno scene.
//
// Index
//   [SECTION] checks        the game record and the reply
//   [SECTION] creation      the board, the opening quick pick
//   [SECTION] controls      bets, picks, clear, quick pick, boost
//   [SECTION] play          the play, the reply, the abort, the draw's end, automatic play
//   [SECTION] scene         the scene and its registration

#include "engine/korvane-keno/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <random>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/korvane-keno/flintkeno/config.hpp"
#include "engine/korvane-keno/lib/skin.hpp"
#include "engine/korvane-keno/orbitkeno/config.hpp"
#include "engine/korvane-keno/tesskeno/config.hpp"
#include "globals.hpp"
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

namespace app::engine::korvane_keno {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace gp = util::game_process;
using lib::PlayMode;

// A reply with a larger win, bet, match count or multiplier is refused as a whole.
constexpr std::int64_t kMostCredits = 1'000'000'000'000;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<KenoMain>;

// Called while the base class is being initialised, so it may read the config but no member of the
// main object.
game_core::VisitShape visit_shape(const Config& c) {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeKeno;
  shape.hud_title = c.title;
  shape.auto_delay_ms = 1500;
  shape.boost_on_hide = game_core::BoostOnHide::Send;
  shape.competition = game_core::CompetitionLayout::BothWays;
  return shape;
}

// The quick pick's generator, seeded from the clock once for the run.
struct Shuffle {
  std::mt19937 random{static_cast<std::mt19937::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count())};
};

// The generator sits in the application's state and not in the visit, so a reopened title carries
// on with the sequence. It chooses only the quick pick's numbers; the balls come from the reply.
std::mt19937& shuffle_random() {
  return App::current().state<Shuffle>().random;
}

}  // namespace

// [SECTION] checks ----------------------------------------------------------------------------

std::optional<KenoResult> read_result(const Json& reply, const GameRecord& game) {
  // All or nothing: a missing object, a wrong type or a number out of range gives no result, and
  // game_result then takes the abort path with its refund.
  const Json& k = jsn::field(reply, "keno_result");
  if (!k.is_object()) return std::nullopt;
  const Json& balls = jsn::field(k, "ball_list");
  // The count must be exact because ball_complete ends the play at the ball whose index equals
  // `ball_count`; a shorter list might not get there and the play would stay open.
  if (!balls.is_array() || balls.size() != static_cast<std::size_t>(game.ball_count))
    return std::nullopt;
  KenoResult r;
  for (const Json& ball : balls) {
    const auto index = jsn::get_whole(ball, "index", 1, game.spot_count);
    const Json& matched = jsn::field(ball, "matched");
    if (!index || !matched.is_boolean()) return std::nullopt;
    r.ball_list.emplace_back(static_cast<int>(*index), matched.get<bool>());
  }
  const auto win = jsn::get_whole(k, "win", 0, kMostCredits);
  const auto bet = jsn::get_whole(k, "bet", 0, kMostCredits);
  const auto matches = jsn::get_whole(k, "match_count", 0, kMostCredits);
  if (!win || !bet || !matches) return std::nullopt;
  r.win = *win;
  r.bet = *bet;
  r.match_count = *matches;
  const Json& multiplier = jsn::field(k, "special_multiplier");
  // A null multiplier is accepted and leaves the result's own default. One that is present must be
  // a whole number from 1 up, or the reply is refused.
  if (!multiplier.is_null()) {
    const auto m = jsn::as_whole(multiplier, 1, kMostCredits);
    if (!m) return std::nullopt;
    r.special_multiplier = *m;
  }
  r.special_win = jsn::get_bool(k, "special_win", false);
  r.awards = jsn::field(k, "awards");
  return r;
}

// The name is checked before it is used for the lookup, and the title must be registered. The
// record must also carry the same index, so one title cannot be opened with the record of another.
bool accepts(std::string_view index, const Json& game) {
  if (!platform::files::valid_name(index)) return false;
  if (!game_core::packs::find<Title>(index)) return false;
  const auto record = read_game(game);
  return record && record->index == index;
}

// [SECTION] creation --------------------------------------------------------------------------

KenoMain::KenoMain(Data& d, std::shared_ptr<Config> c, GameRecord g, platform::Group& scene_view)
    : Visit(d, visit_shape(*c), g.id, c, scene_view),
      config(std::move(c)),
      ledger(d.player),
      scene_view_(scene_view) {
  Config& cfg = *config;
  cfg.nuv = &parameter();
  cfg.data = &data;
  // Both pay tables are copied out before the record is moved into the config two lines below;
  // after the move they could be empty.
  cfg.paytable = g.paytable;
  cfg.paytable_split = g.paytable_split;
  cfg.game = std::move(g);
  cfg.options = data.player.getLineBetChoices();
  // At least one choice must exist: option() clamps to the range 1 to the list's size and reads an
  // entry, and neither works on an empty list.
  if (cfg.options.empty()) cfg.options = {1};
  // The bet index counts from 1, so the size of the list is the highest bet, where each visit
  // starts.
  bet_index = static_cast<int>(cfg.options.size());
  game_core::QueueHooks hooks;
  hooks.play_auto = [this] { play_auto(); };
  open(std::move(hooks), [this] { build_board(scene_view_); });
  running_main() = this;
}

KenoMain::~KenoMain() {
  // The slot is emptied only if it still points here; a newer visit may have taken it already.
  if (running_main() == this) running_main() = nullptr;
  // The lifetime ends before the parts are released, since timers started with it capture this
  // object or its parts' sounds.
  lifetime().end();
  launcher.reset();
  ticket.reset();
  card.reset();
  console.reset();
}

// Builds the parts from back to front. The order also matters for the calls: the launcher takes
// the special sprite, and the quick pick at the end needs card, ticket, launcher and console,
// because a pick reported by the card arrives in spot_add.
void KenoMain::build_board(platform::Group& scene_view) {
  Config& c = *config;
  const Title& t = *c.t;
  const Parameter& p = parameter();
  // The view's origin is the screen's centre, so the title's positions are measured from there.
  view->x = p.screen_width / 2;
  view->y = p.screen_height / 2;

  background_image = skin::keno_background_image(c, 0, 0);
  view->insert(background_image);
  c.keno_background_image = background_image;
  special_sprite = skin::keno_special_sprite(c, t.special_sprite.x, t.special_sprite.y);
  special_sprite->x_scale = t.sprite_xScale;
  view->insert(special_sprite);

  lib::CardMain card_main{[this](int n) { spot_add(n); }, [this](int n) { spot_remove(n); }};
  card = std::make_unique<lib::Card>(c, std::move(card_main), lifetime(), t.card.position.x,
                                     t.card.position.y);
  view->insert(card->view);
  if (t.skin.pan) {
    pan_bottom = skin::pan_bottom(c, t.special_sprite.x - 26, t.special_sprite.y - 7);
    pan_bottom->x_scale = pan_bottom->y_scale = 0.8f;
    view->insert(pan_bottom);
    pan_top = skin::pan_top(c, t.special_sprite.x - 26, t.special_sprite.y - 6);
    pan_top->x_scale = pan_top->y_scale = 0.8f;
    view->insert(pan_top);
    special_sprite->set_sequence("once");
    special_sprite->play();
  }
  logo_image = skin::keno_logo_image(c, t.logo.x, t.logo.y);
  view->insert(logo_image);
  win_alert_sprite = skin::keno_win_alert_sprite(c, t.logo.x, t.logo.y);
  win_alert_sprite->visible = false;
  view->insert(win_alert_sprite);

  ticket = std::make_unique<lib::Ticket>(c, lifetime(), t.ticket.position.x, t.ticket.position.y);
  view->insert(ticket->view);
  ticket->pick_update(option());

  launcher = std::make_unique<lib::Launcher>(
      c, [this](lib::Ball& ball) { ball_complete(ball); }, lifetime(), scene_view, *view,
      t.launcher.position.x, t.launcher.position.y, special_sprite);
  view->insert(launcher->view);
  // The launcher's view was inserted after the pan and the sprite, so these two are brought
  // forward again to cover it.
  if (t.skin.pan) {
    pan_top->to_front();
    special_sprite->to_front();
  }

  lib::ConsoleMain console_main{[this] { bet_decrease(); },      [this] { bet_increase(); },
                                [this] { bet_max(); },           [this] { play(); },
                                [this] { card_clear(); },        [this] { card_shuffle(); },
                                [this] { boost_button_press(); }};
  console = std::make_unique<lib::Console>(c, std::move(console_main), lifetime(), t.console_x,
                                           p.game_b - 405);
  view->insert(console->view);
  console->reset();
  console->disable();
  console->bet_update(option());

  // The opening quick pick: silent, 8 draws 100 ms apart, the console usable after the last.
  shuffle_index = 0;
  card_shuffle_action(false);
  shuffle_step();
}

// [SECTION] controls --------------------------------------------------------------------------

std::int64_t KenoMain::option() const {
  // An index outside the list is pulled to its nearest end, which matters when the choices change.
  // With choices 1, 5 and 10, index 2 gives 5, while 0 gives 1 and 7 gives 10.
  const auto& options = config->options;
  const auto i =
      static_cast<std::size_t>(std::clamp<int>(bet_index, 1, static_cast<int>(options.size())));
  return options[i - 1];
}

// The credits one play costs: option 5 with modifier 4 is 20. play checks and takes this same
// amount.
std::int64_t KenoMain::stake() const {
  return option() * config->t->modifier;
}

// Console and ticket must show the same option, so each change of `bet_index` ends here.
void KenoMain::refresh_bet() {
  console->bet_update(option());
  ticket->pick_update(option());
}

void KenoMain::bet_sound(int index) {
  // The ten sounds repeat for higher bets: index 15 becomes 5 and plays entry 4, index 23 becomes
  // 3 and plays entry 2. From 31 on the result exceeds 10 and nothing plays.
  const int n = index > 20 ? index - 20 : index > 10 ? index - 10 : index;
  if (n >= 1 && n <= 10) play_sound(config->audio.bet[static_cast<std::size_t>(n - 1)]);
}

void KenoMain::bet_increase() {
  bet_index = std::min<int>(bet_index + 1, static_cast<int>(config->options.size()));
  bet_sound(bet_index);
  refresh_bet();
}

void KenoMain::bet_decrease() {
  bet_index = std::max(bet_index - 1, 1);
  bet_sound(bet_index);
  refresh_bet();
}

void KenoMain::bet_max() {
  bet_index = static_cast<int>(config->options.size());
  play_sound(config->audio.bet_max);
  refresh_bet();
}

void KenoMain::spot_add(int number) {
  launcher->reset();
  ticket->pick_add(number, option());
  card->reset();
}

// The number is not needed, as the ticket drops its last row whichever spot was released.
void KenoMain::spot_remove(int) {
  launcher->reset();
  ticket->pick_remove(option());
  card->reset();
}

// Undoes the special-win look of play_complete, which hides the logo and shows the alert in its
// place. The sequence is set here so that the next win only has to start it.
void KenoMain::reset_win_alert() {
  logo_image->visible = true;
  win_alert_sprite->visible = false;
  win_alert_sprite->set_sequence("loop");
}

void KenoMain::card_clear() {
  play_sound(config->audio.card_clear);
  console->reset();
  launcher->reset();
  card->clear();
  ticket->clear();
  card->message_set(text_entry("EMPTY_TEXT"));
  reset_win_alert();
}

void KenoMain::card_shuffle() {
  card_clear();
  shuffle_index = 0;
  play_sound(config->audio.card_new);
  console->disable();
  card->disable();
  card_shuffle_action(false);
  shuffle_step();
}

void KenoMain::card_shuffle_action(bool with_sounds) {
  // The ticket's count is read before the card is cleared. Five picks give five new ones; none or
  // one gives 10, or 8 where the title allows at most 8.
  const int count =
      std::min(ticket->pick_count >= 2 ? ticket->pick_count : 10, config->game.pick_max);
  card->clear();
  // Each pick is drawn among the numbers still free, so every draw ends with `count` picks.
  std::vector<int> free;
  for (int n = 1; n <= config->game.spot_count; ++n) free.push_back(n);
  auto& random = shuffle_random();
  for (int i = 0; i < count && !free.empty(); ++i) {
    // The distribution includes both bounds, hence size - 1. The loop's test for an empty list
    // keeps that from wrapping round at zero.
    const auto at = std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random);
    const int number = free[at];
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
    card->spot_add(number, with_sounds);
  }
}

void KenoMain::shuffle_step() {
  // The caller makes the first draw itself; this adds `shuffle_count` more. With a count of 3
  // there are three delayed redraws, and the call right after the third unlocks console and card.
  if (shuffle_index >= config->t->card.shuffle_count) {
    console->enable();
    card->enable();
    return;
  }
  shuffle_index += 1;
  platform::timer::perform_with_delay(
      config->t->card.shuffle_delay,
      [this](const platform::TimerEvent&) {
        card_shuffle_action(false);
        shuffle_step();
      },
      1, &lifetime());
}

void KenoMain::boost_button_press() {
  if (data.audio.button_press) play_sound(data.audio.button_press);
  view::dialog::boost(data, hud_view);
}

// [SECTION] play ------------------------------------------------------------------------------

void KenoMain::play() {
  // A press during the pause before an automatic play is ignored. The pause's own callback clears
  // the flag before it calls here.
  if (auto_delay) return;
  // Nothing has been taken yet, so refusing only ends automatic play and unlocks the controls,
  // which stay locked between automatic plays.
  if (data.player.credits < stake()) {
    console->play_mode(PlayMode::Normal);
    game_core::refuse_credit(data, hud_view);
    playing = false;
    hud_view->setEnabled(true);
    card->enable();
    console->enable();
    return;
  }
  // The card's own count decides, both limits included. This comes before the stake is taken and
  // before any request goes out.
  if (card->spot_count < config->game.pick_min || card->spot_count > config->game.pick_max) {
    console->play_mode(PlayMode::Normal);
    play_sound(config->audio.spot_disabled);
    card->message_set(text_entry("KENO_GUIDE"));
    playing = false;
    return;
  }
  session_play_count += 1;
  playing = true;
  match_count = 0;
  card->message_set(text_entry("EMPTY_TEXT"));
  reset_win_alert();
  hud_view->setEnabled(false);
  // Marks, marker and launcher of the last draw are reset before the request, so the reply's balls
  // start on a clean board. The ticket places its marker from the picks, which are locked a few
  // lines below.
  card->reset();
  ticket->reset();
  launcher->reset();
  console->reset();
  card->disable();
  console->disable();
  play_sound(config->audio.play);
  launcher->device.default_->visible = true;
  launcher->device.default_->set_sequence("loop");
  launcher->device.default_->play();
  launcher->device.special->visible = false;

  // The stake leaves the ledger before the request; afterwards either game_result settles it or
  // game_abort refunds it.
  ledger.take(stake());
  hud_view->update();
  api().keno_play(
      parameter().device_id, game_id, bet_index, card->pick_process(),
      [this](const Json& reply) { game_result(reply); },
      [this](const platform::http::NetworkEvent&) { game_abort(); });
}

void KenoMain::game_result(const Json& reply) {
  auto r = read_result(reply, config->game);
  if (!r) {
    spdlog::warn("keno: a play reply that does not fit the game is refused");
    game_abort();
    return;
  }
  // Settled only once the reply has passed every check, since a refused reply goes to game_abort
  // and must still find a stake to refund.
  ledger.settle();
  // Stored before the launch, because play_complete reads it when the last ball is done.
  result = std::move(*r);
  competition_play(session_play_count);
  view::boost::updated(reply, gp::boost_gem_dialog);
  launcher->launch(card->spot_process(result->ball_list));
}

// Reached from a network failure and from a refused reply alike. It unlocks what play locked and
// gives the stake back.
void KenoMain::game_abort() {
  playing = false;
  launcher->device.default_->set_sequence("loop");
  card->enable();
  console->enable();
  hud_view->setEnabled(true);
  ledger.refund();
}

void KenoMain::ball_complete(lib::Ball& ball) {
  if (ball.spot->matched) {
    // Raised before the ticket is told, so the first hit passes 1 and gets the first hit sound.
    // This count follows the balls as they land; the sounds of the win use the reply's own count.
    match_count += 1;
    ticket->pick_matched(ball.type, match_count);
  } else {
    play_sound(config->audio.ball_miss);
  }
  card->ball_update(*ball.spot);
  if (ball.index == config->game.ball_count) play_complete();
}

void KenoMain::play_complete() {
  const Title& t = *config->t;
  // Needs the result that game_result stored; there is no test for an empty one here.
  const KenoResult& r = *result;
  if (r.win > 0) {
    console->win_update(r.win);
    const auto& win = config->audio.win;
    // Up to 5 matches play the first win sound, 6 and 7 the second, 8 to 10 the third, and more
    // than 10 none.
    if (r.match_count <= 5)
      play_sound(win[0]);
    else if (r.match_count <= 7)
      play_sound(win[1]);
    else if (r.match_count <= 10)
      play_sound(win[2]);
    std::string special;
    if (t.special_text == SpecialText::SpecialWin && r.special_win) {
      logo_image->visible = false;
      win_alert_sprite->x = logo_image->x;
      win_alert_sprite->y = logo_image->y;
      win_alert_sprite->visible = true;
      win_alert_sprite->play();
      special = text_entry("KENO_ORBIT").text;
    } else if (t.special_text == SpecialText::Multiplier && r.special_multiplier > 1) {
      special = text_entry(r.special_multiplier == 2   ? "KENO_PRIZE1"
                           : r.special_multiplier == 3 ? "KENO_PRIZE3"
                                                       : "KENO_PRIZE6")
                    .text;
    }
    // The special text is joined to the winner text without a space between them, so any gap has
    // to come from the texts themselves.
    card->message_set({text_entry("KENO_CATCH").text + " " + std::to_string(match_count) + " " +
                           special + text_entry("KENO_WINNER").text,
                       1, 1});
  }
  // During automatic play the controls stay locked, and the next play or its refusal takes over
  // from there.
  if (!console->play_auto) {
    hud_view->setEnabled(true);
    card->enable();
    console->enable();
  }
  // Cleared before the queue moves on at the end, because play_auto declines while a play is
  // marked as running.
  playing = false;
  hud_view->update();
  if (data.event_process) data.event_process->play_update(data);
  // Awards are queued ahead of the big win. The callback reads the bet choices again, since an
  // award may have changed them, and selects the highest, with the same fallback to a single
  // choice of 1 as at the start.
  game_core::push_awards(r.awards, [this] {
    config->options = data.player.getLineBetChoices();
    if (config->options.empty()) config->options = {1};
    bet_index = static_cast<int>(config->options.size());
    refresh_bet();
  });
  game_core::push_big_win(r.win, r.bet, parameter().bigwin_value, game_core::HiLoOffer::Offered);
  gp::next();
}

void KenoMain::play_auto() {
  // Starts nothing while a play runs, a pause is pending or the queue still holds entries. The
  // console is tested first because the hook is set up before the board is built.
  if (!console || !console->play_auto || playing || auto_delay || gp::queue_size() != 0) return;
  playing = true;
  auto_delay = true;
  schedule_auto([this] {
    // The flag must drop before play is called, or play would return at its first line and leave
    // `playing` set.
    auto_delay = false;
    play();
  });
}

// [SECTION] show and hide ----------------------------------------------------------------------

void KenoMain::show() {
  session_play_count = 0;
  play_sound(config->audio.win[2]);
  Visit::show();
}

// Each part is tested because hiding may come before the board exists.
void KenoMain::hide() {
  close();
  if (card) card->destroy();
  if (ticket) ticket->destroy();
  if (launcher) launcher->complete();
}

// [SECTION] scene -----------------------------------------------------------------------------

namespace {

std::unique_ptr<KenoMain> make_main(Data& data, const Json& game, const std::string& index,
                                    platform::Group& view) {
  // The record is checked inside accepts and then read again here for a copy that can be moved
  // into the visit. An unknown title or a bad record gives a null pointer and no visit.
  const Title* title = accepts(index, game) ? game_core::packs::find<Title>(index) : nullptr;
  auto record = title ? read_game(game) : std::nullopt;
  if (!record) return nullptr;
  return std::make_unique<KenoMain>(data, config_for(*title), std::move(*record), view);
}

}  // namespace

KenoMain* running() {
  return game_core::running<KenoMain>();
}

void register_scene() {
  for (Title t : {flintkeno::pack(), tesskeno::pack(), orbitkeno::pack()}) {
    // The key is copied first, since moving the title in the same call could leave its name empty.
    // The titles have to be registered for accepts to find them.
    const std::string key = t.title;
    game_core::packs::add(key, std::move(t));
  }
  game_core::register_scene_host<KenoMain>(kSceneName, "keno", &make_main, accepts);
}

}  // namespace app::engine::korvane_keno
