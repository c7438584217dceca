/*
 * Runs a bingo visit, from the opening request through each paid play to the hand-over to the
 * post-play queue. The opening reply fills `result_` and lets the board be built. After that
 * `play` takes the stake and sends a request, `play_reply` stores the result and starts the
 * launcher, and `play_complete` shows wins and either ends the game or offers an extra ball. The
 * parts read `result_` through the host interface, so it has to be replaced before they are told
 * to act. `playing` and `auto_delay` keep automatic games from overlapping.
 */
#include "engine/pimsel-bingo/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <any>
#include <string>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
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

namespace app::engine::pimsel_bingo::main {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace gp = util::game_process;
namespace audio = platform::audio;
using lib::Mode;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

game_core::VisitShape visit_shape() {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeGame;
  // The constructor thus shows just the backgrounds; the board waits for `opening_reply`, as its
  // parts read the game record and the result.
  shape.board = game_core::BoardBuilt::OnOpeningReply;
  shape.auto_delay_ms = 1000;
  shape.boost_on_hide = game_core::BoostOnHide::Send;
  return shape;
}

void go_through_transition(Data& data, const char* scene) {
  data.scene = SceneRef(scene);
  // The scene gets a pointer to the data, not a copy, so the data must outlive the transition.
  platform::scenes().goto_scene("scene.transition",
                                {platform::SceneEffect::Fade, 200, std::any(&data)});
}

}  // namespace

// [SECTION] entry ----------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<partyhall::Config> c, GameRecord g,
                       platform::Group& scene_view)
    : Visit(d, visit_shape(), g.id, c, scene_view),
      ledger(d.player),
      config_(std::move(c)),
      game_(std::move(g)) {
  // The config object is shared between visits, so the pointers of an earlier visit are
  // overwritten here.
  config_->nuv = &parameter();
  config_->data = &data;
  running_main() = this;
  // The view's origin moves to the middle of the screen, and the parts are placed relative to it.
  view->x = config_->center_x;
  view->y = config_->center_y;
  read_options();
  background_image = partyhall::gui::bingo_background_image(*config_, "game", 0, 0);
  view->insert(background_image);
  background_loading_image = partyhall::gui::bingo_background_image(*config_, "loading", 0, 0);
  view->insert(background_loading_image);

  game_core::QueueHooks hooks;
  hooks.play_auto = [this] { play_auto(); };
  open(std::move(hooks), [this] { build_board(); });

  api().bingo_latin_play(
      parameter().device_id, game_id, "game", bet_index, 0,
      [this](const Json& reply) { opening_reply(reply); },
      [this](const platform::http::NetworkEvent&) { opening_failed(); });
}

MainObject::~MainObject() {
  // Cleared just when it still points here, so a later visit that has already taken the slot keeps
  // it.
  if (running_main() == this) running_main() = nullptr;
  // Runs before the members are destroyed, while the parts that the timers call still exist.
  lifetime().end();
}

void MainObject::read_options() {
  auto& options = config_->bet.options;
  options = data.player.getLineBetChoices();
  // One choice of 1 stands in for an empty list, which keeps the clamp in `option` valid, as its
  // upper bound must not fall below 1.
  if (options.empty()) options = {1};
  // The bet starts at the last choice, and goes back there whenever the options are read again.
  bet_index = static_cast<int>(options.size());
}

std::int64_t MainObject::option() const {
  const auto& options = config_->bet.options;
  const auto i =
      static_cast<std::size_t>(std::clamp<int>(bet_index, 1, static_cast<int>(options.size())));
  // `bet_index` counts from 1: with choices 1, 5, 10 an index of 3 gives 10.
  return options[i - 1];
}

void MainObject::opening_reply(const Json& reply) {
  auto r = read_result(jsn::field(reply, "bingo_result"), game_, ReplyKind::Opening, nullptr);
  if (!r) {
    spdlog::warn("bingo: the opening reply is not usable");
    opening_failed();
    return;
  }
  result_ = std::move(*r);
  win = 0;
  if (background_loading_image) background_loading_image->remove_self();
  background_loading_image.reset();
  // The qualified name reaches the base class; a plain `build_board` would call this class's own
  // and pass the visit by.
  Visit::build_board();
}

void MainObject::opening_failed() {
  go_through_transition(data, "scene.profile");
}

void MainObject::build_board() {
  const partyhall::Config& c = *config_;
  // Groups inserted later are drawn over earlier ones, so the order of these calls is the
  // stacking: cards, patterns, draw, console, message.
  view->insert(card.init(0, 0));
  view->insert(pattern.init(0, 0));
  view->insert(launcher.init(0, 0));
  launcher.intro_init();
  view->insert(console.init(c.console.position.x, c.console.position.y));
  console.reset();
  console.bet_update(option());
  message = std::make_unique<lib::Message>(c, *view, lifetime(), c.message.position.x,
                                           c.message.position.y);
  message->set({text_entry("BINGOLATIN_INTRODUCTION_1"), text_entry("BINGOLATIN_INTRODUCTION_2")});
  // The header bar was built with the visit; it stays above the board.
  if (hud_view) hud_view->to_front();
}

// [SECTION] bets -----------------------------------------------------------------------------

void MainObject::bet_sound(int index) {
  const auto& sounds = config_->audio.bet;
  // There are ten sounds, so an index of 12 plays the tenth.
  audio::play(sounds[static_cast<std::size_t>(std::clamp(index, 1, 10) - 1)]);
}

void MainObject::bet_increase() {
  const int last = static_cast<int>(config_->bet.options.size());
  if (bet_index >= last) {
    bet_sound(10);
    return;
  }
  bet_index += 1;
  bet_sound(bet_index);
  console.bet_update(option());
}

void MainObject::bet_decrease() {
  if (bet_index <= 1) {
    bet_sound(1);
    return;
  }
  bet_index -= 1;
  bet_sound(bet_index);
  console.bet_update(option());
}

void MainObject::boost_button_press() {
  audio::play(config_->audio.button);
  view::dialog::boost(data, hud_view);
}

// [SECTION] play -----------------------------------------------------------------------------

void MainObject::end_offer() {
  // Disarming the target and dropping the alert go together, so no alert stays up for an offer
  // that can't be tapped.
  launcher.extraball_off();
  extraball_alert.reset();
}

void MainObject::play() {
  // While an automatic game waits for its delay, other calls are dropped; the delay's callback
  // clears the flag before it calls here.
  if (auto_delay) return;
  const Mode m = mode_;
  // A new game costs the chosen option times the modifier, say 5 * 3 = 15; an extra ball costs the
  // price given by the last result.
  const std::int64_t amount = m == Mode::Play ? option() * config_->bet.modifier : result_.draw_bet;
  if (data.player.credits < amount) {
    // Leaves automatic play, which would otherwise run into the same refusal again, and clears the
    // `playing` that `play_auto` may have set.
    console.play_mode(lib::PlayMode::Normal);
    game_core::refuse_credit(data, hud_view);
    playing = false;
    return;
  }
  console.disable();
  hud_view->setEnabled(false);
  // An extra ball continues the current game, so its marks, launched balls and win total stay.
  if (m == Mode::Play) {
    win = 0;
    console.reset();
    card.list_reset();
    pattern.list_reset();
    launcher.reset();
    message->set({locale::replace(text_entry("BINGOLATIN_DRAW_GAME"), "<draw_count>",
                                  std::to_string(game_.draw_count), locale::ScalePolicy::Keep)});
  } else {
    message->set({text_entry("BINGOLATIN_DRAW_EXTRA")});
  }
  playing = true;
  game_start_ = true;
  end_offer();
  audio::play(config_->audio.play);
  ledger.take(amount);
  hud_view->update();
  if (m == Mode::Play) console.bet_update(option());
  // Kept apart from `mode_`, which the parts can change through `set_mode` before the reply has
  // been played out.
  sent_mode_ = m;
  api().bingo_latin_play(
      parameter().device_id, game_id, lib::action_of(m), bet_index, std::nullopt,
      [this, m](const Json& reply) { play_reply(reply, m); },
      [this](const platform::http::NetworkEvent&) { play_failed(); });
}

void MainObject::play_reply(const Json& reply, Mode m) {
  // The result so far goes along with the reply; `result_` is replaced after the check, so an
  // unusable reply leaves it as it was.
  auto r = read_result(jsn::field(reply, "bingo_result"), game_,
                       m == Mode::Play ? ReplyKind::Base : ReplyKind::Extra, &result_);
  if (!r) {
    spdlog::warn("bingo: a play's reply is not usable");
    play_failed();
    return;
  }
  ledger.settle();
  result_ = std::move(*r);
  // Adds up over the game: a base win of 10 and an extra ball's 5 show as 15.
  win += result_.win;
  view::boost::updated(reply, [] { gp::boost_gem_dialog(); });
  if (m == Mode::Play)
    launcher.launch();
  else
    launcher.launch_extra();
}

// A network error and an unusable reply both end here; console and header bar, locked in `play`,
// open again.
void MainObject::play_failed() {
  playing = false;
  game_start_ = true;
  console.enable();
  hud_view->setEnabled(true);
  ledger.refund();
}

void MainObject::ball_complete(const lib::Ball& ball) {
  card.list_spot_update(ball.value);
}

void MainObject::play_complete() {
  const partyhall::Config& c = *config_;
  card.list_spot_match();
  // The reset must come first: `list_update` skips patterns that are still animating, so they
  // would keep the states of the previous ball.
  pattern.list_reset();
  pattern.list_update();
  hud_view->update();
  std::vector<assets::gui::Entry> messages;
  if (result_.win > 0) {
    console.win_update(win);
    audio::play(result_.extraball ? c.audio.win_midextra : c.audio.win_mid);
    // `win_count` was set by `list_update` above, so the message has to be built after it.
    messages.push_back(locale::replace(text_entry("BINGOLATIN_GAME_WIN"), "<win_count>",
                                       std::to_string(pattern.win_count),
                                       locale::ScalePolicy::Keep));
  }
  // With a limit of 40 balls, 39 drawn still brings an offer and 40 ends the game.
  if (static_cast<int>(result_.draw_list.size()) >= game_.most_balls()) {
    game_start_ = true;
    messages.push_back(text_entry("BINGOLATIN_COMPLETE_1"));
    messages.push_back(text_entry("BINGOLATIN_COMPLETE_2"));
  } else {
    game_start_ = false;
    extraball_alert = std::make_unique<lib::Alert>(c, *view, lifetime(), c.balldraw.position.x,
                                                   c.balldraw.position.y, 50, 100);
    extraball_alert->transition_translate();
    launcher.extraball_on();
    messages.push_back(locale::replace(text_entry("BINGOLATIN_CONTINUE_1"), "<credit>",
                                       std::to_string(result_.draw_bet),
                                       locale::ScalePolicy::Keep));
    messages.push_back(text_entry("BINGOLATIN_CONTINUE_2"));
  }
  message->set(std::move(messages));
  // Must be cleared before the queue moves on at the end, since `play_auto` returns while it is
  // set.
  playing = false;
  console.enable();
  hud_view->setEnabled(true);
  if (sent_mode_ == Mode::Play && data.event_process) data.event_process->play_update(data);
  award_process();
  gp::next();
}

void MainObject::award_process() {
  // The callback reloads the bet choices after awards and shows the option then selected, which is
  // the last one.
  game_core::push_awards(result_.awards, [this] {
    read_options();
    console.bet_update(option());
  });
  // Wins from extra balls are not announced as big wins.
  if (sent_mode_ == Mode::Play)
    game_core::push_big_win(result_.win, result_.bet, parameter().bigwin_value,
                            game_core::HiLoOffer::Offered);
}

void MainObject::play_auto() {
  // Starts nothing while a game runs, a delay is pending or the queue still holds entries.
  if (!console.play_auto || playing || auto_delay || gp::queue_size() > 0) return;
  // Set before the delay, so a second call in the meantime returns at the check above.
  playing = true;
  auto_delay = true;
  schedule_auto([this] {
    auto_delay = false;
    // The last play may have been an extra ball; an automatic game is a new one at the full bet.
    mode_ = Mode::Play;
    play();
  });
}

// [SECTION] hide -----------------------------------------------------------------------------

void MainObject::hide() {
  // The visit closes first, then the parts go; the offer ends while the launcher still has its
  // target.
  close();
  end_offer();
  message.reset();
  launcher.destroy();
  pattern.list_destroy();
  card.list_destroy();
}

// [SECTION] scene ----------------------------------------------------------------------------

namespace {

const partyhall::BingoPack* pack_of(std::string_view index) {
  return game_core::packs::find<partyhall::BingoPack>(index);
}

std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  const auto* pack = pack_of(index);
  auto record = pack ? read_game(game) : std::nullopt;
  // Null refuses the title, for want of a pack or of a readable record. `accepts` makes the same
  // two checks.
  if (!record) return nullptr;
  return std::make_unique<MainObject>(data, pack->config(), std::move(*record), view);
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

bool accepts(std::string_view index, const Json& game) {
  return pack_of(index) != nullptr && read_game(game).has_value();
}

void register_scene() {
  // Both `accepts` and `make_main` look the pack up by index and refuse a title without one.
  partyhall::register_pack();
  game_core::register_scene_host<MainObject>(kSceneName, "bingo", &make_main, accepts);
}

}  // namespace app::engine::pimsel_bingo::main
