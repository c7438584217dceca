// The board-bonus family's scene.
//
// Index
//   [creation]            the screen: backgrounds, reel frame, masked reels, markers, console
//   [show and hide]
//   [console and lines]   bet fields, sounds, the preview and the win lines
//   [spin]                the request, the reels, the outcome
//   [bonuses]             the hand-over, Pick a Win, the board's completion
//   [scene]               the scene and its registration

#include "engine/drovel-slot/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "app.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/5x5_generic/gui.hpp"
#include "engine/drovel-slot/board/main.hpp"
#include "engine/drovel-slot/bonus_award.hpp"
#include "engine/drovel-slot/gamble/main.hpp"
#include "engine/drovel-slot/lib/console.hpp"
#include "engine/drovel-slot/lib/payline_control.hpp"
#include "engine/drovel-slot/lib/payline_win.hpp"
#include "engine/drovel-slot/lib/reel.hpp"
#include "engine/drovel-slot/tumble-run/main.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/slot_core/bonus.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/reel.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::drovel_slot::main {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace core = slot_core;
namespace audio = platform::audio;
namespace gui = generic_5x5::gui;
namespace gui_general = assets::gui::general;

constexpr int kMusicChannel = 1;
constexpr double kMusicFadeMs = 2000;
constexpr platform::Color kYellow{1, 1, 0, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

// Runs while the base class is being constructed, before config_ptr is set, so it takes the config
// as an argument and reads no member.
game_core::VisitShape visit_shape(const generic_5x5::Config& c) {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeGame;
  shape.auto_delay_ms = c.PLAY_DELAY;
  shape.competition = game_core::CompetitionLayout::Across;
  return shape;
}

}  // namespace

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<generic_5x5::Config> c, core::GameRecord g,
                       const generic_5x5::TitleArt& pack, platform::Group& scene_view)
    : SpinCycle(d, visit_shape(*c), g.id, c, scene_view, result),
      config_ptr(std::move(c)),
      game_record(std::move(g)),
      board_award(pack.board_award) {
  // The reels and symbols read these plain pointers, which point at this object's own members. The
  // parameters c and g have been moved from by now, so the rest of the body uses the members
  // instead.
  config = config_ptr.get();
  game = &game_record;
  // Pack symbols and record symbols are matched by position, and the shorter list ends the walk. A
  // board record that cannot be read leaves no boards, and read() passes that count of 0 to the
  // award check.
  for (std::size_t i = 0; i < pack.symbols.size() && i < game_record.symbol_list.size(); ++i)
    if (pack.symbols[i].board)
      boards = generic_5x5::read_boards(game_record.symbol_list[i].record)
                   .value_or(std::vector<std::array<std::int64_t, 18>>{});
  reel_complete = [this] { on_reel_complete(); };
  collect_safe = [this](core::Symbol& s, platform::Group& reel) { symbol_touch_function(s, reel); };
  max_lines = game_record.line_count;
  reel_count = game_record.reel_column_count;
  complete_delay_ms = config_ptr->PLAY_COMPLETE_DELAY;
  big_win_items = core::BigWinItems::None;
  hilo = game_core::HiLoOffer::None;
  sounds = {config_ptr->audio.play, config_ptr->audio.reelspin, config_ptr->audio.freespin_music};
  // The callbacks, limits and sounds are set before this call, so they are in place whenever the
  // cycle runs the screen builder.
  open_cycle([this] { build_screen(); });
  running_main() = this;
}

MainObject::~MainObject() {
  // A newer visit may have registered itself before this one is destroyed, so the pointer is
  // cleared only if it still names this object.
  if (running_main() == this) running_main() = nullptr;
  // Ending the lifetime first keeps guarded timers and listeners from running into half-destroyed
  // members. The labels go before the reels because remove_labels() may follow raw pointers to the
  // reels' symbols.
  lifetime().end();
  remove_labels();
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
  background_image = gui::slot_background_image(c, 0, 0);
  view->insert(background_image);
  background_freespin_image = gui::slot_background_freespin_image(c, 0, 0);
  background_freespin_image->visible = false;
  view->insert(background_freespin_image);

  reel_image = gui::slot_reel_image(c, 0, -24);
  // The frame's share of the width changes in a step: a game_r of 960 gives 960 / 1.6 = 600, and
  // 1200 gives 1200 / 1.5 = 800. The height follows the screen height, with 698 as the base, and
  // is then enlarged by a tenth.
  reel_image->set_width(p.game_r < 961 ? p.game_r / 1.6f : p.game_r / 1.5f);
  reel_image->set_height(reel_image->height() * p.screen_h / 698 * 1.1f);
  view->insert(reel_image);

  reel_view = platform::display::new_group(view.get());
  for (int k = 0; k < core::kReelCount; ++k) {
    const auto& at = c.reel_position[static_cast<std::size_t>(k)];
    // Reel ids count from 1 while the positions, strips and targets count from 0. The strip is
    // passed by value, so the reel gets its own copy and the game record stays unchanged.
    reel_list.push_back(lib::new_reel(*this, *reel_view, k + 1,
                                      game_record.reel_list[static_cast<std::size_t>(k)], at.x,
                                      at.y, kReelTargets[k]));
  }
  // The window of the three rows over the five reels; a real mask file brings its own size.
  const float window_w =
      c.reel_position[4].x - c.reel_position[0].x + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  // The row positions are centres, so one row pitch is added to cover half a row above the first
  // and half below the third. With rows at -100, 0 and 100 the height is 200 + 100 = 300.
  const float window_h = c.SYMBOL_LINE_3 - c.SYMBOL_LINE_1 + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  reel_view->set_mask(gui::slot_reel_mask(c), window_w, window_h);
  reel_view->mask_y = c.reel_position[0].y;
  reel_view->mask_y_scale = p.screen_h / 698;
  reel_view->y = -10;

  // The two markers mirror each other about the centre. A game_r of 1300 puts them at -1000 + 425
  // = -575 and at 575.
  reelline_left_image = gui::slot_reelline_left_image(c, -p.game_r / 1.3f + 425, -20);
  view->insert(reelline_left_image);
  reelline_right_image = gui::slot_reelline_right_image(c, p.game_r / 1.3f - 425, -20);
  view->insert(reelline_right_image);
  payline_control = lib::new_payline_control(c, game_record);
  payline_control->init(view.get());

  // The handlers are matched by position, not by name: bet, lines, maximum bet, play, boost.
  // Swapping two of them still compiles but crosses the buttons.
  core::ConsoleMain handlers{
      [this] { bet_button_press(); },
      [this] { payline_button_press(); },
      [this] { bet_max_button_press(); },
      [this] {
        // Amounts from the last pick stay over the reels after the bonus ends, so a press on play
        // clears them. request() clears them too, for a spin begun in another way.
        remove_labels();
        play_button_press();
      },
      [this] { boost_button_press(); },
  };
  console = lib::new_console(std::move(handlers), p.game_r, c.console.position_x, p.game_b - 407);
  update_fields();
  console->win_update(0);
  view->insert(console->view);
}

// [SECTION] show and hide -------------------------------------------------------------------

void MainObject::show() {
  play_sound(config_ptr->audio.intro);
  Visit::show();
  // This scene's bonuses never leave a spin pending; one left by another scene is not ours.
  session_spin_count = 0;
}

// Stops what belongs to the visit but keeps the screen objects. Ids are zeroed once their listener
// or sound is stopped, so a second hide does not stop them again. The win widget is only stopped
// here; payline_widget_clear() and the destructor are what drop it.
void MainObject::hide() {
  payline_control->clear_lines();
  if (frame_listener_) platform::runtime().remove_frame_listener(frame_listener_);
  frame_listener_ = 0;
  stop_reel_sound();
  symbol_flag = false;
  if (pick_win_audio) audio::stop(pick_win_audio);
  pick_win_audio = 0;
  remove_labels();
  hide_cycle();
  if (payline_win_widget) payline_win_widget->stop();
}

// [SECTION] console and lines ---------------------------------------------------------------

void MainObject::show_bet(std::int64_t bet, int lines) {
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

bool MainObject::auto_mode() const {
  return console->play_auto;
}

void MainObject::console_play_mode(view::tutorial::PlayMode mode) {
  console->play_mode(mode == view::tutorial::PlayMode::Auto ? core::PlayMode::Auto
                                                            : core::PlayMode::Normal);
}

void MainObject::console_play_release() {
  console->play_release();
}

void MainObject::bet_sound(int position) {
  // Ten sounds, three rounds of them; none past the 30th choice.
  if (position < 1 || position > 30) return;
  // Folds the choice onto entries 1 to 10: 14 gives 4, 21 gives 1, and 10, 20 and 30 all give 10.
  // The index below therefore stays within 0 to 9.
  const int entry = position > 20 ? position - 20 : position > 10 ? position - 10 : position;
  play_sound(config_ptr->audio.bet_list[static_cast<std::size_t>(entry - 1)]);
}

void MainObject::lines_sound(int lines) {
  const auto& list = config_ptr->audio.payline_list;
  // Line counts start at 1, so count 1 plays entry 0. A count outside the list plays nothing.
  if (lines >= 1 && lines <= static_cast<int>(list.size()))
    play_sound(list[static_cast<std::size_t>(lines - 1)]);
}

void MainObject::bet_max_sound() {
  play_sound(config_ptr->audio.bet_list.back());
  play_sound(config_ptr->audio.payline_list.back());
}

void MainObject::preview_lines(int lines) {
  payline_control->draw_lines(lines);
}

void MainObject::boost_button_press() {
  play_sound(config_ptr->audio.button);
  view::dialog::boost(data, hud_view);
}

// The widget is stopped before its lines are removed and it is destroyed, so its one-at-a-time
// display is no longer running when they go. Preview lines are cleared even when there is no
// widget.
void MainObject::payline_widget_clear() {
  if (payline_win_widget) {
    payline_win_widget->stop();
    payline_win_widget->line_remove();
    payline_win_widget.reset();
  }
  payline_control->clear_lines();
}

// [SECTION] spin ----------------------------------------------------------------------------

void MainObject::request(std::int64_t bet, int lines, std::function<void(const Json&)> ok,
                         std::function<void()> fail) {
  remove_labels();
  api().drovel_slot_play(
      parameter().device_id, game_record.id, bet, lines, core::Console::reelstop_option(),
      [ok = std::move(ok)](const Json& reply) { ok(reply); },
      [fail = std::move(fail)](const platform::http::NetworkEvent&) { fail(); });
  // The option has already been read into the request above. Clearing it here makes one choice
  // count for one spin.
  core::Console::set_reelstop_option("");
}

std::optional<core::Results> MainObject::read(const Json& results, std::string* error) {
  const std::size_t board_count = boards.size();
  // The award name and the board count are copied into the check, so the check holds no reference
  // to this object.
  const std::string award = board_award;
  return core::read_results(
      results, game_record,
      [award, board_count](const Json& a) { return award_playable(a, award, board_count); }, error);
}

void MainObject::start_reels() {
  // A new session starts its win afresh, as its count.
  if (session() == core::FreespinSession::Begin) freespin_win = 0;
  // The result must be set before this runs. Strip entries count from 1, so a reply's stop of 0
  // goes to the reel as 1.
  for (int k = 0; k < core::kReelCount; ++k)
    reel_list[static_cast<std::size_t>(k)]->play(result->reel_spin[static_cast<std::size_t>(k)] +
                                                 1);
  // One listener moves all the reels. It is added only if none is registered, as a second one
  // would update each reel twice per frame.
  if (!frame_listener_)
    frame_listener_ = platform::runtime().add_frame_listener(
        [this](double) {
          for (auto& reel : reel_list) reel->update();
        },
        &lifetime());
}

void MainObject::stop_reels() {
  if (frame_listener_) platform::runtime().remove_frame_listener(frame_listener_);
  // Zeroing the id lets start_reels() add the listener again and makes a repeated stop harmless.
  frame_listener_ = 0;
}

void MainObject::show_outcome(const core::Results& r, core::WinLines lines) {
  if (r.win > 0) {
    play_sound(config_ptr->audio.win);
    const bool one_at_a_time = lines == core::WinLines::OneAtATime;
    // The same flag picks the display and decides whether it is started: the widget showing all
    // lines at once is inserted but never started here.
    payline_win_widget =
        lib::new_payline_win(*config_ptr, game_record, r,
                             one_at_a_time ? core::WinDisplay::Iterate : core::WinDisplay::All);
    view->insert(payline_win_widget->view);
    if (one_at_a_time) payline_win_widget->start();
  }
  // This stands outside the win check, so a scatter winner animates even when the spin pays 0. A
  // safe reported here before on_bonus() has stored its completion is refused by
  // symbol_touch_function() and is collected by the second pass in on_bonus().
  for (auto& reel : reel_list) lib::play_complete(*this, *reel);
}

// [SECTION] bonuses -------------------------------------------------------------------------

bool MainObject::pending(const char* name) const {
  // The check for a result comes first because the other two read through it. Once bonus_end() has
  // marked the award complete, this is meant to turn false for it.
  return result && core::bonus_pending(result->bonus_award) &&
         jsn::get_str(result->bonus_award, "name") == name;
}

void MainObject::on_bonus(const Json& award, std::function<void()> done) {
  const std::string name = jsn::get_str(award, "name");
  const bool safe = name == kSafeAward;
  // A title without a board has an empty award name. Testing for that keeps an award with no name
  // from matching it.
  const bool board = !board_award.empty() && name == board_award;
  // An award that is already finished, or that is neither of this scene's two kinds, completes the
  // spin at once, so the cycle does not wait for a bonus that will not open.
  if (!core::bonus_pending(award) || (!safe && !board)) {
    done();
    return;
  }
  // Stored before the reels are walked below, because symbol_touch_function() refuses safes while
  // no completion is waiting.
  bonus_done_ = std::move(done);
  stop_reel_sound();
  // Auto play is remembered and switched off so that it does not run on during the bonus;
  // bonus_end() switches it back on.
  auto_flag = console->play_auto;
  console->play_mode(core::PlayMode::Normal);
  if (board) {
    bonus_game();
    return;
  }
  for (auto& reel : reel_list) lib::play_complete(*this, *reel);
  // Too few safes to pick from: the play finishes without a pick.
  if (!picking) bonus_end();
}

void MainObject::bonus_game() {
  board::Params params;
  // The board is an overlay with its own course, so its handler is guarded by this visit's
  // lifetime and does not reach a destroyed object.
  params.complete_handler = lifetime().guard([this] { bonus_game_remove(); });
  params.win_amount = result->bet;
  params.bonus_award = result->bonus_award;
  params.boards = boards;
  params.config = config_ptr;
  if (!board::open(std::move(params), kBoardFadeMs)) {
    spdlog::warn("slot: the board could not be opened");
    // With no board there is nobody to call the completion handler, so the bonus is ended here and
    // the spin can still finish.
    bonus_end();
  }
}

void MainObject::bonus_game_remove() {
  // bonus_end() takes the stored completion away, so a second report from the board finds none and
  // is ignored.
  if (!bonus_done_) return;
  bonus_end();
}

void MainObject::gamble_game_remove() {
  console->view->visible = true;
  if (hud_view) {
    hud_view->visible = true;
    hud_view->update();
    hud_view->setEnabled(true);
  }
  // The value is unset until a gamble has had a reply; in that case the win field keeps the amount
  // it already shows.
  if (gamble_win) console->win_update(*gamble_win);
  console->enable();
}

// The common end of both bonuses. Auto play, music and the completion marks are put right before
// the completion is called, because the cycle may go on to the next spin from inside that call.
void MainObject::bonus_end() {
  if (auto_flag) {
    auto_flag = false;
    console->play_mode(core::PlayMode::Auto);
  }
  // The visible free-spin background serves as the sign that free spins are under way, so an
  // ordinary spin gets no free-spin music here.
  if (background_freespin_image && background_freespin_image->visible && sounds.freespin_music) {
    audio::set_volume(1, kMusicChannel);
    freeplay_channel = audio::play(
        sounds.freespin_music,
        {.channel = kMusicChannel, .loops = audio::kLoopForever, .fade_in_ms = kMusicFadeMs});
  }
  // The award exists twice, in the parsed results and in the raw reply. Both copies are marked, so
  // whichever is read next shows the bonus as finished.
  if (result && result->bonus_award.is_object()) result->bonus_award["complete"] = true;
  if (result_json.contains("bonus_award") && result_json["bonus_award"].is_object())
    result_json["bonus_award"]["complete"] = true;
  // Moved out and cleared before the call, so that the completion runs once and may itself lead to
  // a new bonus that stores its own. The explicit null is needed because a moved-from
  // std::function has no guaranteed state.
  auto done = std::move(bonus_done_);
  bonus_done_ = nullptr;
  if (done) done();
}

void MainObject::symbol_touch_function(core::Symbol& symbol, platform::Group& reel) {
  if (!pending(kSafeAward) || !bonus_done_ || picking) return;
  // The count must lie within 1 to 15; a missing or other value collects nothing, and on_bonus()
  // then ends the bonus without a pick.
  const auto count = jsn::as_whole(jsn::field(result->bonus_award, "symbol_count"), 1, 15);
  if (!count || symbol_number >= *count) return;
  symbol_number += 1;
  symbol_flag = true;
  // symbol_holder and text_holder grow together, so one index names a safe and its label in both.
  // The symbol and its group are kept as raw pointers, valid only while the reels keep them. The
  // stored position is where later labels are placed.
  symbol_holder.push_back({&symbol, &reel, symbol.x, symbol.y});
  auto label = gui_general::text_shadow(assets::gui::Entry{"Pick a Win", 1, 1}, symbol.x, symbol.y,
                                        0, 0, "", 26, {1, 1, 0});
  reel.insert(label);
  text_holder.push_back(std::move(label));
  // With a symbol_count of 3, the third safe opens the pick and a fourth report returns at the
  // picking test above.
  if (symbol_number == *count) pick_touchable();
}

void MainObject::pick_touchable() {
  picking = true;
  for (std::size_t i = 0; i < symbol_holder.size(); ++i) {
    core::Symbol* s = symbol_holder[i].symbol;
    safe_listeners_.push_back(
        s->view->add_touch_listener([this, i](const platform::TouchEvent& ev) {
          // Only the start of a touch counts, and only while the pick is open, so one gesture
          // cannot pick twice. The captured index ties the touch to its safe.
          if (ev.phase != platform::TouchPhase::Began || !picking) return false;
          pick(i);
          return true;
        }));
  }
  label_motion();
  audio::stop(0);
  // Both remembered channels are forgotten along with the stop, so an old id is not used on
  // whatever plays there next.
  freeplay_channel = 0;
  play_channel = 0;
  if (config_ptr->audio.pick_a_win_music)
    pick_win_audio =
        audio::play(config_ptr->audio.pick_a_win_music, {.loops = audio::kLoopForever});
}

// Bobs the labels: 500 ms up by 10, 500 ms back to 0, then the same again. Only the last label
// carries a completion, so a single chain drives them all instead of one per label. Clearing
// symbol_flag or emptying the label list ends the loop at its next start.
void MainObject::label_motion() {
  if (!symbol_flag || text_holder.empty()) return;
  auto sink = lifetime().guard([this] {
    for (std::size_t i = 0; i < text_holder.size(); ++i) {
      platform::TweenParams down;
      down.y = 0;
      down.time = kLabelMs;
      if (i + 1 == text_holder.size())
        down.on_complete = lifetime().guard([this](platform::DisplayObject&) { label_motion(); });
      platform::transition::to(text_holder[i], down);
    }
  });
  for (std::size_t i = 0; i < text_holder.size(); ++i) {
    platform::TweenParams up;
    up.y = -kLabelRise;
    up.time = kLabelMs;
    if (i + 1 == text_holder.size())
      up.on_complete = [sink](platform::DisplayObject&) mutable { sink(); };
    platform::transition::to(text_holder[i], up);
  }
}

void MainObject::set_label(std::size_t index, const std::string& text, platform::Color color,
                           bool shown) {
  auto& label = text_holder[index];
  const Safe& at = symbol_holder[index];
  // The reel's group would go on showing the old label after the pointer is replaced, so it is
  // taken out of the display first. The index must be valid in both holders.
  if (label) label->remove_self();
  label = gui_general::text_shadow(assets::gui::Entry{text, 1, 1}, at.x, at.y, 0, 0, "", 26,
                                   {color.r, color.g, color.b});
  label->visible = shown;
  at.parent_view->insert(label);
}

void MainObject::pick(std::size_t index) {
  // Closing the pick first makes a further touch fail the listener's test. The listeners are then
  // removed and their list emptied, so remove_labels() has none left to remove.
  picking = false;
  for (std::size_t i = 0; i < symbol_holder.size() && i < safe_listeners_.size(); ++i)
    if (symbol_holder[i].symbol->view)
      symbol_holder[i].symbol->view->remove_listener(safe_listeners_[i]);
  safe_listeners_.clear();
  symbol_flag = false;
  if (pick_win_audio) audio::stop(pick_win_audio);
  pick_win_audio = 0;
  play_sound(config_ptr->audio.pick_a_win);
  play_sound(config_ptr->audio.pick_a_win_safe_open);
  symbol_holder[index].symbol->animate_start();

  const Json& award = result->bonus_award;
  // An amount that is missing or out of range is shown as 0.
  const std::int64_t win = jsn::as_whole(jsn::field(award, "win"), 0, core::kMaxAmount).value_or(0);
  set_label(index, std::to_string(win), kWhite, true);
  text_holder[index]->to_front();
  const Json& others = jsn::field(award, "value_other_list");
  // The other amounts are dealt in order to the safes not picked. With three safes, the middle one
  // picked and the list 50, 20, the first gets 50 and the third 20. A list that is too short
  // leaves an empty label, which keeps the holders in step.
  std::size_t next = 0;
  for (std::size_t i = 0; i < symbol_holder.size(); ++i) {
    if (i == index) continue;
    std::string amount;
    if (others.is_array() && next < others.size())
      amount = std::to_string(jsn::as_whole(others[next], 0, core::kMaxAmount).value_or(0));
    next += 1;
    // Made hidden now and shown by non_pick_show() after the delay, so the picked amount stands
    // alone at first.
    set_label(i, amount, kYellow, false);
  }
  // Tied to the lifetime, so the reveal, and the bonus end it calls, do not run on a destroyed
  // visit.
  platform::timer::perform_with_delay(
      kRevealMs, [this](const platform::TimerEvent&) { non_pick_show(); }, 1, &lifetime());
}

void MainObject::non_pick_show() {
  for (auto& label : text_holder)
    if (label) label->visible = true;
  bonus_end();
}

void MainObject::remove_labels() {
  for (auto& label : text_holder)
    if (label) label->remove_self();
  // Touch listeners are live only while the pick is open. At other times the symbol pointers are
  // not followed, since the reels may have moved on from those symbols.
  if (picking)
    for (std::size_t i = 0; i < symbol_holder.size() && i < safe_listeners_.size(); ++i)
      if (symbol_holder[i].symbol->view)
        symbol_holder[i].symbol->view->remove_listener(safe_listeners_[i]);
  safe_listeners_.clear();
  text_holder.clear();
  symbol_holder.clear();
  symbol_number = 0;
  symbol_flag = false;
  picking = false;
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

std::unique_ptr<MainObject> make_main(Data& data, const Json& game, const std::string& index,
                                      platform::Group& view) {
  const generic_5x5::TitleArt* pack = generic_5x5::accepts(index, game)
                                          ? game_core::packs::find<generic_5x5::TitleArt>(index)
                                          : nullptr;
  // A title that is not accepted, has no pack or whose record cannot be read gives no main object,
  // and this happens before the config is touched.
  auto record = pack ? core::read_game(game, generic_5x5::shape_of(*pack)) : std::nullopt;
  if (!record) return nullptr;
  auto config = generic_5x5::config();
  game_core::bind_config(*config, data, index);
  // The title needs an entry in symbol_list under its index. The pointer refers to the config's
  // own list, which MainObject keeps alive by sharing the config.
  config->symbol = &config->symbol_list.find(index)->second;
  // The sounds must be loaded before MainObject is built, because its constructor copies some of
  // them for the spin cycle.
  config->audio_init();
  return std::make_unique<MainObject>(data, config, std::move(*record), *pack, view);
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

void register_scene() {
  // The packs are registered first because make_main() looks its title up among them.
  generic_5x5::register_packs();
  game_core::register_scene_host<MainObject>(kSceneName, "slot", &make_main, generic_5x5::accepts);
  board::register_scene();
  gamble::register_scene();
  tumble_run::main::register_scene();
}

}  // namespace app::engine::drovel_slot::main
