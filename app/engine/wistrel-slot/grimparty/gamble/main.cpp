// grimparty's red-or-black gamble overlay.
//
// Index
//   [opening]   the state, the screen, the fade-in's end
//   [rounds]    a round's start, a guess, its reply, the outcome
//   [ending]    the finish, once
//   [scene]

#include "engine/wistrel-slot/grimparty/gamble/main.hpp"

#include <spdlog/spdlog.h>

#include <optional>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/overlay.hpp"
#include "engine/game_core/red_black.hpp"
#include "engine/wistrel-slot/grimparty/gamble/config.hpp"
#include "engine/wistrel-slot/grimparty/gamble/gui.hpp"
#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"
#include "util/player.hpp"

namespace app::engine::wistrel_slot::grimparty::gamble::main {

namespace {

using Json = nlohmann::json;
namespace rb = game_core::red_black;
namespace base = grimparty::lib::button;
namespace choice = lib::button;
namespace text = wistrel_slot::lib::text;
namespace audio = platform::audio;

constexpr float kScale = 0.8f;  // the logo, the cards and the choice buttons
// History slot i stands at x 190 + 46 * i, so slot 3 is at 328.
constexpr float kHistoryX = 190, kHistoryStep = 46, kHistoryY = -140;
constexpr float kChoiceX = 230;
constexpr platform::Color kPale{1, 0.96f, 0.66f, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr text::ColorEffects kEmboss{{0, 0, 0, 1}, {0, 0, 0, 1}};

// Points at the state of the gamble now open, or is null; the scene owns that state, and running()
// hands the pointer out.
struct Running {
  const Gamble* gamble = nullptr;
};

Running& run_state() {
  return App::current().state<Running>();
}

// A sound that failed to load is null and is skipped here, so callers need no check.
void sound_play(const audio::SoundPtr& sound) {
  if (sound) audio::play(sound);
}

// Gives no value when the player record has no usable credits between 0 and kMaxAmount, which
// leaves the fallback to the caller.
std::optional<std::int64_t> credits_of(const Json& player) {
  return util::json::get_whole(player, "credits", 0, util::player::kMaxAmount);
}

// The stage steers the whole scene: Opening, Choosing, Waiting for the reply, Revealed, then Right
// or Wrong. Right leads back to Choosing or, after the last round, to Finished; Wrong leads to
// Finished. A failed request returns from Waiting to Choosing. Touches, replies and timers check
// the stage before acting, so late or repeated ones fall away.
class GambleScene final : public platform::Scene {
 public:
  // [SECTION] opening -----------------------------------------------------------------------

  void create(const platform::SceneEvent& ev) override {
    auto* p = platform::scene_param<wistrel_slot::main::GambleParams>(ev.params);
    // Without usable parameters main_ stays null, and show and finish then do nothing.
    if (!p || !p->main || !p->config) return;
    main_ = p->main;
    completion_ = game_core::overlay::Completion([handler = p->complete_handler](const Json&) {
      if (handler) handler();
    });
    // The folder has to be set before audio_init, which loads from it.
    config_.game_path = p->config->game_path;
    config_.nuv = &parameter();
    config_.audio_init();
    gui_.emplace(config_);
    g_.round = 1;
    // The history lives on the scene between openings; a first opening starts it empty.
    const Json& kept = main_->gamble_history;
    if (kept.is_array()) {
      for (const Json& s : kept)
        if (g_.history.size() < kHistorySlots) g_.history.push_back(util::json::as_str(s, ""));
    } else {
      main_->gamble_history = Json::array();
    }
    // Padding with empty strings gives each slot an entry, so show_slot can index the history
    // directly.
    g_.history.resize(kHistorySlots);
    g_.spin_win = main_->result ? main_->result->win : 0;
    build();
    run_state().gamble = &g_;
  }

  void show(const platform::SceneEvent& ev) override {
    // opened moves the stage on from Opening, so a second show event cannot build the cards twice.
    // BACK pressed during the fade-in also leaves Opening, and the rounds then never start.
    if (ev.phase != platform::ScenePhase::Did || g_.stage != Stage::Opening || !main_) return;
    opened();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    // The shared pointer is cleared only if it still points at this scene's state, so another
    // scene's entry is left alone.
    if (run_state().gamble == &g_) run_state().gamble = nullptr;
    // The stage is set before the completion is told and main_ is cleared, so callbacks that
    // arrive later stop at their stage checks and do not reach the null pointer.
    g_.stage = Stage::Finished;
    completion_.hidden();
    main_ = nullptr;
    if (screen_) screen_->remove_self();
    screen_.reset();
    // The sounds go with the opening; the next one loads them afresh.
    config_.audio = {};
  }

 private:
  // Runs fn once after ms, unless the gamble has finished by then. The outcome steps use it, so
  // leaving early cancels their effect without keeping timer handles.
  void after(double ms, std::function<void()> fn) {
    platform::timer::perform_with_delay(
        ms,
        [this, fn = std::move(fn)](const platform::TimerEvent&) {
          if (g_.stage != Stage::Finished) fn();
        },
        1, &lifetime());
  }

  std::shared_ptr<platform::EmbossedText> heading(const std::string& s, float x, float y,
                                                  float size = 22) {
    auto t = gui::Gui::create_text(s, x, y, grimparty::gui::kDisplayFont, size, kPale, kEmboss);
    screen_->insert(t);
    return t;
  }

  // The caller must keep the returned object to set its number; the screen group receives only its
  // view.
  std::unique_ptr<grimparty::lib::led::Led> display(float x, float y) {
    auto led = grimparty::lib::led::new_({"default", 3, x, y, 97, 69, {}, 25});
    screen_->insert(led->view());
    return led;
  }

  // Returns null when the sheet is missing, so callers check before changing visibility or frame.
  platform::SpritePtr card(float x, float y, const char* sheet, int frame) {
    auto s = gui_->cards_sprite(x, y, sheet);
    if (!s) return nullptr;
    s->x_scale = s->y_scale = kScale;
    s->set_frame(frame);
    screen_->insert(s);
    return s;
  }

  void build() {
    screen_ = platform::display::new_group(&view());
    screen_->x = main_->config_ptr->center_x;
    screen_->y = main_->config_ptr->center_y;
    screen_->insert(gui_->background_image(0, 0));
    g_.logo = gui_->get_sprite("logo", 0, -250, 1, platform::SpriteDirection::Forward);
    if (g_.logo) {
      g_.logo->x_scale = g_.logo->y_scale = kScale;
      screen_->insert(g_.logo);
      g_.logo->play();
      // The logo's sequence plays through once, so this timer rewinds it to frame 1 and starts it
      // again at each interval.
      platform::timer::perform_with_delay(
          kLogoRestartMs,
          [this](const platform::TimerEvent&) {
            g_.logo->set_frame(1);
            g_.logo->play();
          },
          0, &lifetime());
    }
    heading("ROUND", -360, -255, 26);
    g_.round_text = heading(round_label(), -360, -218, 26);
    // The offset of 2.5 steps puts the heading at x 305, halfway between slots 2 and 3 at 282 and
    // 328.
    heading("HISTORY", kHistoryX + 2.5f * kHistoryStep, kHistoryY - 50);

    g_.black = gui_->play_button(
        -kChoiceX, 0, "black", [this](const std::string& key) { guess(key); }, "Black");
    g_.red = gui_->play_button(
        kChoiceX, 0, "red", [this](const std::string& key) { guess(key); }, "Red");
    for (const auto& b : {g_.black, g_.red}) {
      b->button->view->x_scale = b->button->view->y_scale = kScale;
      screen_->insert(b->button->view);
    }

    heading("CREDITS", -330, 165);
    g_.credits = display(-330, 210);
    heading("WIN", 330, 165);
    g_.win = display(330, 210);
    heading("ROUND BET:", -40, 150);
    g_.round_bet = gui::Gui::create_text("", 100, 150, grimparty::gui::kBodyFont, 24, kWhite, {});
    screen_->insert(g_.round_bet);
    heading("GAMBLE TO WIN", 0, 195);
    g_.gamble_to_win = display(0, 240);

    g_.back = gui_->back_button(395, 285, [this](const platform::TouchEvent&) { finish(); });
    screen_->insert(g_.back->view);
    // The choice buttons take touches already, but guess ignores them until opened sets the stage
    // to Choosing. BACK works at once.
    controls(true, true);
  }

  std::string round_label() const {
    return std::to_string(g_.round) + "/" + std::to_string(kLastRound);
  }

  // The history row, the drawn card and the amounts, once the fade-in has ended; then the
  // first round and the gamble's music.
  void opened() {
    for (std::size_t i = 0; i < kHistorySlots; ++i) {
      const float x = kHistoryX + static_cast<float>(i) * kHistoryStep;
      auto face = card(x, kHistoryY, "cards_small", 1);
      auto back = card(x, kHistoryY, "cards_wrapper_small", 2);
      if (face) face->visible = false;
      // The sprites are stored even when null, so that index i means the same slot in the faces,
      // the backs and the history.
      g_.history_faces.push_back(face);
      g_.history_backs.push_back(back);
    }
    g_.card_face = card(0, 0, "cards_big", 1);
    if (g_.card_face) g_.card_face->visible = false;
    g_.card_back = card(0, 0, "cards_wrapper_big", 1);

    const Json& spin_player = main_->result ? main_->result->player : Json::object();
    // The credits come from the spin's player record; without a result, or without usable credits
    // in it, the amount held in main_ is shown.
    g_.credits->set(credits_of(spin_player).value_or(main_->data.player.credits));
    show_stake(g_.spin_win);
    // The stage must be Choosing before a guess is accepted.
    g_.stage = Stage::Choosing;
    start_round();
    if (main_->background_channel) audio::stop(main_->background_channel);
    // The channel is reset to 0 first, so main_ does not keep the stopped channel's number when
    // the gamble has no music of its own.
    main_->background_channel = 0;
    if (config_.audio.gamble_background)
      main_->background_channel =
          audio::play(config_.audio.gamble_background, {.loops = audio::kLoopForever});
  }

  // The current win is also the whole stake of the next round. A win of 150 shows 150 as win and
  // round bet, and 300 as the amount to gamble for.
  void show_stake(std::int64_t win) {
    g_.win->set(win);
    g_.round_bet->set_text(std::to_string(win));
    g_.gamble_to_win->set(2 * win);
  }

  void controls(bool choices, bool back) {
    base::enable(*g_.red->button, choices);
    base::enable(*g_.black->button, choices);
    base::enable(*g_.back, back);
  }

  // [SECTION] rounds ------------------------------------------------------------------------

  // Shifts the history one slot on (the oldest drops out), shows it and turns the card over.
  void start_round() {
    // An empty string goes in front for the round about to be played, so a history starting "h",
    // "c" becomes "", "h", "c". This also runs on opening, which moves the kept suits one slot
    // along.
    rb::push_front(g_.history, std::string(), kHistorySlots);
    for (std::size_t i = 0; i < kHistorySlots; ++i) show_slot(i);
    if (g_.card_face) g_.card_face->visible = false;
    if (g_.card_back) g_.card_back->visible = true;
  }

  void show_slot(std::size_t i) {
    // The sprites exist only after opened has run. Faces and backs are added in pairs, so this one
    // check covers both lists.
    if (i >= g_.history_faces.size()) return;
    const std::string& suit = g_.history[i];
    if (const auto& face = g_.history_faces[i]) {
      // Face and back are opposites: a suit shows the face, and an empty entry shows the back.
      face->visible = !suit.empty();
      if (!suit.empty()) gui::Gui::set_card(*face, suit);
    }
    if (const auto& back = g_.history_backs[i]) back->visible = suit.empty();
  }

  void guess(const std::string& key) {
    if (g_.stage != Stage::Choosing) return;
    // Leaving Choosing before the request goes out stops a second touch from sending another guess
    // for the same round.
    g_.stage = Stage::Waiting;
    g_.choice = key;
    controls(false, false);
    // The callbacks use this scene, so the client is given its lifetime; they also do nothing
    // unless the stage is still Waiting.
    util::apiClient::Client(&lifetime())
        .red_and_black_play(
            parameter().device_id, g_.round, key, [this](const Json& reply) { replied(reply); },
            [this](const platform::http::NetworkEvent&) { failed(); });
    sound_play(config_.audio.gamble_card_click);
  }

  // The request failed or its reply is unusable: the round stays, every button takes touches.
  void failed() {
    // replied calls this too, while the stage is still Waiting, so an unusable reply and a failed
    // request end the same way.
    if (g_.stage != Stage::Waiting) return;
    spdlog::warn("gamble: round {} failed", g_.round);
    g_.stage = Stage::Choosing;
    controls(true, true);
  }

  void replied(const Json& reply) {
    if (g_.stage != Stage::Waiting) return;
    const auto round = rb::read_round(reply, rb::SuitFrom::Dealer, true);
    if (!round) {
      spdlog::warn("gamble: round {} reply unusable", g_.round);
      failed();
      return;
    }
    // The latest usable reply is kept whole, since the outcome steps read the amounts from it and
    // finish passes it on.
    g_.result = reply;
    g_.stage = Stage::Revealed;
    // start_round left the front entry empty for this suit.
    g_.history.front() = round->suite;
    // Only played suits are kept, newest first, so "h", "c", "" is stored as "h", "c". create
    // reads them back in that order and pads the rest.
    Json kept = Json::array();
    for (const std::string& s : g_.history)
      if (!s.empty()) kept.push_back(s);
    main_->gamble_history = std::move(kept);
    show_slot(0);
    if (g_.card_face) {
      gui::Gui::set_card(*g_.card_face, round->suite);
      g_.card_face->visible = true;
    }
    if (g_.card_back) g_.card_back->visible = false;
    const bool right = round->right();
    // The outcome waits so that the card can be seen first. Its result is copied into the callback
    // because round is gone by then.
    after(rb::kRevealMs, [this, right] { right ? right_guess() : wrong_guess(); });
  }

  void show_credits() {
    // A reply without usable credits leaves the number already shown.
    if (const auto c = credits_of(util::json::field(g_.result, "player"))) g_.credits->set(*c);
  }

  void right_guess() {
    g_.stage = Stage::Right;
    show_credits();
    // The reply's win becomes the next stake; 300 shows a round bet of 300 and 600 to gamble for.
    // A missing or unusable amount counts as 0.
    show_stake(util::json::get_whole(g_.result, "win", 0, util::player::kMaxAmount).value_or(0));
    sound_play(config_.audio.gamble_win);
    after(rb::kNextRoundMs, [this] {
      // The check comes before the increment, so the label cannot pass kLastRound and a right
      // guess in the last round ends the gamble.
      if (g_.round >= kLastRound) {
        finish();
        return;
      }
      g_.round += 1;
      g_.round_text->set_text(round_label());
      // The stage returns to Choosing together with the buttons; enabled buttons alone would not
      // let a guess through.
      g_.stage = Stage::Choosing;
      controls(true, true);
      start_round();
      sound_play(config_.audio.gamble_start);
    });
  }

  void wrong_guess() {
    g_.stage = Stage::Wrong;
    show_credits();
    g_.win->clear();
    g_.gamble_to_win->clear();
    g_.round_bet->set_text("");
    // Only BACK is enabled again. Either it or the timer below ends the gamble, whichever comes
    // first, and the other then has no effect.
    base::enable(*g_.back, true);
    sound_play(config_.audio.gamble_lose);
    after(kWrongMs, [this] { finish(); });
  }

  // [SECTION] ending ------------------------------------------------------------------------

  void finish() {
    // BACK, the last round and a wrong guess all end here, and the stage check lets just the first
    // of them through.
    if (g_.stage == Stage::Finished || !main_) return;
    g_.stage = Stage::Finished;
    controls(false, false);
    // The result is stored before the completion is signalled, so a handler run by it already
    // finds the value in main_.
    main_->gamble_result = g_.result;
    completion_.complete(Json::object());
  }

  // Borrowed from the scene parameters, not owned; null until create accepts them and again after
  // hide.
  wistrel_slot::main::MainObject* main_ = nullptr;
  game_core::overlay::Completion completion_;
  config::Config config_;
  // Filled in create once the configuration is ready. It refers to config_, which is declared
  // above it and so is destroyed after it.
  std::optional<gui::Gui> gui_;
  platform::GroupPtr screen_;
  Gamble g_;
};

}  // namespace

// [SECTION] scene -----------------------------------------------------------------------------

const Gamble* running() {
  // The shared state lives in the App, so without one the answer is null and App::current() is not
  // touched.
  return App::exists() ? run_state().gamble : nullptr;
}

void register_scene() {
  // The factory makes a new scene object on each call, so the round state starts from its defaults
  // there.
  platform::scenes().register_scene(kSceneName, [] { return std::make_unique<GambleScene>(); });
}

}  // namespace app::engine::wistrel_slot::grimparty::gamble::main
