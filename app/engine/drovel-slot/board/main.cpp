// The dice-race board overlay.
//
// Index
//   [opening]   the state, the music and the board's pieces
//   [turns]     a turn, its die and its steps, the landing
//   [jail]      the fight, the flicker and the verdict
//   [ending]    Collect, and a board whose turns run out
//   [scene]

#include "engine/drovel-slot/board/main.hpp"

#include <spdlog/spdlog.h>

#include "app.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/board/config.hpp"
#include "engine/drovel-slot/board/gui.hpp"
#include "engine/game_core/overlay.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "util/json.hpp"

namespace app::engine::drovel_slot::board {

namespace {

using Json = nlohmann::json;
namespace audio = platform::audio;
namespace general = assets::gui::general;

constexpr float kTextSize = 35;
constexpr assets::gui::Rgb kWhiteText{1, 1, 1};
constexpr assets::gui::Rgb kYellowText{1, 1, 0};
// The order matters: jail_open pairs these with its dark pictures by index, and jail_result picks
// one by index.
constexpr const char* kLit[3] = {"bofin", "kesk", "zub"};

// App-wide pointer to the shown board, which stays owned by its scene: create sets it, hide clears
// it and running() reads it.
struct Running {
  const Board* board = nullptr;
};

// A sound the configuration lacks is null and is skipped.
void play_sound(const audio::SoundPtr& sound) {
  if (sound) audio::play(sound);
}

// Plays the queued turns as a chain of timers. dice_spin takes a turn and spins its die,
// character_move makes one step per tick, and landed chooses what follows: the next turn, the
// Start button, the jail or the ending. The jail runs from jail through jail_open to jail_result,
// which either returns control to the player or leads to Collect. All steps share `b_`, whose
// `current` turn must stay in place until the verdict has been shown.
class BoardScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    const Params* p = platform::scene_param<Params>(ev.params);
    // c() and sounds() dereference the configuration, so nothing may be built without it.
    if (!p || !p->config) return;
    params_ = *p;
    own_config_ = std::make_shared<config::Config>();
    own_config_->audio_init();
    completion_ = game_core::overlay::Completion([handler = params_.complete_handler](const Json&) {
      if (handler) handler();
    });
    // The server paid the board with its spin: a board hidden early still completes it.
    completion_.paid([] { return Json::object(); });
    open_board();
    // Published last, once open_board has filled in the state that running() hands out.
    App::current().state<Running>().board = &b_;
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    // Clears the pointer only if it is still this board's, so another board published since then
    // keeps its place.
    if (App::current().state<Running>().board == &b_)
      App::current().state<Running>().board = nullptr;
    stop_channel(music_);
    stop_channel(running_);
    b_.cop.reset();
    b_.robber.reset();
    completion_.hidden();
  }

 private:
  const generic_5x5::Config& c() const { return *params_.config; }
  const generic_5x5::Audio& sounds() const { return params_.config->audio; }

  // Channel 0 stands for "nothing playing", and the reset makes a second stop do nothing.
  static void stop_channel(int& channel) {
    if (channel) audio::stop(channel);
    channel = 0;
  }

  // The callbacks capture `this`, so the timer is tied to the scene's lifetime().
  void after(double ms, std::function<void()> fn, int iterations = 1) {
    platform::timer::perform_with_delay(
        ms, [fn = std::move(fn)](const platform::TimerEvent&) { fn(); }, iterations, &lifetime());
  }

  assets::gui::ShadowTextPtr text(const std::string& s, float x, float y,
                                  assets::gui::Rgb color = kWhiteText) {
    auto t = general::text_shadow(assets::gui::Entry{s, 1, 1}, x, y, 0, 0, "", kTextSize, color,
                                  {0.25f, 0.25f, 0.25f});
    view().insert(t);
    return t;
  }

  // Changes what a shown text says, in its place and colour.
  static void set_text(assets::gui::ShadowTextPtr& t, const std::string& s) {
    // The text is drawn twice, as shadow and front, and both copies must change together.
    if (!t) return;
    t->text_shadow->set_text(s);
    t->text_default->set_text(s);
  }

  // [SECTION] opening -----------------------------------------------------------------------

  void open_board() {
    const Parameter& p = *c().nuv;
    b_.stake = params_.win_amount;
    // The symbol count selects the board: with three boards 3 to 5 are accepted, and 4 plays board
    // 2, stored at index 1. Any other value shows board 1 with its multipliers left at zero.
    const auto count =
        util::json::as_whole(util::json::field(params_.bonus_award, "symbol_count"), 3,
                             static_cast<std::int64_t>(params_.boards.size()) + 2);
    b_.number = count ? static_cast<int>(*count) - 2 : 1;
    if (count) b_.multipliers = params_.boards[static_cast<std::size_t>(b_.number - 1)];
    for (const BoardTurn& t : read_turns(util::json::field(params_.bonus_award, "play_list")))
      b_.play_list.push_back(t);

    audio::stop(0);
    play_sound(sounds().feature_announce);
    start_music();

    auto& v = view();
    v.x = c().center_x;
    v.y = c().center_y;
    v.insert(gui::background_image(c(), 0, 0));
    v.insert(gui::board_image(c(), 0, 0));
    v.insert(gui::multiplier_image(c(), 0, 0, b_.number));

    const Track t = track(p.game_r, p.screen_h);
    track_ = t;
    b_.message = text(kReady, -80, 272, kYellowText);
    // Kept in fields because Collect later takes the place of Start.
    start_left_ = p.game_r / 2 - 200;
    start_top_ = 240;
    b_.start_button = general::button(
        assets::gui::Entry{"Start", 1, 1}, "green", start_left_, start_top_, 180, 60,
        [this](const platform::TouchEvent&) { dice_spin(); }, 30);
    v.insert(b_.start_button);
    text("Stake", -160, -50);
    b_.stake_text = text(std::to_string(b_.stake), -160, -5);
    text("Total", 160, -50);
    b_.total_text = text("0", 160, -5);
    b_.multiplier_text = text("0", 0, 40);
    const float die_x = p.game_r / 2 - 45;
    b_.red_die = gui::dice_sprite(c(), die_x, -110, "red");
    b_.blue_die = gui::dice_sprite(c(), die_x, 10, "blue");
    // Both dice rest on six at first. "dice6" is chosen because it is the numbered sequence that
    // contains frame 6.
    for (auto* die : {&b_.red_die, &b_.blue_die}) {
      (*die)->set_sequence("dice6");
      (*die)->set_frame(6);
      v.insert(*die);
    }
    b_.start_mark = gui::character_image(c(), t.start_x, t.start_y, "x2");
    b_.start_mark->visible = false;
    v.insert(b_.start_mark);
    // The cop first, so that the robber is drawn over him.
    b_.cop = std::make_unique<Passage>(v, c(), "cop", t);
    b_.robber = std::make_unique<Passage>(v, c(), "robber", t);
  }

  // Also called by jail_result, since jail() stops the music. Without a sound `music_` stays 0.
  void start_music() {
    if (sounds().board_background)
      music_ = audio::play(sounds().board_background, {.loops = audio::kLoopForever});
  }

  // The button is gone once Collect has replaced it, hence the null check.
  void start_enabled(bool on) {
    if (b_.start_button) b_.start_button->button->set_enabled(on);
  }

  // [SECTION] turns -------------------------------------------------------------------------

  void dice_spin() {
    // Start and the timer in landed both come here, so a turn under way or an empty queue must be
    // turned away before front() is read.
    if (b_.play_list.empty() || turning_) return;
    turning_ = true;
    b_.current = b_.play_list.front();
    b_.play_list.pop_front();
    play_sound(sounds().dice_roll);
    start_enabled(false);
    b_.start_mark->visible = true;
    // The last verdict stays on view until a new turn begins.
    remove_jail_view();
    const bool robber = b_.current->character == Character::Robber;
    set_text(b_.message, robber ? "Robber Running" : "Copper Running");
    platform::SpritePtr die = robber ? b_.red_die : b_.blue_die;
    die->set_sequence("loop");
    die->play();
    // After the 500 ms spin the die settles while the steps begin. A roll of 4 gives four ticks
    // 300 ms apart, so the landing comes 1200 ms later; `steps_left` and the timer's iterations
    // must start from the same number.
    after(kDieSpinMs, [this, die] {
      const int roll = b_.current->roll;
      die->set_sequence("dice" + std::to_string(roll));
      die->play();
      if (sounds().running)
        running_ = audio::play(sounds().running, {.loops = audio::kLoopForever});
      b_.steps_left = roll;
      after(
          kStepMs, [this] { character_move(); }, roll);
    });
  }

  // Needs a current turn, so it is valid only after dice_spin has taken one.
  Passage& mover() { return b_.current->character == Character::Robber ? *b_.robber : *b_.cop; }

  void character_move() {
    if (b_.steps_left <= 0) return;
    b_.steps_left -= 1;
    Passage& who = mover();
    who.run();
    who.move();
    // Only the last step goes on to stop the run, its sound and the turn.
    if (b_.steps_left > 0) return;
    who.idle();
    stop_channel(running_);
    landed();
  }

  // The total is worked out afresh from the summed multiplier: a stake of 20 and a multiplier of 5
  // show 100.
  void show_counts() {
    b_.total = b_.stake * b_.multiplier;
    set_text(b_.multiplier_text, std::to_string(b_.multiplier));
    set_text(b_.total_text, std::to_string(b_.total));
  }

  // Clears `turning_` first, or the next dice_spin would be refused. A robber's landing scores and
  // starts the next turn by itself after 500 ms, with Start still disabled; a cop's landing gives
  // Start back, unless the jail or the end follows.
  void landed() {
    turning_ = false;
    if (b_.current->character == Character::Robber) {
      // The position indexes the 18 multipliers unchecked, so it must lie between 0 and 17.
      b_.multiplier += b_.multipliers[static_cast<std::size_t>(b_.robber->position_count)];
      show_counts();
      if (b_.play_list.empty()) {
        turns_ran_out();
        return;
      }
      after(kNextTurnMs, [this] { dice_spin(); });
      return;
    }
    start_enabled(true);
    set_text(b_.message, kReady);
    // A verdict counts on the cop's turns alone, as the robber's branch has returned by now.
    if (b_.current->result != Verdict::None) {
      set_text(b_.message, "");
      jail();
      return;
    }
    if (b_.play_list.empty()) turns_ran_out();
  }

  // [SECTION] jail --------------------------------------------------------------------------

  void jail() {
    // Silence lasts until jail_result restarts the music; after "busted" it stays off.
    stop_channel(music_);
    play_sound(sounds().punch_up);
    // landed has just enabled Start, so it is disabled again until the verdict.
    start_enabled(false);
    b_.fight = gui::jail_fight_sprite(c(), b_.robber->x, b_.robber->y);
    view().insert(b_.fight);
    b_.fight->set_sequence("once");
    b_.fight->play();
    // The delay equals the length of the fight animation.
    after(kFightMs, [this] { jail_open(); });
  }

  void jail_open() {
    play_sound(sounds().dapple_start);
    // The place is read before the sprite is released, because the cell goes exactly there.
    const float x = b_.fight->x, y = b_.fight->y;
    b_.fight->remove_self();
    b_.fight.reset();
    b_.jail_cell = gui::character_image(c(), x, y, "jail-cell");
    view().insert(b_.jail_cell);
    b_.jail_view = platform::display::new_group(&view());
    b_.jail_view->insert(gui::background_parade(c(), 0, 0));
    const char* dark[3] = {"bofin-d", "kesk-d", "zub-d"};
    for (int i = 0; i < 3; ++i) {
      // The three pictures stand at -150, 0 and 150, each lit one hidden above its dark one.
      const float px = (i - 1) * 150.f;
      b_.jail_view->insert(gui::character_image(c(), px, 0, dark[i]));
      b_.lit[static_cast<std::size_t>(i)] = gui::character_image(c(), px, 0, kLit[i]);
      b_.lit[static_cast<std::size_t>(i)]->visible = false;
      b_.jail_view->insert(b_.lit[static_cast<std::size_t>(i)]);
    }
    flicker_ = 0;
    // Zero iterations repeat without end, so jail_result has to cancel this timer by its id.
    flicker_timer_ = platform::timer::perform_with_delay(
        kFlickerMs, [this](const platform::TimerEvent&) { flicker(); }, 0, &lifetime());
    after(kVerdictMs, [this] { jail_result(); });
  }

  void flicker() {
    // Lights one picture per tick in turn: tick 4 lights index 1, as 4 % 3 is 1.
    for (std::size_t i = 0; i < 3; ++i) b_.lit[i]->visible = static_cast<int>(i) == flicker_ % 3;
    flicker_ += 1;
    play_sound(sounds().dapple);
  }

  void jail_result() {
    // Cancelled before the lights are set, or a later tick would light another picture over the
    // verdict.
    platform::runtime().cancel_timer(flicker_timer_);
    flicker_timer_ = 0;
    for (auto& l : b_.lit) l->visible = false;
    start_enabled(true);
    const Verdict verdict = b_.current->result;
    // Indexes follow kLit: free to go is 0, busted is 1 and compensation is 2.
    const int lit = verdict == Verdict::FreeToGo ? 0 : verdict == Verdict::Busted ? 1 : 2;
    b_.lit[static_cast<std::size_t>(lit)]->visible = true;
    const char* said = verdict == Verdict::FreeToGo       ? "Free To Go"
                       : verdict == Verdict::Compensation ? "Compensation"
                                                          : "Busted";
    b_.verdict_text = general::text_shadow(assets::gui::Entry{said, 1, 1}, 0, 95, 0, 0, "",
                                           kTextSize, kWhiteText, {0.25f, 0.25f, 0.25f});
    b_.jail_view->insert(b_.verdict_text);
    // Ends the board even if turns remain in the queue. The jail stays on view until collect_show
    // removes it.
    if (verdict == Verdict::Busted) {
      play_sound(sounds().feature_end);
      start_enabled(false);
      after(kCollectMs, [this] { collect_show(); });
      return;
    }
    if (verdict == Verdict::Compensation) {
      // With a stake of 20 this raises the total by 60.
      b_.multiplier += 3;
      show_counts();
    }
    set_text(b_.message, kReady);
    // Only the cell goes now; the row of pictures and the verdict stay until the next turn or
    // Collect.
    if (b_.jail_cell) b_.jail_cell->remove_self();
    b_.jail_cell.reset();
    start_music();
    play_sound(verdict == Verdict::FreeToGo ? sounds().bofin : sounds().zub);
    if (b_.play_list.empty()) turns_ran_out();
  }

  // Harmless when no jail was opened, as each piece is checked. The verdict text belongs to the
  // group and leaves the screen with it, so just its handle is dropped.
  void remove_jail_view() {
    if (b_.jail_view) b_.jail_view->remove_self();
    b_.jail_view.reset();
    b_.verdict_text.reset();
    if (b_.jail_cell) b_.jail_cell->remove_self();
    b_.jail_cell.reset();
  }

  // [SECTION] ending ------------------------------------------------------------------------

  // Turns that run out without "busted" end as a busted board does: Collect, 2000 ms later.
  void turns_ran_out() {
    start_enabled(false);
    after(kCollectMs, [this] { collect_show(); });
  }

  void collect_show() {
    // A second call must not build another button.
    if (b_.collect_button) return;
    remove_jail_view();
    if (b_.start_button) b_.start_button->remove_self();
    b_.start_button.reset();
    b_.collect_button = general::button(
        assets::gui::Entry{"Collect", 1, 1}, "green", start_left_, start_top_, 180, 60,
        [this](const platform::TouchEvent&) { exit(); }, 30);
    view().insert(b_.collect_button);
  }

  void exit() {
    // `closing_` turns away a second press during the fade. The button's handle is kept after its
    // removal, which also keeps collect_show from building a new one.
    if (!b_.collect_button || closing_) return;
    closing_ = true;
    b_.collect_button->remove_self();
    // The owner's handler is due here, before the fade starts, rather than when the overlay has
    // gone.
    completion_.complete(Json::object());
    platform::scenes().hide_overlay(platform::SceneEffect::Fade, kCloseFadeMs);
  }

  Params params_;
  std::shared_ptr<config::Config> own_config_;
  game_core::overlay::Completion completion_;
  Board b_;
  Track track_;
  float start_left_ = 0, start_top_ = 0;
  // True from the start of a roll until landed.
  bool turning_ = false;
  bool closing_ = false;
  int flicker_ = 0;
  platform::TimerId flicker_timer_ = 0;
  // Audio channels of the music and the running sound, 0 when there is none.
  int music_ = 0, running_ = 0;
};

}  // namespace

// Null without an app or a shown board. The pointer leads into the scene, so callers must not keep
// it after the board is hidden.
const Board* running() {
  return App::exists() ? App::current().state<Running>().board : nullptr;
}

// The parameters travel with the overlay and reach BoardScene::create through the scene event.
bool open(Params params, double fade_ms) {
  return game_core::overlay::open(std::string(kSceneName), std::move(params), fade_ms);
}

// Must run before open(), which refers to the scene by the same name.
void register_scene() {
  platform::scenes().register_scene(std::string(kSceneName),
                                    [] { return std::make_unique<BoardScene>(); });
}

}  // namespace app::engine::drovel_slot::board
