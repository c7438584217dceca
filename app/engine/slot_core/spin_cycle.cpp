/*
 * Drives one spin from the press to its outcome. `play_button_press` takes the stake and sends the
 * request; `on_reply` either refunds through `fail_spin` or stores the results and starts the
 * reels. The last `on_reel_complete` leads to `play_complete`, which reaches `finish_spin`
 * directly or by way of a bonus. `finish_spin` fills the post-play queue, and `play_auto` arms the
 * next spin once that queue is empty. `result_`, `playing` and `auto_delay` carry the state
 * between these steps.
 */
#include "engine/slot_core/spin_cycle.hpp"

#include <spdlog/spdlog.h>

#include <utility>

#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/prefs.hpp"
#include "platform/transition.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/boost.hpp"
#include "view/hud.hpp"

namespace app::engine::slot_core {

namespace {

using Json = nlohmann::json;
namespace gp = util::game_process;
namespace jsn = util::json;
namespace audio = platform::audio;

constexpr double kFreespinMusicFadeMs = 2000;
constexpr int kMusicChannel = 1;
// The preference holding the free-spin state of the last spin reply taken.
constexpr const char* kSessionKey = "freespin_session";

}  // namespace

// [SECTION] visit ---------------------------------------------------------------------------

// The cycle as the guided tutorial drives it; inert once the cycle let go of it.
class SpinCycle::TutorialGame final : public view::tutorial::Game {
 public:
  explicit TutorialGame(SpinCycle* cycle) : cycle(cycle) {}
  void bet_button_press() override {
    if (cycle) cycle->bet_button_press();
  }
  void payline_button_press() override {
    if (cycle) cycle->payline_button_press();
  }
  void bet_max_button_press() override {
    if (cycle) cycle->bet_max_button_press();
  }
  void play_button_press() override {
    if (cycle) cycle->play_button_press();
  }
  void boost_button_press() override {
    if (cycle) cycle->tutorial_boost_press();
  }
  int line_count() const override { return cycle ? cycle->line_count : 0; }
  void play_release() override {
    if (cycle) cycle->console_play_release();
  }
  void play_mode(view::tutorial::PlayMode mode) override {
    if (cycle) cycle->console_play_mode(mode);
  }
  // Set to null by `hide_cycle` and the destructor. Shared ownership lets this object outlive the
  // cycle, and from then on a press does nothing and line_count gives 0.
  SpinCycle* cycle;
};

SpinCycle::SpinCycle(Data& d, game_core::VisitShape shape, std::int64_t game_id,
                     std::shared_ptr<GameConfig> config, platform::Group& scene_view,
                     std::optional<Results>& result)
    : Visit(d, std::move(shape), game_id, std::move(config), scene_view),
      debited(d.player),
      result_(result),
      tutorial_state_(std::make_shared<TutorialGame>(this)),
      tutorial_game_(tutorial_state_) {}

SpinCycle::~SpinCycle() {
  tutorial_state_->cycle = nullptr;
}

// Belongs after construction: it calls virtual methods such as `stored_freespin_count`, whose
// engine versions would not run from this class's constructor.
void SpinCycle::open_cycle(std::function<void()> board) {
  bet_list = data.player.lineBetChoices;
  // A visit rebuilt inside a session (back from a bonus, or after a restart) goes on counting
  // from the kept count; a session the last kept reply left running is resumed.
  freespin_count = stored_freespin_count();
  // A stored Begin, Continue or More makes the first press free; End, None and a running tutorial
  // do not.
  resume_ = !gp::tutorial_running() && is_free(stored_session());
  game_core::QueueHooks hooks;
  hooks.play_auto = [this] { play_auto(); };
  hooks.freespin_control = [this](gp::FreespinState s) { freespin_control(s); };
  // Copied here, so a win_animation assigned after this call does not reach the hooks.
  hooks.win_animation_start = win_animation;
  open(std::move(hooks), [this, board = std::move(board)] {
    choose_opening_bet();
    if (board) board();
  });
}

void SpinCycle::hide_cycle() {
  // A step of this game still up would reach a scene that is gone.
  view::tutorial::scene_gone(tutorial_game_.get());
  tutorial_state_->cycle = nullptr;
  if (freeplay_channel) {
    audio::fade_out(kMusicChannel, kFreespinMusicFadeMs);
    freeplay_channel = 0;
  }
  close();
}

// [SECTION] bet and lines -------------------------------------------------------------------

void SpinCycle::choose_opening_bet() {
  if (gp::tutorial_running()) {
    line_count = 1;
    bet_index = bet_list.empty() ? 0 : 1;
  } else {
    line_count = max_lines;
    bet_index = static_cast<int>(bet_list.size());
  }
  // bet_index is 1-based: with four choices the last is index 4 and entry 3. An empty list gives
  // index 0 and a line bet of 0 without touching the vector.
  line_bet = bet_index > 0 ? bet_list[static_cast<std::size_t>(bet_index - 1)] : 0;
}

void SpinCycle::update_fields() {
  show_bet(line_bet, line_count);
}

void SpinCycle::bet_button_press() {
  if (bet_list.empty()) return;
  bet_index = bet_index >= static_cast<int>(bet_list.size()) ? 1 : bet_index + 1;
  bet_sound(bet_index);
  line_bet = bet_list[static_cast<std::size_t>(bet_index - 1)];
  update_fields();
}

void SpinCycle::payline_button_press() {
  line_count = line_count >= max_lines ? 1 : line_count + 1;
  lines_sound(line_count);
  update_fields();
  clear_wins();
  preview_lines(line_count);
}

void SpinCycle::bet_max_button_press() {
  line_count = max_lines;
  bet_index = static_cast<int>(bet_list.size());
  line_bet = bet_index > 0 ? bet_list.back() : 0;
  bet_max_sound();
  update_fields();
  clear_wins();
  preview_lines(line_count);
}

void SpinCycle::highest_bet_all_lines() {
  line_count = max_lines;
  // Unlike `bet_max_button_press`, this reads the choices again, because the award changed them
  // and the old bet_list could give an outdated highest bet.
  bet_list = data.player.lineBetChoices;
  bet_index = static_cast<int>(bet_list.size());
  line_bet = bet_list.empty() ? 0 : bet_list.back();
  update_fields();
  clear_wins();
  preview_lines(line_count);
}

// [SECTION] spin ----------------------------------------------------------------------------

FreespinSession SpinCycle::session() const {
  return result_ ? freespin_session_of(result_->freespin_session) : FreespinSession::None;
}

void SpinCycle::controls(Controls c) {
  hud_view->setEnabled(c == Controls::Unlocked);
  console_controls(c);
}

void SpinCycle::play_sound(const audio::SoundPtr& sound) {
  if (sound) audio::play(sound);
}

void SpinCycle::play_button_press() {
  // While a spin is armed, a press sends nothing and leaves it armed. `play_auto_execute` gets
  // through because it clears auto_delay first.
  if (auto_delay) {
    playing = false;
    return;
  }
  // A free spin needs no credits; a resumed session's first spin is left to the server.
  const bool free = result_ ? is_free(session()) : resume_;
  // Covers one press only; once a reply is in, `result_` decides whether a spin is free.
  resume_ = false;
  // A line bet of 20 on 25 lines is a stake of 500: credits of 499 are refused, exactly 500 go
  // through.
  const std::int64_t stake = line_bet * line_count;
  if (!free && data.player.credits < stake) {
    game_core::refuse_credit(data, hud_view);
    // `play_auto` sets playing when it arms, so a refused automatic spin has to clear it, or
    // `play_auto` would keep returning early.
    playing = false;
    controls(Controls::Unlocked);
    return;
  }
  session_spin_count += 1;
  playing = true;
  controls(Controls::Locked);
  clear_wins();
  if (!free) debited.take(stake);
  // The debit shows at once; the count-up to the reply's credits waits for the completion.
  hud_view->update_credit(data.player.credits);
  spdlog::info("spin sent stake={}", debited.outstanding());
  request(
      line_bet, line_count, [this](const Json& reply) { on_reply(reply); },
      [this] { fail_spin(); });
  play_sound(sounds.play);
}

// Shared by a failed request and an unusable reply. The refund comes before the HUD update so that
// the display shows the returned credits, and `spin_failed` runs last, with the controls already
// unlocked. `result_` stays as it was, so an earlier reply still decides whether the next press is
// free.
void SpinCycle::fail_spin() {
  playing = false;
  controls(Controls::Unlocked);
  debited.refund();
  hud_view->update();
  spdlog::info("spin failed credits={}", data.player.credits);
  spin_failed();
}

void SpinCycle::on_reply(const Json& reply) {
  const Json& results = jsn::field(reply, "results");
  std::string error;
  std::optional<Results> checked;
  if (!results.is_object())
    error = "no results";
  else if (!util::player::usable(jsn::field(results, "player")))
    error = "player";
  else
    checked = read(results, &error);
  if (!checked) {
    spdlog::warn("spin: unusable reply ({})", error);
    fail_spin();
    return;
  }
  // The ledger is settled only after the checks, because the refusal above still needs the stake
  // outstanding for its refund.
  debited.settle();
  result_ = std::move(*checked);
  result_json = results;
  competition_play(session_spin_count);
  // Both copies are changed, since `session` reads `result_` while a bonus gets result_json. A
  // tutorial reply thus starts no free-spin session, and None is what `keep_freespin_count` stores
  // below.
  if (gp::tutorial_running()) {
    result_->freespin_session = 0;
    result_json["freespin_session"] = 0;
  }
  view::boost::updated(results, gp::boost_gem_dialog);

  const FreespinSession s = session();
  // The loop starts under None and Begin alone, the same states in which `finish_spin` stops it;
  // changing one test without the other could leave it running.
  if ((s == FreespinSession::None || s == FreespinSession::Begin) && sounds.reelspin)
    play_channel = audio::play(sounds.reelspin, {.loops = audio::kLoopForever});
  keep_freespin_count(s, *result_);

  reel_complete_index = 0;
  start_reels();
}

void SpinCycle::keep_freespin_count(FreespinSession s, const Results& r) {
  platform::prefs::save(Json{{kSessionKey, static_cast<int>(s)}});
  // A session of 10 spins extended by 5 stores 10 at Begin and 15 at More. Continue changes
  // nothing, and End leaves the stored count for the freespin_end item; the next None clears it.
  switch (s) {
    case FreespinSession::None:
      freespin_count = 0;
      freespin_win = 0;
      store_freespin_count(0);
      break;
    case FreespinSession::Begin:
      // A new session starts its count afresh.
      freespin_count = r.freespin_award;
      store_freespin_count(freespin_count);
      break;
    case FreespinSession::More:
      freespin_count += r.freespin_award;
      store_freespin_count(freespin_count);
      break;
    case FreespinSession::End:
      freespin_win = r.freespin_win;
      break;
    case FreespinSession::Continue:
      break;
  }
}

void SpinCycle::store_freespin_count(std::int64_t count) {
  platform::prefs::save(Json{{"freespin_count", count}});
}

FreespinSession SpinCycle::stored_session() const {
  const auto stored = platform::prefs::read(kSessionKey);
  // A missing preference, or one that `as_whole` gives nothing for, becomes None, so `open_cycle`
  // does not resume a session.
  return stored ? freespin_session_of(static_cast<int>(jsn::as_whole(*stored, 0, 4).value_or(0)))
                : FreespinSession::None;
}

std::int64_t SpinCycle::stored_freespin_count() const {
  const auto stored = platform::prefs::read("freespin_count");
  return stored ? jsn::as_int(*stored, 0) : 0;
}

void SpinCycle::on_reel_complete() {
  reel_complete_index += 1;
  // The equality lets one stop schedule the completion: of five reels the fifth does, and a
  // further stop would not.
  if (reel_complete_index != reel_count) return;
  platform::timer::perform_with_delay(
      complete_delay_ms, [this](const platform::TimerEvent&) { play_complete(); }, 1, &lifetime());
}

void SpinCycle::stop_reel_sound() {
  if (!play_channel) return;
  audio::stop(play_channel);
  play_channel = 0;
}

// [SECTION] completion ----------------------------------------------------------------------

void SpinCycle::resume_spin(Results back, Json back_json) {
  result_ = std::move(back);
  result_json = std::move(back_json);
  // During the tutorial the results are put back but no completion runs. Otherwise `play_complete`
  // tests bonus_award again, so a bonus still carried by `back` goes to `on_bonus` a second time.
  if (gp::tutorial_running()) return;
  playing = true;
  controls(Controls::Locked);
  play_complete();
}

void SpinCycle::play_complete() {
  stop_reels();
  if (!result_) return;
  if (result_->bonus_award.is_object()) {
    // An engine may leave the scene and call back later, so `finish_spin` goes through the visit's
    // lifetime guard.
    on_bonus(result_->bonus_award, lifetime().guard([this] { finish_spin(); }));
    return;
  }
  finish_spin();
}

void SpinCycle::finish_spin() {
  if (!result_) return;
  const Results& r = *result_;
  const FreespinSession s = session();
  hud_view->update();
  show_win(r.win);
  if (s == FreespinSession::None || s == FreespinSession::Begin) stop_reel_sound();
  // Free-spin items are pushed ahead of the awards, the big win and whatever `after_items` adds;
  // moving this call changes the order in which they are queued.
  push_freespin_items(r);

  // Begin in manual play counts as inside a session: all lines show at once and the controls stay
  // locked. End counts as outside, so a manual player gets the controls back.
  const bool manual_outside_session =
      !auto_mode() && (s == FreespinSession::None || s == FreespinSession::End);
  show_outcome(r, manual_outside_session ? WinLines::OneAtATime : WinLines::AllAtOnce);
  if (manual_outside_session) controls(Controls::Unlocked);
  // Cleared before the queue moves on, because `play_auto` arms nothing while playing is set.
  playing = false;
  spdlog::info("spin done win={} credits={}", r.win, data.player.credits);

  if (data.event_process) data.event_process->play_update(data);
  game_core::push_awards(r.awards, [this] { highest_bet_all_lines(); });
  if (big_win_items == BigWinItems::Pushed)
    game_core::push_big_win(r.win, r.bet, parameter().bigwin_value, hilo);
  after_items(r);
  if (gp::tutorial_running()) {
    gp::next_tutorial();
    tutorial_play_done();
  } else {
    gp::next();
  }
}

void SpinCycle::tutorial_play_done() {
  view::tutorial::play_complete(data, hud_view, tutorial_game_);
}

void SpinCycle::push_freespin_items(const Results& r) {
  const FreespinSession s = session();
  switch (s) {
    case FreespinSession::Begin:
      freespin_look(FreespinLook::On);
      gp::push(Json{{"type", "freespin_begin"}});
      gp::push(Json{{"type", "freespin_widget_on"}});
      break;
    case FreespinSession::Continue:
      // A scene rebuilt inside a session (back from a bonus) shows the session again.
      if (!counter_shown()) {
        freespin_look(FreespinLook::On);
        gp::push(Json{{"type", "freespin_widget_on"}});
      }
      break;
    case FreespinSession::More:
      gp::push(Json{{"type", "freespin_more"}});
      break;
    case FreespinSession::End:
      freespin_look(FreespinLook::Off);
      gp::push(Json{{"type", "freespin_widget_off"}});
      gp::push(Json{{"type", "freespin_end"},
                    {"freespin_win", r.freespin_win},
                    {"freespin_count", stored_freespin_count()}});
      break;
    case FreespinSession::None:
      break;
  }
  // With the default counter, Begin finds no widget yet; `freespin_control` sets the number when
  // it creates one.
  if (s != FreespinSession::None && counter_shown()) counter_set(r);
}

void SpinCycle::counter_set(const Results& r) {
  if (freespin_widget) freespin_widget->set(r.freespin_index);
}

// [SECTION] free spins and automatic play ---------------------------------------------------

void SpinCycle::freespin_look(FreespinLook look) {
  const bool on = look == FreespinLook::On;
  if (background_image) background_image->visible = !on;
  if (background_freespin_image) background_freespin_image->visible = on;
  if (on && !freeplay_channel && sounds.freespin_music) {
    audio::set_volume(1, kMusicChannel);
    freeplay_channel = audio::play(sounds.freespin_music, {.channel = kMusicChannel,
                                                           .loops = audio::kLoopForever,
                                                           .fade_in_ms = kFreespinMusicFadeMs});
  }
  if (!on && freeplay_channel) {
    audio::fade_out(kMusicChannel, kFreespinMusicFadeMs);
    freeplay_channel = 0;
  }
}

// Each path leads to one `gp::next`, after the slide or at once when there is no counter to
// remove; without it the queue would not move on.
void SpinCycle::freespin_control(gp::FreespinState state) {
  const CounterPlace& at = counter_place;
  if (state == gp::FreespinState::On) {
    if (!freespin_widget) {
      freespin_widget = view::led_new::new_("freespin", 2, at.out_x, at.y, 0, 0,
                                            assets::gui::console::freespin_background_image);
      view->insert(freespin_widget->view);
    }
    freespin_widget->set(result_ ? result_->freespin_index : 0);
    platform::TweenParams slide;
    slide.x = at.in_x;
    slide.time = at.slide_ms;
    slide.on_complete = lifetime().guard([](platform::DisplayObject&) { gp::next(); });
    platform::transition::to(freespin_widget->view, slide);
    return;
  }
  if (!freespin_widget) {
    gp::next();
    return;
  }
  platform::TweenParams slide;
  slide.x = at.out_x;
  slide.time = at.slide_ms;
  slide.on_complete = lifetime().guard([this](platform::DisplayObject&) {
    if (freespin_widget) freespin_widget->remove();
    freespin_widget.reset();
    gp::next();
  });
  platform::transition::to(freespin_widget->view, slide);
}

void SpinCycle::play_auto() {
  if (auto_held()) return;
  const bool wanted = auto_mode() || is_free(session());
  if (playing || auto_delay || gp::queue_size() != 0) return;
  if (!wanted) {
    // Nothing follows in manual play outside a session (AUTO let go during the last slide).
    controls(Controls::Unlocked);
    return;
  }
  playing = true;
  auto_delay = true;
  auto_timer_ = schedule_auto([this] {
    // The id is cleared first because this timer has fired, and `play_auto_execute` cancels only a
    // nonzero one. If held, auto_delay stays set and the engine has to call `play_auto_execute`
    // itself.
    auto_timer_ = 0;
    // Held: the spin stays armed until the engine starts it.
    if (!auto_held()) play_auto_execute();
  });
}

void SpinCycle::play_auto_execute() {
  if (!auto_delay) return;
  if (auto_timer_) platform::runtime().cancel_timer(auto_timer_);
  auto_timer_ = 0;
  // Has to be cleared before the press, which otherwise returns without sending.
  auto_delay = false;
  play_button_press();
}

}  // namespace app::engine::slot_core
