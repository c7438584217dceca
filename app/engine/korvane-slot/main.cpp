/*
 * Runs one visit to a slot game, from building the screen to handing a bonus over. make_main
 * checks the game record, prepares the config and creates the MainObject, which builds its screen
 * through open_cycle and then supplies the steps of the inherited spin cycle: sending the request,
 * reading the reply, moving the reels and showing the outcome. Reels and console call back into
 * this object, so it must outlive them. A spin that leads into a bonus game leaves the scene
 * unfinished, and show completes it on return.
 */
#include "engine/korvane-slot/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/5x5_generic/console_layout.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/korvane-slot/lib/reel.hpp"
#include "engine/slot_core/bonus.hpp"
#include "engine/slot_core/payline.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "scene/common.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::korvane_slot::main {

namespace {

using Json = nlohmann::json;
namespace core = slot_core;
namespace audio = platform::audio;

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

using core::bonus_check;
using core::bonus_pending;

game_core::VisitShape visit_shape(const generic_5x5::Config& c) {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeGame;
  shape.hud_title = c.game_path;
  shape.auto_delay_ms = c.PLAY_DELAY;
  shape.competition = game_core::CompetitionLayout::Across;
  return shape;
}

}  // namespace

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<generic_5x5::Config> c, core::GameRecord g,
                       platform::Group& scene_view)
    : SpinCycle(d, visit_shape(*c), g.id, c, scene_view, result),
      config_ptr(std::move(c)),
      game_record(std::move(g)) {
  // These two pointers refer to what this object itself owns, so reels and hooks may use them for
  // the whole visit.
  config = config_ptr.get();
  game = &game_record;
  reel_complete = [this] { on_reel_complete(); };
  max_lines = game_record.line_count;
  reel_count = game_record.reel_column_count;
  complete_delay_ms = config_ptr->PLAY_COMPLETE_DELAY;
  sounds = {config_ptr->audio.play, config_ptr->audio.reelspin, config_ptr->audio.freespin_music};
  // Comes after the fields above are set, because build_screen reads the config, the game record
  // and this object as the reels' SlotMain.
  open_cycle([this] { build_screen(); });
  running_main() = this;
}

MainObject::~MainObject() {
  // Clears the slot only if it still names this object, so a newer visit that has registered
  // itself is left in place.
  if (running_main() == this) running_main() = nullptr;
  // The frame listener captures this and walks reel_list, so the lifetime it is tied to ends
  // before the reels are dropped.
  lifetime().end();
  payline_win_widget.reset();
  payline_control.reset();
  reel_list.clear();
  console.reset();
}

void MainObject::build_screen() {
  const Parameter& p = parameter();
  generic_5x5::Config& c = *config_ptr;

  view->x = c.center_x;
  view->y = c.center_y;
  background_image = generic_5x5::gui::slot_background_image(c, 0, 0);
  view->insert(background_image);
  background_freespin_image = generic_5x5::gui::slot_background_freespin_image(c, 0, 0);
  background_freespin_image->visible = false;
  view->insert(background_freespin_image);

  reel_view = platform::display::new_group(view.get());
  for (int k = 0; k < core::kReelCount; ++k) {
    const auto& at = c.reel_position[static_cast<std::size_t>(k)];
    // Reel ids start at 1 while strips, positions and targets are indexed from 0. The strip is
    // copied, so the game record stays whole.
    reel_list.push_back(lib::new_reel(*this, *reel_view, k + 1,
                                      game_record.reel_list[static_cast<std::size_t>(k)], at.x,
                                      at.y, kReelTargets[k]));
  }
  // Stored 1-based so that 0 can mean no bonus symbol: a flag on entry 7 of the vector gives 8. If
  // several entries are flagged, the last one counts.
  bonus_symbol = 0;
  if (c.symbol)
    for (std::size_t i = 0; i < c.symbol->size(); ++i)
      if ((*c.symbol)[i].bonus) bonus_symbol = static_cast<int>(i) + 1;
  // The vertical scale is relative to a height of 640: a screen_h of 960 gives 1.5.
  mask_offset = p.screen_h / 640.f;
  // The window of the three rows over the five reels; a real mask file brings its own size.
  const float window_w =
      c.reel_position[4].x - c.reel_position[0].x + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  // The row positions span two pitches, and one more covers the full height of three rows: rows at
  // -100, 0 and 100 give 200 + 100 = 300. The width adds the same pitch to the span of the reels.
  const float window_h = c.SYMBOL_LINE_3 - c.SYMBOL_LINE_1 + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  reel_view->set_mask(generic_5x5::gui::slot_reel_mask(c), window_w, window_h);
  reel_view->mask_y = c.reel_position[0].y;
  reel_view->mask_y_scale = mask_offset;

  payline_left_image = assets::gui::slot::reelline_left_image(-p.game_r / 1.3f + 364, -8);
  view->insert(payline_left_image);
  payline_right_image = assets::gui::slot::reelline_right_image(p.game_r / 1.3f - 364, -6);
  view->insert(payline_right_image);
  payline_control = std::make_unique<core::PaylineControl>(generic_5x5::line_table(c), game_record);
  payline_control->init(view.get());

  // The handlers are matched by position, so their order has to follow the fields of ConsoleMain.
  core::ConsoleMain handlers{
      [this] { bet_button_press(); },     [this] { payline_button_press(); },
      [this] { bet_max_button_press(); }, [this] { play_button_press(); },
      [this] { boost_button_press(); },
  };
  console = std::make_unique<core::Console>(std::move(handlers), generic_5x5::kConsoleLayout,
                                            p.game_r, c.console.position_x, p.game_b - 407);
  update_fields();
  console->win_update(0);
  view->insert(console->view);
}

// [SECTION] show and hide -------------------------------------------------------------------

void MainObject::show() {
  play_sound(config_ptr->audio.intro);
  Visit::show();
  // The tutorial is given hud_view, so its steps come after Visit::show.
  if (view::tutorial::running())
    view::tutorial::steps(data, hud_view, "bayrunner", "slot_start", tutorial_game());
  // Only a fresh entry restarts the session's spin count; a return from the bonus carries on with
  // the old count.
  if (!data.game_continue) {
    session_spin_count = 0;
    return;
  }
  // Back from the bonus: the kept spin completes, its award now played.
  Json kept = *data.game_result;
  // The kept spin is copied out and the hand-over cleared before it is parsed, so a result that
  // turns out unusable is not tried again on the next show.
  data.game_result = Json();
  data.game_continue = false;
  std::string error;
  auto back = core::read_results(kept, game_record, bonus_check(config_ptr->game_path), &error);
  // An award still pending here would lead straight back into the bonus, so such a spin is logged
  // and dropped rather than resumed.
  if (!back || bonus_pending(back->bonus_award)) {
    spdlog::warn("slot: the spin back from the bonus is unusable ({})",
                 back ? "bonus not complete" : error);
    return;
  }
  resume_spin(std::move(*back), std::move(kept));
}

void MainObject::hide() {
  payline_control->clear_lines();
  hide_cycle();
  // Zeroed so that the next start_reels registers a listener again, since it does so only when no
  // handle is held.
  frame_listener_ = 0;
  // The display is stopped but kept; clear_line_displays or the destructor drops it.
  if (payline_win_widget) payline_win_widget->stop();
}

// [SECTION] console and lines ---------------------------------------------------------------

void MainObject::show_bet(std::int64_t bet, int lines) {
  // The fields show credits: the line bet and the whole stake.
  console->bet_line_update(bet);
  console->payline_update(lines);
  console->bet_total_update(bet, lines);
}

void MainObject::show_win(std::int64_t win) {
  console->win_update(win);
}

void MainObject::console_controls(core::Controls controls) {
  if (controls == core::Controls::Locked)
    console->disable();
  else
    console->enable();
}

void MainObject::console_play_mode(view::tutorial::PlayMode mode) {
  console->play_mode(mode == view::tutorial::PlayMode::Auto ? core::PlayMode::Auto
                                                            : core::PlayMode::Normal);
}

void MainObject::console_play_release() {
  console->play_release();
}

bool MainObject::auto_mode() const {
  // The console holds the one copy of the play mode, so the flag is read from there each time.
  return console->play_auto;
}

void MainObject::bet_sound(int position) {
  // Ten sounds, three rounds of them; none past the 30th choice.
  if (position > 30) return;
  // Positions start at 1: choice 1 takes entry 0, choice 10 entry 9, and choice 11 wraps to entry
  // 0 again.
  play_sound(config_ptr->audio.bet_list[static_cast<std::size_t>((position - 1) % 10)]);
}

void MainObject::lines_sound(int lines) {
  const auto& list = config_ptr->audio.payline_list;
  // With ten sounds, 20 lines play entry 9 and 0 lines play entry 0. The list must not be empty,
  // or the upper bound would fall below the lower one.
  play_sound(
      list[static_cast<std::size_t>(std::clamp(lines, 1, static_cast<int>(list.size())) - 1)]);
}

void MainObject::bet_max_sound() {
  play_sound(config_ptr->audio.payline_list.back());
}

void MainObject::preview_lines(int lines) {
  payline_control->draw_lines(lines);
}

void MainObject::boost_button_press() {
  play_sound(config_ptr->audio.button);
  view::dialog::boost(data, hud_view);
}

void MainObject::clear_line_displays() {
  if (payline_win_widget) {
    // The stepping ends before the widget is destroyed, and the line still on show is taken off
    // explicitly.
    payline_win_widget->stop();
    payline_win_widget->line_remove();
    payline_win_widget.reset();
  }
  payline_control->clear_lines();
}

// [SECTION] spin ----------------------------------------------------------------------------

void MainObject::request(std::int64_t bet, int lines, std::function<void(const Json&)> ok,
                         std::function<void()> fail) {
  // The callbacks are moved into the request's closures, so they do not depend on this call's
  // arguments staying alive; the failure path drops the network event because fail takes nothing.
  api().slot_play(
      parameter().device_id, game_record.id, bet, lines,
      [ok = std::move(ok)](const Json& reply) { ok(reply); },
      [fail = std::move(fail)](const platform::http::NetworkEvent&) { fail(); });
}

std::optional<core::Results> MainObject::read(const Json& results, std::string* error) {
  // The reply is checked against this game's record and the title's own bonus check, and show uses
  // the same call for a kept spin.
  return core::read_results(results, game_record, bonus_check(config_ptr->game_path), error);
}

void MainObject::start_reels() {
  // An earlier spin may have broken the chain, so it is restored before a reel can stop.
  bonus_valid = true;
  // Needs result to be filled, as it is read without a test. The reply's stops count from 0 and
  // play is given one more: a stop of 0 is passed as 1.
  for (int k = 0; k < core::kReelCount; ++k)
    reel_list[static_cast<std::size_t>(k)]->play(result->reel_spin[static_cast<std::size_t>(k)] +
                                                 1);
  // One listener serves all the reels, and a handle already held means it is running; a second one
  // would update each reel twice per frame.
  if (!frame_listener_)
    frame_listener_ = platform::runtime().add_frame_listener(
        [this](double) {
          for (auto& reel : reel_list) reel->update();
        },
        &lifetime());
}

void MainObject::stop_reels() {
  // Clearing the handle afterwards makes a repeated stop harmless and lets the next start register
  // anew.
  if (frame_listener_) platform::runtime().remove_frame_listener(frame_listener_);
  frame_listener_ = 0;
}

// The win sound and line display depend on a positive win, but play_complete goes to every reel
// after a losing spin too.
void MainObject::show_outcome(const core::Results& r, core::WinLines lines) {
  if (r.win > 0) {
    play_sound(config_ptr->audio.win);
    const bool one_at_a_time = lines == core::WinLines::OneAtATime;
    payline_win_widget = std::make_unique<core::PaylineWin>(
        generic_5x5::line_table(*config_ptr), game_record, r,
        one_at_a_time ? core::WinDisplay::Iterate : core::WinDisplay::All);
    // The display's group joins the main view before stepping begins; with all lines shown at once
    // there is nothing to step.
    view->insert(payline_win_widget->view);
    if (one_at_a_time) payline_win_widget->start();
  }
  for (auto& reel : reel_list) reel->play_complete();
}

// [SECTION] bonus hand-over -----------------------------------------------------------------

void MainObject::on_bonus(const Json& award, std::function<void()> done) {
  // No bonus game in this build for the title: the spin completes at once.
  if (bonus_pending(award) && core::find_bonus(config_ptr->game_path)) {
    // done is not called on this path, because the spin stays open until show resumes it after the
    // bonus.
    bonus_game();
    return;
  }
  done();
}

void MainObject::bonus_game() {
  // The theme is dereferenced below without a test, so the caller must have found one for this
  // title first, as on_bonus does.
  const core::BonusTheme* theme = core::find_bonus(config_ptr->game_path);
  stop_reel_sound();
  // Automatic play is switched off before the scene is left, and result_json goes along so that
  // the spin can be completed later.
  console->play_mode(core::PlayMode::Normal);
  core::bonus_enter(data, *theme, result_json);
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  // The title check comes first, so a game it refuses is not parsed at all; either failure makes
  // the function return null.
  auto record =
      generic_5x5::accepts(index, game) ? core::read_game(game, core::Shape{}) : std::nullopt;
  if (!record) return nullptr;
  auto config = generic_5x5::config();
  game_core::bind_config(*config, data, index);
  // Points into the config's own symbol_list, which stays alive because the main object shares the
  // config. The index must have an entry there, since the lookup is used without a test.
  config->symbol = &config->symbol_list.find(index)->second;
  config->audio_init();
  // Bonus sounds are loaded only for titles that have a bonus game.
  if (core::find_bonus(index)) config->audio_bonus_init();
  return std::make_unique<MainObject>(data, config, std::move(*record), view);
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

void register_scene() {
  generic_5x5::register_packs();
  // The host gets the same accepts test that make_main applies, so both agree on which titles
  // belong to this engine.
  game_core::register_scene_host<MainObject>(kSceneName, "slot", &make_main, generic_5x5::accepts);
}

}  // namespace app::engine::korvane_slot::main
