// The bonus-wheel overlay: a scene driven by the wheel's state machine, one update per frame.
//
// [SECTION] round check and spin geometry
// [SECTION] the overlay scene
// [SECTION] states
// [SECTION] registration

#include "engine/nuv-wheel/lib/wheelbonus.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "engine/game_core/overlay.hpp"
#include "engine/nuv-wheel/basicwheel/aui.hpp"
#include "engine/nuv-wheel/basicwheel/config.hpp"
#include "engine/nuv-wheel/basicwheel/gui.hpp"
#include "engine/nuv-wheel/lib/util/fsm.hpp"
#include "engine/nuv-wheel/lib/util/game.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"

namespace app::engine::nuv_wheel::lib::wheelbonus {

using nlohmann::json;
using util::fsm::Event;
using util::fsm::Machine;
using util::fsm::Signal;
namespace gui = basicwheel::gui;
namespace rd = ::app::util::json;
namespace api = ::app::util::apiClient;
namespace aui = basicwheel::aui;

// [SECTION] round check and spin geometry ----------------------------------------------------

namespace {

// A JSON number with no fraction, from lo to hi.
bool whole_in(const json& v, std::int64_t lo, std::int64_t hi) {
  return rd::as_whole(v, lo, hi).has_value();
}

}  // namespace

bool round_playable(const json& round) {
  if (!round.is_object()) return false;
  const json& count = rd::field(round, "slice_count");
  // Equal bounds make this an exact match: the count must be 10.
  if (!whole_in(count, SLICE_COUNT, SLICE_COUNT)) return false;
  const json& table = rd::field(round, "table");
  if (!table.is_array() || table.size() < static_cast<std::size_t>(SLICE_COUNT)) return false;
  // Only the first ten entries are checked, since a longer table is allowed and slice_index cannot
  // reach past them.
  for (int i = 0; i < SLICE_COUNT; ++i) {
    const json& entry = table[static_cast<std::size_t>(i)];
    if (!entry.is_object() || !whole_in(rd::field(entry, "award_value"), 0, kMaxAward))
      return false;
  }
  const auto winner = rd::as_whole(rd::field(round, "slice_index"), 0, SLICE_COUNT - 1);
  if (!winner) return false;
  const json& m = rd::field(round, "multiplier");
  if (m.is_null()) return true;
  const auto multiplier = rd::as_whole(m, 1, kMaxAward);
  const auto award = rd::get_int(table[static_cast<std::size_t>(*winner)], "award_value", 0);
  // Dividing the limit avoids multiplying two large numbers, which could overflow. With multiplier
  // 3 the award may be at most 333,333,333,333,333. The multiplier is tested first, so a missing
  // value is never dereferenced, and its lower bound of 1 rules out a division by zero.
  return multiplier && award <= kMaxAward / *multiplier;
}

std::int64_t round_win(const json& round) {
  // Checking again here makes an unplayable round win 0 and keeps the table index and the product
  // below within bounds.
  if (!round_playable(round)) return 0;
  const auto winner = rd::get_int(round, "slice_index", 0);
  const json& entry = rd::field(round, "table")[static_cast<std::size_t>(winner)];
  return rd::get_int(entry, "award_value", 0) * rd::get_int(round, "multiplier", 1);
}

// Brings the winner to the top by ending 360 - t degrees into a turn, where t is the winner's own
// angle on the wheel. From rotation 100 with 10 slices and winner 3, s is 36, t is 72 and r is
// 100, so the result is 1080 - 72 = 1008, which is 288 within its turn. From rotation 50, t >= r
// adds one more turn and gives 1368, again 288.
double final_rotation(double rotation, int slice_count, int winning_index) {
  const double s = 360.0 / slice_count;
  const double t = s * (winning_index - 1);
  const double r = std::fmod(rotation, 360.0);  // carries the sign of the rotation
  // Floor rounds down for negative rotations too: -30 gives k = -1 and r = -30, so winner 3 still
  // ends at 1008.
  const double k = std::floor(rotation / 360.0);
  return t >= r ? 360.0 * (3 + k) + 360.0 - t : 360.0 * (3 + k) - t;
}

// With 10 slices, slice 2 covers 18 to 54. An angle of exactly 18 returns 1, because the loop
// meets slice 1 first.
int slice_index(double angle, int slice_count) {
  const double s = 360.0 / slice_count;
  for (int i = 1; i <= slice_count; ++i) {
    const double mid = s * (i - 1);
    if (i == 1) {
      // Slice 1 lies across the zero angle, so it is two ranges joined by "or": from 342 up, or up
      // to 18.
      if (angle >= 360.0 - s / 2 || angle <= s / 2) return 1;
    } else if (angle >= mid - s / 2 && angle <= mid + s / 2) {
      return i;
    }
  }
  return 0;
}

// A value of 1234567 is put in place of "<win>" as "1,234,567".
std::string win_text(std::int64_t value) {
  return ::app::locale::replace(text_entry("WHEEL_WIN"), "<win>",
                                ::app::util::functions::commaInteger(value))
      .text;
}

// The steps keep the count to at most 100 frames for awards up to 500: 200 takes 100 frames at 2,
// and 500 takes 100 at 5. Larger awards can run into the time limit kRollupMaxS.
int rollup_step(std::int64_t target) {
  if (target <= 100) return 1;
  if (target <= 200) return 2;
  if (target <= 500) return 5;
  return 10;
}

// [SECTION] the overlay scene ------------------------------------------------------------------

namespace {

// State names. Each one needs a handler installed in create, because the machine does nothing in a
// state without one.
constexpr const char* ROUND_BEGIN = "ROUND_BEGIN";
constexpr const char* IDLE_SPIN = "IDLE_SPIN";
constexpr const char* COCK_WHEEL = "COCK_WHEEL";
constexpr const char* SPINNING = "SPINNING";
constexpr const char* HIGHLIGHT_SLICE = "HIGHLIGHT_SLICE";
constexpr const char* WIN_ROLLUP = "WIN_ROLLUP";
constexpr const char* EXIT_DELAY = "EXIT_DELAY";

// Event ids. A state ignores the ids its handler does not compare with, so a late or repeated
// event has no effect there.
constexpr const char* START_IDLE_SPIN = "START_IDLE_SPIN";
constexpr const char* ROUND_RESPONSE = "ROUND_RESPONSE";
constexpr const char* ROUND_ERROR = "ROUND_ERROR";  // the round is unusable or did not come
constexpr const char* REVEAL_SLICE = "REVEAL_SLICE";
constexpr const char* ENABLE_SPIN = "ENABLE_SPIN";
constexpr const char* SPIN_TOUCH = "SPIN_TOUCH";
constexpr const char* LAUNCH_WHEEL = "LAUNCH_WHEEL";
constexpr const char* START_HIGHLIGHT = "START_HIGHLIGHT";
constexpr const char* START_ROLLUP = "START_ROLLUP";
// Same text as the state EXIT_DELAY, without a clash: one is compared with an event's id, the
// other is returned as a state's name.
constexpr const char* EXIT_DELAY_EVENT = "EXIT_DELAY";
// Raised by nothing that any state handles.
constexpr const char* ROUND_COMPLETE = "ROUND_COMPLETE";
[[maybe_unused]] constexpr const char* RESET_WHEEL = "RESET_WHEEL";

constexpr double IDLE_SPIN_RATE = 60;      // degrees per second
constexpr double SLICE_REVEAL_DELAY = 10;  // ms
constexpr double kCockRate = 90;           // degrees per second, backwards
constexpr double kCockMs = 500;
constexpr double kSpinMs = 6000;
// Shorter than the 6 s spin. After 5 of 6 seconds the OutQuint easing has (1/6)^5, or 1/7776, of
// the way left, which is under 0.2 degrees even for a spin of four turns. Changing kSpinMs or the
// easing alone would start the highlight on a visibly moving wheel.
constexpr double kHighlightAfterS = 5;
constexpr double kBlinkMs = 100;
constexpr float kBlinkLow = 0.1f;
constexpr double kRollupAfterMs = 3000;
// The same 3 s as kRollupAfterMs, but measured on the frame clock instead of by a timer, so either
// may come first.
constexpr double kSteadyAfterS = 3;
constexpr double kRollupMaxS = 3;
constexpr double kCompleteAfterMs = 2500;

struct RoundState {
  std::string server_token;
  std::int64_t round_index = 0;
  std::int64_t multiplier = 1;
  std::int64_t win_level = 1;
  int slice_count = SLICE_COUNT;
  json slice_table = json::array();
  int winning_index = 0;  // from 1
  bool has_next_round = false;
  // In seconds; success_event converts it to ms.
  double next_poll_time = 0;
  // launch_time stays fixed while the round runs, and update_time moves on with each tick.
  double launch_time = 0, update_time = 0;  // runtime ms
};

// Timers, touches and network replies reach the states only as queued events, and the frame
// listener runs the machine, so the state handlers run inside bonus_tick alone. The award leaves
// through completion_, either from the delayed result or from hide.
class WheelBonus final : public platform::Scene {
 public:
  WheelBonus() : fsm_(ROUND_BEGIN) {}

  void create(const platform::SceneEvent& ev) override {
    // Without a scene parameter the defaults stay: no supplied round, no session record and no
    // completion handler.
    if (const Params* p = platform::scene_param<Params>(ev.params)) params_ = *p;
    game_state_reset();
    auto& config = basicwheel::config::load();
    client_ = std::make_shared<api::Client>(&lifetime());
    // The config receives its own reference to the client and a copy of the handler; hide clears
    // both again.
    config.client_api = client_;
    config.round_data = params_.round_data;
    config.client_data = params_.client_data;
    config.complete_handler = params_.complete_handler;
    completion_ = game_core::overlay::Completion(params_.complete_handler);

    // Turns a member function into a Handler. The lambdas capture this, and they are stored in
    // fsm_, a member of the same object.
    auto on = [this](auto method) {
      return [this, method](Machine& m, double a, double b, Signal s, const Event& e, json& local,
                            const std::string& other) {
        return (this->*method)(m, a, b, s, e, local, other);
      };
    };
    fsm_.handle(ROUND_BEGIN, on(&WheelBonus::round_begin));
    fsm_.handle(IDLE_SPIN, on(&WheelBonus::idle_spin));
    fsm_.handle(COCK_WHEEL, on(&WheelBonus::cock_wheel));
    fsm_.handle(SPINNING, on(&WheelBonus::spin_wheel));
    fsm_.handle(HIGHLIGHT_SLICE, on(&WheelBonus::highlight_slice));
    fsm_.handle(WIN_ROLLUP, on(&WheelBonus::win_rollup));
    fsm_.handle(EXIT_DELAY, on(&WheelBonus::exit_delay));

    // The view must exist before the first update, since ROUND_BEGIN's ENTER uses base_ and both
    // spin buttons.
    build_view();
    plop_ = aui::slice_plop_sound();
    celebration_ = aui::celebration_sound();
    rollup_ = aui::rollup_sound();
  }

  void show(const platform::SceneEvent& ev) override {
    // Frames are driven only once the scene is fully shown, so the machine stands still during the
    // opening fade.
    if (ev.phase != platform::ScenePhase::Did) return;
    driver_ = platform::runtime().add_frame_listener([this](double) { bonus_tick(); }, &lifetime());
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did) return;
    // The driver goes first, so that no further update can start sounds or timers during the
    // teardown.
    if (driver_) platform::runtime().remove_frame_listener(driver_);
    driver_ = 0;
    stop_blink();
    // The looping roll-up must stop before its sound is disposed of below. LEAVE does not do it
    // when the overlay is hidden in the middle of the count.
    if (rollup_channel_ > 0) platform::audio::stop(rollup_channel_);
    rollup_channel_ = 0;
    for (auto* s : {&plop_, &celebration_, &rollup_}) {
      if (*s) platform::audio::dispose(*s);
      s->reset();
    }
    // The server paid the round when it decided it: an award not yet handed over goes now.
    completion_.hidden();
    auto& config = basicwheel::config::load();
    config.complete_handler = nullptr;
    config.client_api.reset();
    view().remove_self();
  }

 private:
  // --- display -----------------------------------------------------------------------------

  void build_view() {
    background_ = gui::background_image();
    view().insert(background_);
    wheel_ = gui::wheel_container_group();
    view().insert(wheel_);
    base_ = gui::wheel_base_image();
    // The base's centre is the wheel's turning point.
    base_->x = 0;
    base_->y = 0;
    wheel_->insert(base_);
    for (int i = 1; i <= SLICE_COUNT; ++i) {
      auto holder = gui::slice_container(i, SLICE_COUNT);
      // The slices are children of the wheel and turn with it; the border, button, ticker and
      // meter go into the view and stay still.
      wheel_->insert(holder);
      // Slice i is stored at holders_[i - 1].
      holders_.push_back(holder);
    }
    view().insert(gui::wheel_border_image());
    spin_disabled_ = gui::spin_button_disabled_image();
    view().insert(spin_disabled_);
    spin_button_ = gui::spin_button(
        lifetime().guard([this](const platform::TouchEvent&) { spin_button_touch(); }));
    view().insert(spin_button_);
    view().insert(gui::wheel_ticker_image());
    meter_ = gui::meter_result();
    view().insert(meter_.box);
  }

  void play(const platform::audio::SoundPtr& sound) {
    if (sound) platform::audio::play(sound);
  }

  // --- round state and callbacks --------------------------------------------------------------

  void game_state_reset() {
    round_ = RoundState{};
    round_.launch_time = round_.update_time = platform::runtime().now();
  }

  // Call this only with a round that passed round_playable: the two casts to int rely on the
  // checked count and index.
  void game_state_init_round(const json& r) {
    round_.server_token = rd::get_str(r, "server_token");
    round_.round_index = rd::get_int(r, "round_index", 0);
    round_.multiplier = rd::get_int(r, "multiplier", 1);
    round_.win_level = rd::get_int(r, "win_level", 1);
    round_.slice_count = static_cast<int>(rd::get_int(r, "slice_count", SLICE_COUNT));
    round_.slice_table = rd::get_arr(r, "table");
    // The reply counts slices from 0, but the geometry and the slice containers count from 1, so
    // an index of 7 becomes 8.
    round_.winning_index = static_cast<int>(rd::get_int(r, "slice_index", 0)) + 1;
    round_.has_next_round = rd::get_bool(r, "next_round", false);
    round_.next_poll_time = std::max(0.0, rd::get_num(r, "next_poll_time", 0));
  }

  // These callbacks only queue an event, so a reply or touch takes effect at the next frame and
  // never in the middle of a handler.
  void net_round_setup(const json& reply) { fsm_.notify(ROUND_RESPONSE, reply); }
  void net_round_setup_error() { fsm_.notify(ROUND_ERROR); }
  [[maybe_unused]] void net_round_complete() { fsm_.notify(ROUND_COMPLETE); }
  [[maybe_unused]] void net_round_complete_error() {}
  void spin_button_touch() { fsm_.notify(SPIN_TOUCH); }
  void reveal_slice() { fsm_.notify(REVEAL_SLICE); }

  // Gives the states a, the seconds since launch, and b, the seconds since the previous tick. With
  // launch at 4000, the last tick at 10000 and now 10016, a is 6.016 and b is 0.016.
  void bonus_tick() {
    const double now = platform::runtime().now();
    const double a = (now - round_.launch_time) / 1000;
    const double b = (now - round_.update_time) / 1000;
    round_.update_time = now;
    fsm_.update(a, b);
  }

  const json& winning_entry() const {
    // Before a round is set, winning_index is 0, and 0 - 1 wraps to a huge unsigned number. The
    // size test then fails and the empty none_ is returned, so readers get their defaults.
    const auto i = static_cast<std::size_t>(round_.winning_index - 1);
    return round_.slice_table.is_array() && i < round_.slice_table.size() ? round_.slice_table[i]
                                                                          : none_;
  }

  // The win: the winning slice's award times the round's multiplier (checked to fit).
  std::int64_t award_value() const {
    return rd::get_int(winning_entry(), "award_value", 0) * round_.multiplier;
  }

  // Built from round_ whenever it is asked for, so the delayed result and an early hide report the
  // same award.
  json success_event() const {
    return {{"name", kCompleteEvent},
            {"type", "success"},
            {"nextPoll", round_.next_poll_time * 1000},
            {"awardType", rd::get_str(winning_entry(), "award_type")},
            {"awardValue", award_value()}};
  }

  // Hands the completion event to the owner, once.
  void post_bonus_result() { completion_.complete(success_event()); }

  void post_bonus_error() {
    completion_.complete(
        {{"name", kCompleteEvent}, {"type", "error"}, {"awardType", ""}, {"awardValue", 0}});
  }

  // Runs fn once. The callbacks capture this or the machine inside it, which is why the timer is
  // tied to the scene's lifetime.
  void after(double ms, std::function<void()> fn) {
    platform::timer::perform_with_delay(
        ms, [fn = std::move(fn)](const platform::TimerEvent&) { fn(); }, 1, &lifetime());
  }

  // May be called repeatedly and when nothing blinks: HIGHLIGHT_SLICE calls it on each update past
  // its steady time and on LEAVE, and hide calls it too.
  void stop_blink() {
    if (blink_timer_) platform::timer::cancel(blink_timer_);
    blink_timer_ = 0;
    if (const gui::SliceContent* w = winner()) {
      // Cancelling the timer does not end a fade already under way, which could still change the
      // holder's alpha after show_winner.
      platform::transition::cancel(w->holder.get());
      w->show_winner();
    }
  }

  // Null until the winning slice has been revealed, as slices_ grows by one entry per reveal. An
  // unset winning_index of 0 wraps around and gives null as well.
  const gui::SliceContent* winner() const {
    const auto i = static_cast<std::size_t>(round_.winning_index - 1);
    return i < slices_.size() ? &slices_[i] : nullptr;
  }

  // [SECTION] states ---------------------------------------------------------------------------

  using Result = std::optional<std::string>;

  Result round_begin(Machine& m, double, double, Signal s, const Event& e, json&,
                     const std::string&) {
    if (s == Signal::ENTER) {
      // Restarts the clock, so the time between create and the first frame does not count towards
      // a.
      game_state_reset();
      base_->rotation = 0;
      spin_button_->visible = false;
      spin_disabled_->visible = true;
      play(celebration_);
      // An event raised during an update waits for the next one, so this state lasts until the
      // following frame.
      m.notify(START_IDLE_SPIN);
    } else if (s == Signal::EVENT && e.id == START_IDLE_SPIN) {
      return IDLE_SPIN;
    }
    return std::nullopt;
  }

  // Turns the wheel while the round arrives and its slices appear. A playable ROUND_RESPONSE
  // starts a chain of REVEAL_SLICE events, the chain ends in ENABLE_SPIN, and SPIN_TOUCH leaves
  // the state.
  Result idle_spin(Machine& m, double, double b, Signal s, const Event& e, json& local,
                   const std::string&) {
    if (s == Signal::ENTER) {
      local["cursor"] = 1;
      if (params_.round_data) {
        // A supplied round is queued as the same event as a network reply, so both go through the
        // one check below.
        m.notify(ROUND_RESPONSE, params_.round_data->get());
      } else {
        const std::string id = params_.client_data ? params_.client_data->player.id : "";
        client_->wheel_round(
            id, [this](const json& reply) { net_round_setup(reply); },
            [this](const platform::http::NetworkEvent&) { net_round_setup_error(); });
      }
    } else if (s == Signal::UPDATE) {
      // Scaling by the elapsed time keeps the speed independent of the frame rate: a 16 ms frame
      // turns the wheel by 0.96 degrees.
      wheel_->rotation += static_cast<float>(IDLE_SPIN_RATE * b);
    } else if (s == Signal::EVENT) {
      if (e.id == ROUND_RESPONSE) {
        // A refused round never starts the reveal chain, so the spin button stays disabled and the
        // wheel keeps turning until the owner hides it.
        if (!round_playable(e.data)) {
          // Nothing to stage: the owner hears of it at once and closes the wheel.
          after(0, [this] { post_bonus_error(); });
          return std::nullopt;
        }
        game_state_init_round(e.data);
        // Must follow game_state_init_round, because the record is read from round_. From here on,
        // hiding the overlay early still delivers the award.
        completion_.paid([this] { return success_event(); });
        after(SLICE_REVEAL_DELAY, [this] { reveal_slice(); });
      } else if (e.id == ROUND_ERROR) {
        // The zero delay moves the report out of the running update, so the owner's handler, which
        // may hide the overlay, is not called from inside the machine.
        after(0, [this] { post_bonus_error(); });
      } else if (e.id == REVEAL_SLICE) {
        // The cursor is the next slice to reveal, counted from 1. Values 1 to 10 each add a slice
        // and schedule another event; the eleventh event finds 11 and enables the button. The
        // eleven delays of 10 ms make that at least 110 ms.
        const int cursor = local.value("cursor", 1);
        if (cursor <= round_.slice_count) {
          const json& entry = round_.slice_table[static_cast<std::size_t>(cursor - 1)];
          slices_.push_back(
              gui::slice_content(holders_[static_cast<std::size_t>(cursor - 1)],
                                 static_cast<double>(rd::get_int(entry, "award_value", 0)),
                                 rd::get_str(entry, "award_type")));
          local["cursor"] = cursor + 1;
          after(SLICE_REVEAL_DELAY, [this] { reveal_slice(); });
        } else {
          m.notify(ENABLE_SPIN);
        }
      } else if (e.id == ENABLE_SPIN) {
        spin_disabled_->visible = false;
        spin_button_->visible = true;
        meter_.show_prompt(text_entry("WHEEL_SPIN").text);
      } else if (e.id == SPIN_TOUCH) {
        // Swapping the buttons prevents another press, and a second touch already queued is
        // ignored by COCK_WHEEL.
        spin_disabled_->visible = true;
        spin_button_->visible = false;
        meter_.show_prompt(text_entry("WHEEL_LUCK").text);
        return COCK_WHEEL;
      }
    }
    return std::nullopt;
  }

  Result cock_wheel(Machine& m, double, double b, Signal s, const Event& e, json&,
                    const std::string&) {
    if (s == Signal::ENTER) {
      after(kCockMs, [&m] { m.notify(LAUNCH_WHEEL); });
    } else if (s == Signal::UPDATE) {
      // Draws the wheel back by about 45 degrees: 90 degrees per second for half a second.
      wheel_->rotation -= static_cast<float>(kCockRate * b);
    } else if (s == Signal::EVENT && e.id == LAUNCH_WHEEL) {
      return SPINNING;
    }
    return std::nullopt;
  }

  Result spin_wheel(Machine& m, double a, double, Signal s, const Event& e, json& local,
                    const std::string&) {
    if (s == Signal::ENTER) {
      // Taken from where the backward swing ended. COCK_WHEEL turns the wheel only in its own
      // UPDATE, so from here the tween alone moves it, and UPDATE below just reads the rotation.
      const double target =
          final_rotation(wheel_->rotation, round_.slice_count, round_.winning_index);
      platform::TweenParams p;
      p.rotation = static_cast<float>(target);
      p.time = kSpinMs;
      p.easing = platform::Easing::OutQuint;
      platform::transition::to(wheel_, p);
      local["slice"] = 0;  // no slice is 0, so the first frame ticks
      local["highlight_time"] = a + kHighlightAfterS;
    } else if (s == Signal::UPDATE) {
      // The event is delivered before the next UPDATE and changes the state, so it is raised once.
      if (a >= local.value("highlight_time", 0.0)) {
        m.notify(START_HIGHLIGHT);
      } else {
        double angle = std::fmod(static_cast<double>(wheel_->rotation), 360.0);
        // fmod keeps the sign, and a quick press can leave the rotation below zero: -30 becomes
        // 330, inside the range slice_index expects.
        if (angle < 0) angle += 360.0;
        const int slice = slice_index(angle, round_.slice_count);
        // Only the change of sector matters here. However many sectors pass between two frames, at
        // most one plop is played.
        if (slice != local.value("slice", 0)) {
          local["slice"] = slice;
          play(plop_);
        }
      }
    } else if (s == Signal::EVENT && e.id == START_HIGHLIGHT) {
      return HIGHLIGHT_SLICE;
    }
    return std::nullopt;
  }

  Result highlight_slice(Machine& m, double a, double, Signal s, const Event& e, json& local,
                         const std::string&) {
    if (s == Signal::ENTER) {
      if (const gui::SliceContent* w = winner()) w->show_highlight();
      play(celebration_);
      // Repeats until stop_blink cancels it. Each 100 ms run fades towards the opposite end: a
      // holder below full alpha goes to 1, a full one to 0.1.
      blink_timer_ = platform::timer::perform_with_delay(
          kBlinkMs,
          [this](const platform::TimerEvent&) {
            const gui::SliceContent* w = winner();
            if (!w) return;
            platform::TweenParams p;
            p.alpha = w->holder->alpha < 1 ? 1.f : kBlinkLow;
            p.time = kBlinkMs;
            platform::transition::to(w->holder, p);
          },
          0, &lifetime());
      after(kRollupAfterMs, [&m] { m.notify(START_ROLLUP); });
      local["steady_time"] = a + kSteadyAfterS;
    } else if (s == Signal::UPDATE) {
      if (a >= local.value("steady_time", 0.0)) stop_blink();
    } else if (s == Signal::EVENT && e.id == START_ROLLUP) {
      return WIN_ROLLUP;
    } else if (s == Signal::LEAVE) {
      // Events come before UPDATE, so START_ROLLUP can end this state before the steady time has
      // stopped the blinking.
      stop_blink();
    }
    return std::nullopt;
  }

  Result win_rollup(Machine& m, double a, double, Signal s, const Event& e, json& local,
                    const std::string&) {
    if (s == Signal::ENTER) {
      const std::int64_t target = award_value();
      local["target"] = target;
      local["value"] = 0;
      // An award of 150 counts by 2 and needs 75 frames. One of 10000 counts by 10 and would need
      // 1000, so end_time cuts it short and the meter jumps to the full amount.
      local["step"] = rollup_step(target);
      local["end_time"] = a + kRollupMaxS;
      if (const gui::SliceContent* w = winner()) w->show_winner();
      if (rollup_) {
        platform::audio::PlayOptions o;
        o.loops = platform::audio::kLoopForever;
        // The sound loops without end, so the channel is kept for LEAVE or hide to stop.
        rollup_channel_ = platform::audio::play(rollup_, o);
      }
    } else if (s == Signal::UPDATE) {
      const std::int64_t target = local.value("target", std::int64_t{0});
      std::int64_t value = local.value("value", std::int64_t{0}) + local.value("step", 1);
      if (value >= target || a >= local.value("end_time", 0.0)) {
        // Setting the exact target corrects an overshoot: 101 counted by 2 reaches 102 and shows
        // 101. An award of 0 finishes on the first update.
        value = target;
        m.notify(EXIT_DELAY_EVENT);
      }
      local["value"] = value;
      meter_.show_prompt(win_text(value));
    } else if (s == Signal::EVENT && e.id == EXIT_DELAY_EVENT) {
      return EXIT_DELAY;
    } else if (s == Signal::LEAVE) {
      if (rollup_channel_ > 0) platform::audio::stop(rollup_channel_);
      rollup_channel_ = 0;
    }
    return std::nullopt;
  }

  // The last state: it asks for no change, so the machine rests here until the owner hides the
  // overlay.
  Result exit_delay(Machine&, double, double, Signal s, const Event&, json&, const std::string&) {
    if (s == Signal::ENTER) {
      play(celebration_);
      after(kCompleteAfterMs, [this] { post_bonus_result(); });
    }
    return std::nullopt;
  }

  // Gives winning_entry something lasting to return a reference to when there is no winner.
  const json none_ = json::object();
  Params params_;
  game_core::overlay::Completion completion_;
  Machine fsm_;
  RoundState round_;
  std::shared_ptr<api::Client> client_;
  platform::ListenerId driver_ = 0;
  platform::TimerId blink_timer_ = 0;
  // Above 0 only while the roll-up sound holds a channel.
  int rollup_channel_ = 0;
  platform::audio::SoundPtr plop_, celebration_, rollup_;
  platform::ImagePtr background_, base_, spin_disabled_;
  platform::GroupPtr wheel_;
  std::vector<std::shared_ptr<platform::Container>> holders_;
  // slices_[i] sits in holders_[i], but the list is shorter than holders_ until the reveal is
  // done.
  std::vector<gui::SliceContent> slices_;
  platform::ButtonPtr spin_button_;
  gui::MeterResult meter_;
};

}  // namespace

// [SECTION] registration -----------------------------------------------------------------------

bool open(Params params) {
  // The params travel as the scene parameter, which create reads back as the same Params type.
  return game_core::overlay::open(std::string(kSceneName), std::move(params), kOpenFadeMs);
}

void register_scene() {
  // The factory builds a new object on each call, so holders_, slices_ and the machine start
  // fresh.
  platform::scenes().register_scene(std::string(kSceneName),
                                    [] { return std::make_unique<WheelBonus>(); });
}

}  // namespace app::engine::nuv_wheel::lib::wheelbonus
