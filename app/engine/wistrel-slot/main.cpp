// Index
//   [creation]            the pack's members, the screen
//   [show and hide]       music, back key, a kept spin
//   [console and lines]   bet and line hooks, the preview
//   [spin]                request, reply check, reels
//   [after the spin]      the last items, GAMBLE, free-spin look and displays
//   [win display]         win_animation_start, check_scatters, check_auto
//   [gamble and intro]    the overlays' hand-off
//   [scene]               the scene and its registration

#include "engine/wistrel-slot/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/overlay.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "engine/wistrel-slot/view/game_event.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"
#include "view/tutorial.hpp"

namespace app::engine::wistrel_slot::main {

namespace {

using Json = nlohmann::json;
namespace core = slot_core;
namespace gp = util::game_process;
namespace jsn = util::json;
namespace audio = platform::audio;

constexpr double kCounterSlideMs = 400;
constexpr float kCounterInX = 300;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

// A free function, because the base class takes the shape before any member of MainObject exists.
game_core::VisitShape visit_shape(const lib::Config& c) {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeGame;
  shape.auto_delay_ms = c.PLAY_DELAY;
  shape.boost_on_hide = game_core::BoostOnHide::Send;
  shape.competition = game_core::CompetitionLayout::Across;
  return shape;
}

// A sound that the title does not have is passed over silently.
void sound_play(const audio::SoundPtr& sound) {
  if (sound) audio::play(sound);
}

}  // namespace

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, const lib::TitlePack& pack_, std::shared_ptr<lib::Config> c,
                       core::GameRecord g, platform::Group& scene_view)
    : SpinCycle(d, visit_shape(*c), g.id, c, scene_view, result),
      pack(pack_),
      config_ptr(std::move(c)),
      game_record(std::move(g)) {
  hilo = game_core::HiLoOffer::None;
  max_lines = game_record.line_count;
  reel_count = game_record.reel_column_count;
  complete_delay_ms = config_ptr->PLAY_COMPLETE_DELAY;
  sounds = {config_ptr->audio.play, config_ptr->audio.reelspin, config_ptr->audio.freespin_music};
  win_animation = [this] { win_animation_start(); };
  gp::set_game_type(kGameType, config_ptr);
  open_cycle([this] { build_screen(); });
  // The free-spin count of a visit starts at 0; a new session restarts it.
  freespin_count = 0;
  // Set after open_cycle, so that running() does not hand out a game before its screen has been
  // set up.
  running_main() = this;
  // The tutorial's walk from the achievements reaches this game.
  if (app::view::tutorial::running() && app::view::tutorial::module().achievement_click) {
    app::view::tutorial::module().achievement_click = false;
    app::view::tutorial::steps(data, hud_view, "meadow", "meadow_begin", tutorial_game());
  }
}

MainObject::~MainObject() {
  // A newer game may have registered itself before this one is destroyed; its entry must stay.
  if (running_main() == this) running_main() = nullptr;
  // The hand-offs, timers and listeners bound to this lifetime capture this, so they end before
  // anything is released. The win display and the reels hold references to the config and the game
  // record, and go while those members still exist.
  lifetime().end();
  payline_win_widget.reset();
  payline_control.reset();
  reel_list.clear();
  console.reset();
}

void MainObject::build_screen() {
  const Parameter& p = parameter();
  lib::Config& c = *config_ptr;
  gui = pack.gui(c);
  c.gui_t = gui.get();

  view->x = c.center_x;
  view->y = c.center_y;
  // The backgrounds enter the group before the reels and the console, so those lie over them.
  background_image = gui->slot_background_image(0, 0);
  view->insert(background_image);
  background_freespin_image = gui->slot_background_freespin_image(0, 0);
  background_freespin_image->visible = false;
  view->insert(background_freespin_image);

  reel_view = platform::display::new_group(view.get());
  for (int k = 0; k < core::kReelCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The target counts grow from 11 for the first reel to 32 for the fifth, which makes the reels
    // stop one after the other.
    auto reel = std::make_unique<lib::Reel>(c, *gui, game_record, *reel_view, k + 1,
                                            game_record.reel_list[i], c.reel_position[i].x,
                                            c.reel_position[i].y, lib::kTargetCount[k]);
    reel->reel_complete = [this] { on_reel_complete(); };
    // Wild takes precedence over scatter; a symbol that is neither, or has no art entry, gets the
    // plain stop sound.
    reel->landed = [this](const lib::TitleSymbol* art) {
      const lib::Audio& a = config_ptr->audio;
      sound_play(art && art->wild ? a.wild : art && art->scatter ? a.scatter : a.reelstop);
    };
    reel_list.push_back(std::move(reel));
  }
  // The window over every row of the five reels, stretched with the screen's height.
  const float row = c.symbol_line.size() > 1 ? c.symbol_line[1] - c.symbol_line[0] : 100;
  // The width spans the first reel to the fifth plus one and a half row heights: reels 480 apart
  // with rows of 110 give 480 + 165 = 645, and three such rows give a height of 330. symbol_line
  // must hold at least one row, as its front and back are read below.
  const float window_w = c.reel_position[4].x - c.reel_position[0].x + 1.5f * row;
  const float window_h = static_cast<float>(c.symbol_line.size()) * row;
  reel_view->set_mask(gui->slot_reel_mask(), window_w, window_h);
  reel_view->mask_y = c.reel_position[0].y + (c.symbol_line.front() + c.symbol_line.back()) / 2;
  // The scale is 1 on a screen 640 high and 1.2 on one 768 high.
  reel_view->mask_y_scale = p.screen_h / 640.f;

  payline_left_numbers = gui->reelline_left_numbers();
  view->insert(payline_left_numbers);
  payline_right_numbers = gui->reelline_right_numbers();
  view->insert(payline_right_numbers);
  payline_control = std::make_unique<lib::PaylineControl>(c, game_record);
  payline_control->init(reel_view.get());

  lib::ConsoleMain handlers;
  handlers.buttons = {[this] { bet_button_press(); }, [this] { payline_button_press(); },
                      [this] { bet_max_button_press(); }, [this] { spin_press(); },
                      [this] { boost_button_press(); }};
  handlers.show_gamble = [this] { show_gamble(); };
  // Passed as functions, so the console reads the flags as they are at the time of a press and not
  // as they were when it was built.
  handlers.playing = [this] { return playing; };
  handlers.auto_delay = [this] { return auto_delay; };
  console = pack.console(std::move(handlers), c, c.console.position_x, p.game_b - 410);
  c.console_t = console.get();
  update_fields();
  console->win_update(0);
  view->insert(console->view());

  if (c.INTRO && !pack.intro.empty()) {
    const auto shown = platform::prefs::read(c.game_path + ".intro_show");
    // Only a stored boolean false suppresses the intro; a missing setting or one of another type
    // still shows it.
    if (!(shown && shown->is_boolean() && !shown->get<bool>())) {
      IntroParams params{[this] { hide_intro(); }, &c};
      game_core::overlay::open(pack.intro, params, 0);
    }
  }
}

// [SECTION] show and hide -------------------------------------------------------------------

void MainObject::play_intro_music() {
  // The old loop is stopped first, since this is also called while music may be playing. Channel 0
  // means none, which is what remains when the title has no intro sound.
  if (background_channel) audio::stop(background_channel);
  background_channel = 0;
  if (config_ptr->audio.intro)
    background_channel = audio::play(config_ptr->audio.intro, {.loops = audio::kLoopForever});
}

void MainObject::show() {
  play_intro_music();
  Visit::show();
  // While the tutorial runs a kept spin is not played again.
  if (!data.game_continue || app::view::tutorial::running()) {
    session_spin_count = 0;
    return;
  }
  // The kept spin is copied out and cleared before it is read, so an unusable one is dropped and
  // not tried again on the next visit. game_continue must not be set without a game_result, which
  // is dereferenced here.
  Json kept = *data.game_result;
  data.game_result = Json();
  data.game_continue = false;
  std::string error;
  auto back = core::read_results(kept, game_record, {}, &error);
  if (!back) {
    spdlog::warn("wistrel: the kept spin is unusable ({})", error);
    return;
  }
  resume_spin(std::move(*back), std::move(kept));
}

void MainObject::hide() {
  gp::set_game_type("", nullptr);
  if (background_channel) audio::stop(background_channel);
  background_channel = 0;
  stop_reel_sound();
  stop_reels();
  // The display's tick would otherwise go on calling back into the scene after it has been hidden.
  if (payline_win_widget) payline_win_widget->stop();
  hide_cycle();
  // Leaving the game after the tutorial's store: its gift-card stretch.
  if (app::view::tutorial::running() && app::view::tutorial::module().store_click) {
    app::view::tutorial::module().store_click = false;
    app::view::tutorial::steps(data, hud_view, "giftcards", "meadow_back_giftcards");
  }
}

// [SECTION] console and lines ---------------------------------------------------------------

void MainObject::spin_press() {
  // While a spin runs, a press counts only if auto_delay is set; show_gamble applies the same
  // rule.
  if (playing && !auto_delay) return;
  payline_control->clear_lines();
  play_button_press();
}

void MainObject::console_controls(core::Controls controls) {
  if (controls == core::Controls::Unlocked) {
    console->enable();
    return;
  }
  // spin_failed brought back the full console for a retry. This lock belongs to the next spin, so
  // the free-spin console returns, once.
  if (retry_console_) {
    retry_console_ = false;
    console->freespin_mode_on();
  }
  // In the free-spin look the controls are hidden and left alone.
  if (!counter_shown()) console->disable();
  gamble_button_show(false);
}

// The free-spin console has no SPIN: after a failed free spin nothing would follow, so the full
// console comes back, its SPIN taking the free spin again, until the next spin goes out.
void MainObject::spin_failed() {
  if (!freespin_look || !core::is_free(session())) return;
  console->freespin_mode_off();
  console->enable();
  retry_console_ = true;
}

bool MainObject::auto_mode() const {
  // The console is null before build_screen makes it and after the destructor drops it; both count
  // as not automatic.
  return console && console->play_auto();
}

void MainObject::show_bet(std::int64_t bet, int lines) {
  // The displays show credits: the line bet and the whole stake.
  console->bet_line_update(bet);
  console->payline_update(lines);
  console->bet_total_update(bet, lines);
}

void MainObject::show_win(std::int64_t win) {
  console->win_update(win);
}

void MainObject::clear_wins() {
  if (!payline_win_widget) return;
  payline_win_widget->stop();
  // stop() removes the line only while its tick runs, so it is taken off here for the other case.
  payline_win_widget->line_remove();
  payline_win_widget.reset();
}

void MainObject::payline_widget_clear() {
  clear_wins();
  payline_control->clear_lines();
}

void MainObject::preview_lines(int lines) {
  payline_control->draw_lines(lines);
}

void MainObject::bet_sound(int position) {
  const auto& list = config_ptr->audio.bet_list;
  if (position < 1 || list.empty()) return;
  // Positions start at 1 and wrap round the list: with 5 sounds, position 6 plays the first again.
  // lines_sound does not wrap and stays silent beyond its list.
  sound_play(list[static_cast<std::size_t>(position - 1) % list.size()]);
}

void MainObject::lines_sound(int lines) {
  const auto& list = config_ptr->audio.payline_list;
  if (lines >= 1 && lines <= static_cast<int>(list.size()))
    sound_play(list[static_cast<std::size_t>(lines - 1)]);
}

void MainObject::bet_max_sound() {
  sound_play(config_ptr->audio.maxbet_click);
  // Max bet fades every line in afresh.
  payline_widget_clear();
  payline_control->line_shape_index = 1;
}

void MainObject::console_play_mode(app::view::tutorial::PlayMode mode) {
  console->play_mode(mode == app::view::tutorial::PlayMode::Auto ? core::PlayMode::Auto
                                                                 : core::PlayMode::Normal);
}

void MainObject::tutorial_play_done() {
  auto& tutorial = app::view::tutorial::module();
  if (!tutorial.meadow_click) return;
  // Cleared before the next step is started, so later spins do not repeat it.
  tutorial.meadow_click = false;
  app::view::tutorial::steps(data, hud_view, "meadow", "meadow_boost", tutorial_game());
}

void MainObject::boost_button_press() {
  sound_play(config_ptr->audio.button);
  app::view::dialog::boost(data, hud_view);
}

// [SECTION] spin ----------------------------------------------------------------------------

void MainObject::request(std::int64_t bet, int lines, std::function<void(const Json&)> ok,
                         std::function<void()> fail) {
  // The details of a network error are dropped here; the caller learns only that the request
  // failed.
  api().slot_play(
      parameter().device_id, game_record.id, bet, lines,
      [ok = std::move(ok)](const Json& reply) { ok(reply); },
      [fail = std::move(fail)](const platform::http::NetworkEvent&) { fail(); });
}

std::optional<core::Results> MainObject::read(const Json& results, std::string* error) {
  // This engine plays no bonus game: a reply naming one is refused.
  return core::read_results(results, game_record, {}, error);
}

void MainObject::start_reels() {
  // The reply counts strip positions from 0 and the reels from 1, so a value of 7 is played as 8.
  // result must be set by now.
  for (int k = 0; k < core::kReelCount; ++k)
    reel_list[static_cast<std::size_t>(k)]->play(result->reel_spin[static_cast<std::size_t>(k)] +
                                                 1);
  // One listener serves all spins until stop_reels removes it; a second would advance the reels
  // twice a frame. Reels at rest return from update() at once.
  if (!frame_listener_)
    frame_listener_ = platform::runtime().add_frame_listener(
        [this](double) {
          for (auto& reel : reel_list) reel->update();
        },
        &lifetime());
}

void MainObject::stop_reels() {
  if (frame_listener_) platform::runtime().remove_frame_listener(frame_listener_);
  frame_listener_ = 0;
}

// [SECTION] after the spin ------------------------------------------------------------------

void MainObject::highest_bet_all_lines() {
  // A level award takes the highest of the refreshed bet choices; the line count stays.
  bet_list = data.player.lineBetChoices;
  // bet_index is 1-based, so the size of the list names its last entry: 4 choices give index 4. An
  // empty list gives index 0 and a line bet of 0.
  bet_index = static_cast<int>(bet_list.size());
  line_bet = bet_list.empty() ? 0 : bet_list.back();
  update_fields();
}

void MainObject::after_items(const core::Results& r) {
  // The look follows the session named in the reply: it goes on with the first free one and off at
  // its end. The wins are looked at afterwards, because the session decides whether the gamble may
  // be offered.
  const auto s = core::freespin_session_of(r.freespin_session);
  if (core::is_free(s) && !freespin_look) freespin_look_on();
  // A paid spin in the free-spin look: the session's end came in a reply this client never
  // read (it failed), so the look ends here.
  if (s == core::FreespinSession::None && freespin_look) freespin_look_off();
  // The closing spin shows the total of the whole session and returns, so no win display is queued
  // for its own lines.
  if (s == core::FreespinSession::End) {
    freespin_look_off();
    console->win_update(r.freespin_win);
    if (r.freespin_win > 0 && config_ptr->GAMBLE_AFTER_FREESPINS) gamble_button_show(true);
    return;
  }
  std::int64_t lines = 0;
  for (const auto& w : r.payline_win_list) lines += w.win;
  // The sum of the lines stands in only when the reply carries no payline_win: wins of 50 and 120
  // then count as 170. A payline_win of 0 is taken as it is.
  if (r.payline_win.value_or(lines) > 0 || r.scatter_win > 0) {
    gp::push(Json{{"type", "win_animation_start"}});
    // During a running free-spin session the win is displayed without the gamble offer.
    if (s != core::FreespinSession::Begin && s != core::FreespinSession::Continue)
      gamble_button_show(true);
  }
}

void MainObject::freespin_look_on() {
  freespin_look = true;
  gamble_button_show(false);
  console->freespin_mode_on();
  // The intro loop ends with the normal look; freespin_look_off starts it again.
  if (background_channel) audio::stop(background_channel);
  background_channel = 0;
}

void MainObject::freespin_look_off() {
  freespin_look = false;
  remove_freespin_displays();
  console->freespin_mode_off();
  play_intro_music();
}

void MainObject::remove_freespin_displays() {
  if (freespin_counter) freespin_counter->remove();
  if (freespin_total_win_widget) freespin_total_win_widget->remove();
  freespin_counter.reset();
  freespin_total_win_widget.reset();
}

void MainObject::counter_set(const core::Results& r) {
  // Either display may be absent, for instance before freespin_control has made them, and is then
  // left out.
  if (freespin_counter) freespin_counter->set(r.freespin_index);
  if (freespin_total_win_widget) freespin_total_win_widget->set(r.freespin_win);
}

void MainObject::freespin_control(gp::FreespinState state) {
  // This is one step of the event queue, and each branch has to call gp::next itself or the queue
  // would wait: Off does so at once, the other branch when the counter has finished sliding in.
  if (state == gp::FreespinState::Off) {
    remove_freespin_displays();
    gp::next();
    return;
  }
  const Parameter& p = parameter();
  // Displays left from an earlier call are removed first, so a repeated start does not stack two
  // counters.
  remove_freespin_displays();
  lib::LedSpec counter{
      "freespin", 2, p.game_r / 2 - 180 - p.game_l, 252 - (p.game_b - p.screen_h), 97, 69, {}, 50};
  freespin_counter = pack.led(counter);
  lib::LedSpec total{"freespin_total_win", 2, 0, 250, 97, 69, {}, 25};
  freespin_total_win_widget = pack.led(total);
  view->insert(freespin_counter->view());
  view->insert(freespin_total_win_widget->view());
  // The new displays take the current spin's figures at once and need not wait for the next reply.
  if (result) counter_set(*result);
  console->freespin_mode_on();
  platform::TweenParams slide;
  slide.x = kCounterInX;
  slide.time = kCounterSlideMs;
  // Bound to the lifetime, so a slide still running when the game is destroyed does not move the
  // queue on.
  slide.on_complete = lifetime().guard([](platform::DisplayObject&) { gp::next(); });
  platform::transition::to(freespin_counter->view(), slide);
}

// [SECTION] win display ---------------------------------------------------------------------

void MainObject::win_animation_start() {
  if (!result) return;
  const core::Results& r = *result;
  std::int64_t lines = 0;
  for (const auto& w : r.payline_win_list) lines += w.win;
  // Line wins come first. If the spin also won by scatters, the line display calls check_scatters
  // itself after its last line, so the scatters are not started here as well.
  if (r.payline_win.value_or(lines) > 0) {
    sound_play(config_ptr->audio.win);
    const auto s = core::freespin_session_of(r.freespin_session);
    // Iterate wraps round its lines and does not call check_auto, so it suits a player who spins
    // by hand. Auto play and running free spins need All, whose tick asks the scene to go on.
    const bool iterate =
        !auto_mode() && (s == core::FreespinSession::None || s == core::FreespinSession::End);
    payline_win_widget = std::make_unique<lib::PaylineWin>(
        *config_ptr, game_record, r, iterate ? core::WinDisplay::Iterate : core::WinDisplay::All,
        lib::WinHandOff{lifetime().guard([this] { check_scatters(); }),
                        lifetime().guard([this] { check_auto(); })});
    // Inserted into the reel group, so the lines share the position and mask of the reels.
    reel_view->insert(payline_win_widget->view);
    payline_win_widget->start();
    for (auto& reel : reel_list) reel->play_payline_win(r.payline_win_reel);
    return;
  }
  // Without line wins there is no display to hand off, so the scatters start directly.
  if (r.scatter_win > 0) check_scatters();
}

void MainObject::check_scatters() {
  if (result && result->scatter_win > 0) {
    sound_play(config_ptr->audio.win_scatters);
    for (auto& reel : reel_list) {
      // Symbols animated for the lines go back to stills first, leaving just the scatter cells
      // moving.
      reel->stop_play_win();
      reel->play_scatter_win(*result);
    }
  }
  // The queue moves on after one delay, whether or not there were scatters to animate.
  platform::timer::perform_with_delay(
      kScatterDelayMs, [](const platform::TimerEvent&) { gp::next(); }, 1, &lifetime());
}

void MainObject::check_auto() {
  // While the gamble is open the tick's requests are ignored; hide_gamble moves the game on.
  if (gamble_active) return;
  gp::next();
}

// [SECTION] gamble and intro ----------------------------------------------------------------

bool MainObject::offers_gamble() const {
  // Besides being switched on and named by the pack, the gamble scene must be registered.
  return config_ptr->GAMBLE && !pack.gamble.empty() && platform::scenes().has_scene(pack.gamble);
}

void MainObject::gamble_button_show(bool flag) {
  if (!offers_gamble()) return;
  const auto s = session();
  // Only showing is refused while the free-spin counter is up, and not at the session's end;
  // hiding goes through.
  if (flag && counter_shown() && s != core::FreespinSession::End) return;
  console->gamble_button_show(flag);
}

void MainObject::show_gamble() {
  if (!offers_gamble() || gamble_active) return;
  if (playing && !auto_delay) return;
  // Set before the overlay opens, so that check_auto already holds the queue, and taken back if it
  // cannot open.
  gamble_active = true;
  console->gamble_button_show(false);
  GambleParams params{1, lifetime().guard([this] { hide_gamble(); }), this, config_ptr.get()};
  if (!game_core::overlay::open(pack.gamble, params, kGambleFadeInMs)) {
    gamble_active = false;
    return;
  }
  sound_play(config_ptr->audio.gamble_start);
}

void MainObject::hide_gamble() {
  // A second closing call must not hide another overlay or move the queue on twice.
  if (!gamble_active) return;
  gamble_active = false;
  platform::scenes().hide_overlay(platform::SceneEffect::Fade, kGambleFadeOutMs);
  // gamble_result is an object only if a gamble left a reply. The player is updated before the
  // credit display reads it, and a reply without a win shows 0.
  if (gamble_result.is_object()) {
    const Json& player = jsn::field(gamble_result, "player");
    if (util::player::usable(player)) data.player.update(player);
    console->win_update(jsn::get_int(gamble_result, "win", 0));
    hud_view->update_credit(data.player.credits);
  }
  // Emptied so that a later gamble closed without a reply does not apply this one again.
  gamble_result = Json();
  payline_widget_clear();
  for (auto& reel : reel_list) reel->stop_play_win();
  play_intro_music();
  // In the pause between auto spins the next spin is started directly, so the queue is not
  // continued as well.
  if (auto_delay) {
    play_auto_execute();
    return;
  }
  // While the tutorial runs the queue is emptied instead of continued.
  if (app::view::tutorial::running())
    gp::next_tutorial();
  else
    gp::next();
}

void MainObject::hide_intro() {
  platform::scenes().hide_overlay(platform::SceneEffect::Fade, kGambleFadeOutMs);
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  const lib::TitlePack* pack = lib::find_pack(index);
  auto record = pack ? lib::read_record(index, game) : std::nullopt;
  // The record is also empty when no pack was found, so this one test covers both and pack can be
  // used below.
  if (!record) return nullptr;
  auto config = pack->config();
  game_core::bind_config(*config, data, index);
  // The centre and the sounds must be in the config before the game is constructed: the
  // constructor copies sounds from it, and build_screen places the view by the centre.
  config->center_x = 480;
  config->center_y = 320;
  config->audio_init();
  return std::make_unique<MainObject>(data, *pack, config, std::move(*record), view);
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

void register_scene() {
  meadowslots::config::register_pack();
  // The banners are registered apart from any visit, so the callback looks up the running game on
  // each call and holds no pointer to it. Without a game or a spin result it gives no award.
  view::game_event::register_banners([]() -> std::optional<std::int64_t> {
    const MainObject* main = running();
    if (!main || !main->result) return std::nullopt;
    return main->result->freespin_award;
  });
  game_core::register_scene_host<MainObject>(kSceneName, "wistrel", &make_main, lib::accepts);
}

}  // namespace app::engine::wistrel_slot::main
