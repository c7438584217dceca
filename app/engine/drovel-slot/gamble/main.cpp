// The red-or-black gamble overlay.
//
// Index
//   [reading]   the reply's checks
//   [opening]   the state and the view
//   [rounds]    a choice, its reply, the reveal and the win step
//   [ending]    the finish, once
//   [scene]

#include "engine/drovel-slot/gamble/main.hpp"

#include <spdlog/spdlog.h>

#include "app.hpp"
#include "data.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/gamble/config.hpp"
#include "engine/drovel-slot/gamble/gui.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/game_core/overlay.hpp"
#include "parameter.hpp"
#include "platform/scene.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/hud.hpp"

namespace app::engine::drovel_slot::gamble {

namespace {

using Json = nlohmann::json;
namespace general = assets::gui::general;

constexpr assets::gui::Rgb kWhiteText{1, 1, 1};
constexpr assets::gui::Rgb kYellowText{1, 1, 0};
constexpr assets::gui::Rgb kShadow{0.25f, 0.25f, 0.25f};
constexpr float kCardScale = 0.5f, kHistoryScale = 0.3f;

// Kept in the App's state rather than in the scene, so the history carries over from one gamble to
// the next. `gamble` points into the scene on show and owns nothing.
struct Running {
  const Gamble* gamble = nullptr;
  std::vector<int> previous_cards;  // the run's history, newest first
};

Running& run_state() {
  return App::current().state<Running>();
}

}  // namespace

// [SECTION] reading ---------------------------------------------------------------------------

std::optional<int> suit_frame(std::string_view suite) {
  if (suite == "c") return 3;
  if (suite == "s") return 4;
  if (suite == "h") return 5;
  if (suite == "d") return 6;
  return std::nullopt;
}

// Both the shared check and the suit table must accept the reply, so a Round returned from here
// has a frame from 3 to 6.
std::optional<Round> read_round(const Json& reply) {
  namespace rb = game_core::red_black;
  const auto round = rb::read_round(reply, rb::SuitFrom::TopOrDealer, false);
  if (!round) return std::nullopt;
  const auto frame = suit_frame(round->suite);
  if (!frame) return std::nullopt;
  return Round{round->win, *frame};
}

namespace {

// Runs the gamble as a state machine on `g_.stage`. A choice goes from Choosing to Waiting, and
// its reply to Revealing or, if unusable, to Stuck. After the reveal a win returns to Choosing, or
// goes to FinalPause after the last round, and a loss finishes. finish() and hide() lead to Closed
// from any stage, and late replies and timers test the stage before acting.
class GambleScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    const Params* p = platform::scene_param<Params>(ev.params);
    // Without an opener and its configuration nothing is built and no gamble is published.
    if (!p || !p->main || !p->main->config_ptr) return;
    params_ = *p;
    // Borrowed from the opener, which must outlive this scene.
    config_ = params_.main->config_ptr.get();
    // The gamble's configuration is its own: the slot's stays in force with its sounds.
    own_config_ = std::make_shared<config::Config>();
    own_config_->audio_init();
    completion_ = game_core::overlay::Completion([handler = params_.complete_handler](const Json&) {
      if (handler) handler();
    });
    // Must come before build(), because the skin reads the screen size through `nuv`.
    config_->nuv = &parameter();
    g_.offset = config_->nuv->screen_h / 640.f;
    g_.win_amount = params_.main->result ? params_.main->result->win : 0;
    build();
    // Published last, so running() does not show a gamble whose view is still unbuilt.
    run_state().gamble = &g_;
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    // Clears the pointer only if it is still this scene's, so another gamble's entry is left
    // alone.
    if (run_state().gamble == &g_) run_state().gamble = nullptr;
    // Covers a scene hidden without finish(): pending timers and replies then find it closed and
    // do nothing.
    g_.stage = Stage::Closed;
    completion_.hidden();
  }

 private:
  // The stage is tested when the timer fires, not when it is set. If Collect is pressed during the
  // reveal pause, the step that was waiting is dropped while the overlay fades out.
  void after(double ms, std::function<void()> fn) {
    platform::timer::perform_with_delay(
        ms,
        [this, fn = std::move(fn)](const platform::TimerEvent&) {
          if (g_.stage != Stage::Closed) fn();
        },
        1, &lifetime());
  }

  assets::gui::ShadowTextPtr text(const std::string& s, float x, float y, float size,
                                  assets::gui::Rgb color = kWhiteText) {
    auto t =
        general::text_shadow(assets::gui::Entry{s, 1, 1}, x, y, 0, 0, "", size, color, kShadow);
    view().insert(t);
    return t;
  }

  // The shadow and the front text are separate objects, so both must change together.
  static void set_text(const assets::gui::ShadowTextPtr& t, const std::string& s) {
    if (!t) return;
    t->text_shadow->set_text(s);
    t->text_default->set_text(s);
  }

  // [SECTION] opening -----------------------------------------------------------------------

  void build() {
    // Moves the origin to the screen's centre; the positions below are measured from there, with y
    // stretched by screen_h / 640.
    auto& v = view();
    v.x = config_->center_x;
    v.y = config_->center_y;
    const float o = g_.offset;
    v.insert(gui::background_image(*config_, 0, 0));
    g_.prompt = text(kPrompt, 0, -190 * o, 25);
    g_.amount_label = text("Gamble amount", -160, -140 * o, 30);
    g_.amount = text(std::to_string(g_.win_amount), -160, -105 * o, 30, kYellowText);
    g_.to_win_label = text("Gamble to win", 160, -140 * o, 30);
    g_.to_win = text(std::to_string(2 * g_.win_amount), 160, -105 * o, 30, kYellowText);
    g_.history_label = text("Previous cards", 0, 78 * o, 30);
    g_.card = gui::card_sprite(*config_, 0, -10 * o, 1, 2, kCardScale, kCardScale);
    v.insert(g_.card);
    g_.red = general::button(
        assets::gui::Entry{"Red", 1, 1}, "red", -290, -40 * o, 180, 60,
        [this](const platform::TouchEvent&) { choose("red"); }, 30);
    g_.black = general::button(
        assets::gui::Entry{"Black", 1, 1}, "black", 110, -40 * o, 180, 60,
        [this](const platform::TouchEvent&) { choose("black"); }, 30);
    g_.collect = general::button(
        assets::gui::Entry{"collect", 1, 1}, "green", 160, 180 * o, 180, 60,
        [this](const platform::TouchEvent&) { finish(); }, 30);
    v.insert(g_.red);
    v.insert(g_.black);
    v.insert(g_.collect);
    draw_history();
  }

  // Draws the run's history in the five slots, the newest on the left; empty slots face down.
  void draw_history() {
    // The old sprites must leave the display before the list that holds them is cleared.
    for (auto& s : g_.history) s->remove_self();
    g_.history.clear();
    const auto& cards = run_state().previous_cards;
    for (std::size_t i = 0; i < kHistory; ++i) {
      const int frame = i < cards.size() ? cards[i] : 1;
      // Slots lie 70 apart around the centre: slot 0 at -140, slot 2 at 0 and slot 4 at 140.
      const float x = (static_cast<float>(i) - 2.f) * 70.f;
      auto card =
          gui::card_sprite(*config_, x, 150 * g_.offset, frame, 1, kHistoryScale, kHistoryScale);
      view().insert(card);
      g_.history.push_back(card);
    }
  }

  // Leaves Collect alone, so the player can still leave while a reply is awaited or after a
  // failure.
  void choices_enabled(bool on) {
    g_.red->button->set_enabled(on);
    g_.black->button->set_enabled(on);
  }

  // [SECTION] rounds ------------------------------------------------------------------------

  void choose(const char* choice) {
    if (g_.stage != Stage::Choosing) return;
    // Set before the request goes out, so a second press cannot send the same round twice.
    g_.stage = Stage::Waiting;
    choices_enabled(false);
    util::apiClient::Client(&lifetime())
        .red_and_black_play(
            parameter().device_id, g_.round_number, choice,
            [this](const Json& reply) { replied(reply); },
            [this](const platform::http::NetworkEvent&) { failed(); });
  }

  void failed() {
    // A failure that arrives after Collect is ignored.
    if (g_.stage != Stage::Waiting) return;
    spdlog::warn("gamble: round {} failed", g_.round_number);
    g_.stage = Stage::Stuck;  // Collect is the way on
  }

  void replied(const Json& reply) {
    if (g_.stage != Stage::Waiting) return;  // closed meanwhile
    const auto round = read_round(reply);
    if (!round) {
      spdlog::warn("gamble: round {} reply unusable", g_.round_number);
      g_.stage = Stage::Stuck;
      return;
    }
    // Stored only after the check, so an unusable reply leaves the previous round's result for
    // finish(). From here on, Collect hands over this round's win, even before the reveal pause
    // ends.
    g_.result = reply;
    g_.suit = round->frame;
    g_.stage = Stage::Revealing;
    // The position is read before the flickering card is removed, so the face appears in the same
    // place.
    const float x = g_.card->x, y = g_.card->y;
    g_.card->remove_self();
    g_.card = gui::card_sprite(*config_, x, y, round->frame, 1, kCardScale, kCardScale);
    view().insert(g_.card);
    auto& cards = run_state().previous_cards;
    // The history must be updated before it is redrawn, or the new card would be missing from the
    // row.
    game_core::red_black::push_front(cards, round->frame, kHistory);
    draw_history();
    // A win of 0 is a wrong guess.
    const bool right = round->win > 0;
    after(kRevealMs, [this, right] { right ? win_step() : finish(); });
  }

  // Takes the amount from the stored reply instead of doubling the old one, so the server's figure
  // is what shows. A win of 500 shows 500 as the amount and 1000 as the next prize.
  void win_step() {
    const std::int64_t won =
        util::json::get_whole(g_.result, "win", 0, util::player::kMaxAmount).value_or(0);
    g_.win_amount = won;
    set_text(g_.amount, std::to_string(won));
    set_text(g_.to_win, std::to_string(2 * won));
    // Round 10 leads on to round 11; after round 11 the choices stay disabled and the gamble ends
    // by itself.
    if (g_.round_number < kRounds) {
      g_.round_number += 1;
      g_.stage = Stage::Choosing;
      choices_enabled(true);
      return;
    }
    g_.stage = Stage::FinalPause;
    after(kLastRoundMs, [this] { finish(); });
  }

  // [SECTION] ending ------------------------------------------------------------------------

  void finish() {
    // Collect, a wrong guess and the last round's timer all end here; this test lets only the
    // first one through.
    if (g_.stage == Stage::Closed) return;
    g_.stage = Stage::Closed;
    choices_enabled(false);
    platform::scenes().hide_overlay(platform::SceneEffect::Fade, kCloseFadeMs);
    main::MainObject& m = *params_.main;
    // With no usable reply there is nothing to hand over, so the opener's `gamble_win` stays as it
    // was. After a wrong guess it becomes 0.
    if (!g_.result.is_null()) {
      m.gamble_win = util::json::get_whole(g_.result, "win", 0, util::player::kMaxAmount);
      const Json& player = util::json::field(g_.result, "player");
      if (player.is_object()) {
        // The player's data is updated before the HUD, so the HUD does not refresh from the old
        // values.
        m.data.player.update(player);
        if (m.hud_view) m.hud_view->update();
      }
    }
    // Comes after the hand-over, so a handler run from here finds the win and the player's data in
    // place.
    completion_.complete(Json::object());
  }

  Params params_;
  generic_5x5::Config* config_ = nullptr;
  std::shared_ptr<config::Config> own_config_;
  game_core::overlay::Completion completion_;
  Gamble g_;
};

}  // namespace

const Gamble* running() {
  // Can be asked before an App exists; previous_cards() has no such test and needs one.
  return App::exists() ? run_state().gamble : nullptr;
}

const std::vector<int>& previous_cards() {
  return run_state().previous_cards;
}

bool open(Params params, double fade_ms) {
  return game_core::overlay::open(std::string(kSceneName), std::move(params), fade_ms);
}

// Each opening gets a new scene that starts at round 1, while the card history stays in the App's
// state.
void register_scene() {
  platform::scenes().register_scene(std::string(kSceneName),
                                    [] { return std::make_unique<GambleScene>(); });
}

}  // namespace app::engine::drovel_slot::gamble
