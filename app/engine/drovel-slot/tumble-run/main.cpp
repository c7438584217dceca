// The Tumble Run feature screen.
//
// Index
//   [creation]   the screen: backdrop, feature image, logo, the unshown reel group, console, texts
//   [show, hide]
//   [spin cycle]
//   [replies]    the family's spin members, which nothing reaches here
//   [scene]      the scene, its refusals and its registration

#include "engine/drovel-slot/tumble-run/main.hpp"

#include <spdlog/spdlog.h>

#include <any>
#include <cmath>
#include <cstdio>

#include "app.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/bonus_award.hpp"
#include "engine/drovel-slot/tumble-run/5x5_generic/config.hpp"
#include "engine/drovel-slot/tumble-run/5x5_generic/gui.hpp"
#include "engine/drovel-slot/tumble-run/lib/console.hpp"
#include "engine/drovel-slot/tumble-run/lib/payline_control.hpp"
#include "engine/drovel-slot/tumble-run/lib/payline_win.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/slot_core/console.hpp"
#include "engine/slot_core/payline.hpp"
#include "engine/slot_core/reel.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/scene.hpp"
#include "util/json.hpp"
#include "view/hud.hpp"

namespace app::engine::drovel_slot::tumble_run::main {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace core = slot_core;
namespace gui = tumble_run::generic_5x5::gui;
namespace gui_general = assets::gui::general;
using FamilyConfig = drovel_slot::generic_5x5::Config;

constexpr assets::gui::Rgb kWhite{1, 1, 1};
constexpr assets::gui::Rgb kYellow{1, 1, 0};
// The font of the screen's texts: the family's configuration names none (the default font).
constexpr const char* kFont = "";

// The automatic delay comes from the family's configuration, so this is evaluated before the
// constructor moves that pointer away.
game_core::VisitShape visit_shape(const FamilyConfig& c) {
  game_core::VisitShape shape;
  shape.hud_kind = Parameter::typeGame;
  shape.auto_delay_ms = c.PLAY_DELAY;
  shape.session = game_core::PlaySession::None;
  return shape;
}

// The stake as it reads: a whole number in digits, any other number as short as it goes.
std::string stake_text(const Json& bet_amount) {
  // The value must be a number, which the scene checks first. An integer 250 reads "250", while
  // 2.50 reads "2.5"; `%g` keeps six significant digits.
  if (bet_amount.is_number_integer()) return bet_amount.dump();
  char text[32];
  std::snprintf(text, sizeof text, "%g", bet_amount.get<double>());
  return text;
}

}  // namespace

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<FamilyConfig> c, core::GameRecord g,
                       const Json& bet, platform::Group& scene_view)
    : SpinCycle(d, visit_shape(*c), g.id, c, scene_view, result),
      config_ptr(std::move(c)),
      game_record(std::move(g)),
      bet_amount(bet) {
  // The base's raw pointers refer to objects this screen owns, so they are set after the members
  // have taken over the configuration and the record.
  config = config_ptr.get();
  game = &game_record;
  reel_complete = [this] { on_reel_complete(); };
  max_lines = game_record.line_count;
  reel_count = game_record.reel_column_count;
  complete_delay_ms = config_ptr->PLAY_COMPLETE_DELAY;
  sounds = {config_ptr->audio.play, config_ptr->audio.reelspin, config_ptr->audio.freespin_music};
  // 1 on a screen 640 high, 1.2 on one 768 high; the layout spreads its rows by it.
  ipad_scaler = parameter().screen_h / 640;
  // Searches from the end, so the last entry flagged `bonus` wins: flags on entries 4 and 9 give
  // 9. The result counts from 1, and with no flag `bonus_symbol` stays 0.
  if (config_ptr->symbol)
    for (std::size_t i = config_ptr->symbol->size(); i > 0; --i)
      if ((*config_ptr->symbol)[i - 1].bonus) {
        bonus_symbol = static_cast<int>(i);
        break;
      }
  // The screen must be built before the lines below, which use its console and add to its view.
  open_cycle([this] { build_screen(); });
  hud_view->visible = false;
  add_texts();
  view->insert(console->view);
  // The boost countdown, when a boost runs, stands above the screen's texts.
  if (data.boost_widget && data.boost_widget->parent() == view.get()) data.boost_widget->to_front();
  game_core::running_slot<MainObject>() = this;
}

// The slot is cleared only if it still names this object, so a newer screen's entry survives. The
// lifetime that the automatic timer is bound to ends next, ahead of the widgets its callback works
// on.
MainObject::~MainObject() {
  if (game_core::running_slot<MainObject>() == this)
    game_core::running_slot<MainObject>() = nullptr;
  lifetime().end();
  payline_win_widget.reset();
  payline_control.reset();
  reel_list.clear();
  console.reset();
}

void MainObject::build_screen() {
  const Parameter& p = parameter();
  FamilyConfig& c = *config_ptr;
  const float s = ipad_scaler;

  // The view's origin is moved to the screen's centre, so the positions below are offsets from the
  // centre.
  view->x = c.center_x;
  view->y = c.center_y;
  background_image = gui::slot_background_image(c, 0, 0);
  view->insert(background_image);
  feature_image = gui::slot_feature_image(c, 0, 30);
  feature_image->x_scale = 0.65f;
  feature_image->y_scale = 0.5f;
  view->insert(feature_image);
  // The logo moves up on taller screens: y is -280 at scale 1 and -280 - 50 = -330 at scale 1.2.
  logo_image = gui::logo_image(c, -180, -280 - (250 * s - 250));
  logo_image->x_scale = 0.6f;
  logo_image->y_scale = 0.4f;
  view->insert(logo_image);

  reel_view = platform::display::new_group(nullptr);
  reel_view->set_mask(gui::slot_reel_mask(c), p.screen_w, p.screen_h);
  // The mask's vertical scale follows the screen height, with a larger factor up to 640: 640 / 835
  // * 1.2 is about 0.92, and 768 / 835 * 1.1 is about 1.01.
  reel_view->mask_y_scale = p.screen_h / 835 * (p.screen_h < 641 ? 1.2f : 1.1f);
  reel_view->y = -16;

  payline_control = lib::new_payline_control(lib::line_table(c), game_record);
  payline_control->init(view.get());

  // Just the play handler is replaced; the others keep their defaults.
  core::ConsoleMain handlers;
  handlers.play_button_press = [this] { play_button_press(); };
  console = lib::new_console(std::move(handlers), p.game_r, p.screen_h, c.console.position_x,
                             p.game_b - 407);
  // The fields are filled once the console exists. Disabling it last still leaves SPIN usable,
  // because this console's layout asks for that, so the player can start from here.
  update_fields();
  console->win_update(0);
  console->disable();
}

void MainObject::add_texts() {
  const Parameter& p = parameter();
  const float s = ipad_scaler;
  // Offsets that push the rows outwards on taller screens; all are 0 at scale 1. At 1.2 they are
  // -24, -50 and 25, so the stake label moves from -130 to -154, the title from -300 to -350 and
  // "End of" from 155 to 180.
  const float amounts = -(120 * s - 120), head = -(250 * s - 250), foot = 125 * s - 125;
  // Inserts the text and also returns it, so `texts` keeps a handle for later changes.
  const auto add = [this](const std::string& text, float x, float y, float size,
                          assets::gui::Rgb colour) {
    auto t =
        gui_general::text_shadow(assets::gui::Entry{text, 1, 1}, x, y, 0, 0, kFont, size, colour);
    view->insert(t);
    return t;
  };
  texts.stake_label = add(kStake, -p.game_r / 5.2f, -130 + amounts, 30, kWhite);
  texts.stake = add(stake_text(bet_amount), -p.game_r / 5.2f, -100 + amounts, 30, kYellow);
  texts.multiplier_label = add(kMultiplier, 0, -130 + amounts, 30, kWhite);
  texts.multiplier_x = add("x", -25, -100 + amounts, 25, kYellow);
  texts.multiplier = add("0", 0, -100 + amounts, 30, kYellow);
  texts.bank_label = add(kTotalBank, p.game_r / 5.2f, -130 + amounts, 30, kWhite);
  texts.bank = add("0", p.game_r / 5.2f, -100 + amounts, 30, kYellow);
  texts.title = add("Tumble Run", p.game_r / 6, -300 + head, 35, kWhite);
  texts.title_feature = add("Feature", p.game_r / 6, -270 + head, 35, kWhite);
  texts.end_of = add("End of", p.game_r / 10, 155 + foot, 22, kWhite);
  texts.end_feature = add("Feature", p.game_r / 10, 170 + foot, 22, kWhite);
}

// [SECTION] show, hide ----------------------------------------------------------------------

void MainObject::show() {
  // A scene left for this one gave up the same configuration as it hid; it runs on here.
  globals().config = config_ptr;
  play_sound(config_ptr->audio.intro);
}

// The scene destroys this object right after the call, so lines, sound and cycle are stopped
// first. The timer's id is just forgotten in this method; the timer itself is bound to the
// lifetime that the destructor ends.
void MainObject::hide() {
  payline_control->clear_lines();
  stop_reel_sound();
  hide_cycle();
  play_auto_timer = 0;
  if (payline_win_widget) payline_win_widget->stop();
}

// [SECTION] spin cycle ----------------------------------------------------------------------

void MainObject::play_button_press() {
  // While `auto_delay` is set, a press clears `playing` and does nothing more: no count, no sound
  // and no new timer. This is also how the repeating cycle below comes to a halt.
  if (auto_delay) {
    playing = false;
    return;
  }
  session_spin_count += 1;
  playing = true;
  hud_view->setEnabled(false);
  console->play_button->set_enabled(false);
  play_sound(config_ptr->audio.play);
  play_auto();
}

// Together with `play_button_press` this forms a loop: the timer fires once after `kCycleMs` and
// presses the button, and the press arms the next timer. Each pass adds one to
// `session_spin_count`, and no request is sent along this path.
void MainObject::play_auto() {
  // A press that comes while a timer is pending replaces it, so two loops never run side by side.
  if (play_auto_timer) platform::runtime().cancel_timer(play_auto_timer);
  play_auto_timer = platform::timer::perform_with_delay(
      kCycleMs,
      [this](const platform::TimerEvent&) {
        // Cleared before the press, which leads back into `play_auto`; otherwise that would try to
        // cancel the timer that is now firing.
        play_auto_timer = 0;
        play_button_press();
      },
      1, &lifetime());
}

// [SECTION] replies -------------------------------------------------------------------------

void MainObject::request(std::int64_t bet, int lines, std::function<void(const Json&)> ok,
                         std::function<void()> fail) {
  // Both callbacks are moved into the handlers, since the reply comes after this method has
  // returned. The failure handler drops the network event, so `fail` learns no cause.
  api().drovel_slot_play(
      parameter().device_id, game_record.id, bet, lines, core::Console::reelstop_option(),
      [ok = std::move(ok)](const Json& reply) { ok(reply); },
      [fail = std::move(fail)](const platform::http::NetworkEvent&) { fail(); });
  // The option is cleared after the call above has read it, so it applies to one request and not
  // to the next.
  core::Console::set_reelstop_option("");
}

std::optional<core::Results> MainObject::read(const Json& results, std::string* error) {
  // No bonus opens here: a usable award completes at once.
  return core::read_results(
      results, game_record, [](const Json& a) { return award_playable(a, std::string(), 0); },
      error);
}

void MainObject::console_controls(core::Controls controls) {
  if (controls == core::Controls::Locked)
    console->disable();
  else
    console->enable();
}

// The console holds the automatic flag; no second copy is kept here that could drift from it.
bool MainObject::auto_mode() const {
  return console->play_auto;
}

// Any mode other than `Auto` becomes `Normal`.
void MainObject::console_play_mode(view::tutorial::PlayMode mode) {
  console->play_mode(mode == view::tutorial::PlayMode::Auto ? core::PlayMode::Auto
                                                            : core::PlayMode::Normal);
}

void MainObject::console_play_release() {
  console->play_release();
}

void MainObject::show_bet(std::int64_t bet, int lines) {
  console->bet_line_update(bet);
  console->payline_update(lines);
  console->bet_total_update(bet, lines);
}

void MainObject::show_win(std::int64_t win) {
  console->win_update(win);
}

// The widget is null after a spin without a win, since `show_outcome` creates it only for a win
// above 0. When there is one, its cycle stops and its lines are removed before it is destroyed.
void MainObject::clear_wins() {
  if (payline_win_widget) {
    payline_win_widget->stop();
    payline_win_widget->line_remove();
    payline_win_widget.reset();
  }
  payline_control->clear_lines();
}

void MainObject::start_reels() {
  bonus_valid = true;
  // No reels stand here: the spin completes as its reels would have.
  if (reel_list.empty()) {
    // Stands for the last reel's turn: with 5 reels the index is 4, and the one call below
    // completes the spin.
    reel_complete_index = reel_count - 1;
    on_reel_complete();
    return;
  }
  // The result's stops count from 0 and the reels' from 1, so stop 0 is played as 1. `result` must
  // be set by now and hold a stop for each reel in the list.
  for (std::size_t k = 0; k < reel_list.size(); ++k) reel_list[k]->play(result->reel_spin[k] + 1);
}

// The lines appear for a win above 0, but the reels' win step runs in either case. One-at-a-time
// display needs `start()` to begin its cycle; showing all lines at once does not.
void MainObject::show_outcome(const core::Results& r, core::WinLines lines) {
  if (r.win > 0) {
    play_sound(config_ptr->audio.win);
    const bool one_at_a_time = lines == core::WinLines::OneAtATime;
    payline_win_widget =
        lib::new_payline_win(lib::line_table(*config_ptr), game_record, r,
                             one_at_a_time ? core::WinDisplay::Iterate : core::WinDisplay::All);
    view->insert(payline_win_widget->view);
    if (one_at_a_time) payline_win_widget->start();
  }
  for (auto& reel : reel_list) reel->play_complete();
}

// The award itself is ignored. Automatic play is switched off, and `done` is called before this
// returns, so the cycle goes on without waiting.
void MainObject::on_bonus(const Json&, std::function<void()> done) {
  stop_reel_sound();
  console->play_mode(core::PlayMode::Normal);
  done();
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

// Goes back to the lobby through the transition scene.
void back_to_lobby(Data* data) {
  // Without data there is nowhere to record the destination, so nothing happens. The destination
  // is stored before the change of scene is requested, and the request is posted so that it runs
  // after the current scene callback rather than inside it. `data` must outlive that post.
  if (!data) return;
  data->scene = SceneRef("scene.lobby");
  platform::runtime().post([data] {
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::Fade, 200, std::any(data)});
  });
}

// Owns the screen's main object from `create` until the hide has finished. If `create` refuses,
// `main_` stays null and both `show` and `hide` return at once.
class TumbleRunScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    // The cast gives null when another kind of configuration is in force, which leads to the
    // refusal below.
    auto config = std::dynamic_pointer_cast<FamilyConfig>(globals().config);
    Data* data = config ? config->data : nullptr;
    const Params* params = platform::scene_param<Params>(ev.params);
    // The stake must be a finite number. The type is tested first, because `get<double>` throws on
    // a value such as a string.
    const bool stake =
        params && params->bet_amount.is_number() && std::isfinite(params->bet_amount.get<double>());
    std::optional<core::GameRecord> record;
    std::string index;
    if (config && data) {
      // The record is read only once the family accepts the game and an art pack is found for its
      // index, because the pack determines the shape the record is read against.
      index = jsn::get_str(*data->game, "index");
      const auto* pack = drovel_slot::generic_5x5::accepts(index, *data->game)
                             ? game_core::packs::find<drovel_slot::generic_5x5::TitleArt>(index)
                             : nullptr;
      if (pack) record = core::read_game(*data->game, drovel_slot::generic_5x5::shape_of(*pack));
    }
    if (!record || !stake) {
      spdlog::warn("tumble run: {}", !config   ? "the family's configuration is not in force"
                                     : !record ? "the game record is not playable"
                                               : "no stake given");
      // The data may be missing along with the configuration, so the App's own is the fallback for
      // the way back.
      back_to_lobby(data ? data : App::current().data());
      return;
    }
    // The order matters from here on. The configuration is bound first, then given its art list,
    // which the main object searches for the bonus symbol. The skin may change `game_path`, so it
    // loads before the sounds, and the sounds load before the main object copies some of them.
    game_core::bind_config(*config, *data, index);
    // `index` must be a key of `symbol_list`. The pointer leads into the map's own entry, which
    // stays in place when other keys are added.
    config->symbol = &config->symbol_list.find(index)->second;
    // Called for its effect alone: the first visit builds the run's record, while the screen goes
    // on using the family's configuration.
    tumble_run::generic_5x5::config_t();
    gui::load(*config);
    config->audio_init();
    main_ =
        std::make_unique<MainObject>(*data, config, std::move(*record), params->bet_amount, view());
  }

  // Both phases of a show arrive here; acting on `Did` alone starts the intro once, after the
  // transition.
  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    main_->show();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    main_->hide();
    // Destroying the object clears the running slot and frees the widgets, so a later visit has to
    // go through `create` again.
    main_.reset();
  }

 private:
  std::unique_ptr<MainObject> main_;
};

}  // namespace

// Null while no screen stands, as the destructor empties the slot.
MainObject* running() {
  return game_core::running<MainObject>();
}

// The factory makes a new scene object on each call, so no main object is carried over from one to
// another.
void register_scene() {
  platform::scenes().register_scene(std::string(kSceneName),
                                    [] { return std::make_unique<TumbleRunScene>(); });
}

}  // namespace app::engine::drovel_slot::tumble_run::main
