#pragma once
// The spin cycle every reel scene shares, on top of its visit: bet and line choices, the credit
// check, the stake, the spin request and its reply, the free-spin session (bookkeeping, look,
// music and counter), the completion with its award items, and automatic play. An engine
// derives from it and fills in its own steps through the hooks: its request, its reels and
// console, its win display, its bonus hand-over and its sounds.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_core/awards.hpp"
#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "engine/slot_core/record.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "view/led_new.hpp"
#include "view/tutorial.hpp"

namespace app::engine::slot_core {

// The free-spin state a spin reply carries (`freespin_session`).
enum class FreespinSession { None = 0, Continue = 1, Begin = 2, More = 3, End = 4 };

// The state of a reply's code; a code outside 0 ... 4 reads as None.
constexpr FreespinSession freespin_session_of(int code) {
  return code >= 1 && code <= 4 ? static_cast<FreespinSession>(code) : FreespinSession::None;
}

// Whether the spin after a reply in this state is free (a session is running).
constexpr bool is_free(FreespinSession session) {
  return session == FreespinSession::Continue || session == FreespinSession::Begin ||
         session == FreespinSession::More;
}

enum class Controls { Locked, Unlocked };
enum class FreespinLook { On, Off };
// How the win lines of a completed spin are shown.
enum class WinLines { OneAtATime, AllAtOnce };
// Whether a big win pushes its items (`bigwin`, and the double-up offer when offered).
enum class BigWinItems { Pushed, None };

// Where the free-spin counter stands: off screen, in place, and how long it slides.
struct CounterPlace {
  float out_x = 1000, in_x = 430, y = 170;
  double slide_ms = 400;
};

// The sounds the cycle plays itself; a missing one is left out.
struct SpinSounds {
  platform::audio::SoundPtr play;            // the spin request went out
  platform::audio::SoundPtr reelspin;        // loops while the reels run
  platform::audio::SoundPtr freespin_music;  // on the music channel during a session
};

class SpinCycle : public game_core::Visit {
 public:
  // `result` is where the engine keeps the last reply's results (its reels read it there).
  SpinCycle(Data& data, game_core::VisitShape shape, std::int64_t game_id,
            std::shared_ptr<GameConfig> config, platform::Group& scene_view,
            std::optional<Results>& result);
  ~SpinCycle() override;

  // Opens the visit with the cycle's queue hooks and `board`; the opening bet is chosen first.
  void open_cycle(std::function<void()> board);
  // Hide: fades the free-spin music out and closes the visit.
  void hide_cycle();

  // Console handlers.
  void bet_button_press();
  void payline_button_press();
  void bet_max_button_press();
  virtual void play_button_press();
  // Schedules the next automatic or free spin; the post-play queue calls it when it runs empty.
  virtual void play_auto();
  // Starts the armed automatic spin now (its delay no longer runs); nothing unless one is armed.
  void play_auto_execute();
  // Slides the free-spin counter in or out, then moves the queue on.
  virtual void freespin_control(util::game_process::FreespinState state);
  // Counts a reel's stop; the last one schedules the completion after `complete_delay_ms`.
  void on_reel_complete();
  // Completes the spin of `result`: hands a bonus over, or shows the outcome and its items.
  void play_complete();
  // Completes a spin kept over a bonus game, now played: locks the controls and completes.
  void resume_spin(Results back, nlohmann::json back_json);
  // Stops the looping reel-spin sound when it plays.
  void stop_reel_sound();
  // The game the guided tutorial's steps act on; it does nothing once the visit is closed.
  const view::tutorial::GamePtr& tutorial_game() const { return tutorial_game_; }

  std::vector<std::int64_t> bet_list;
  int bet_index = 0;  // 1-based; 0 while the player has no bet choices
  std::int64_t line_bet = 0;
  int line_count = 0;
  int max_lines = 0;  // the title's line count
  bool playing = false;
  bool auto_delay = false;
  game_core::StakeLedger debited;  // the stake taken off for the spin under way
  std::int64_t freespin_count = 0;
  std::int64_t freespin_win = 0;
  int session_spin_count = 0;
  int reel_complete_index = 0;
  int reel_count = kReelCount;  // stops that complete a spin
  double complete_delay_ms = 400;
  nlohmann::json result_json;  // the raw `results` of the last reply, as a bonus gets it
  int play_channel = 0;
  int freeplay_channel = 0;
  SpinSounds sounds;
  CounterPlace counter_place;
  game_core::HiLoOffer hilo = game_core::HiLoOffer::Offered;
  BigWinItems big_win_items = BigWinItems::Pushed;
  platform::ImagePtr background_image, background_freespin_image;
  view::led_new::LedPtr freespin_widget;

 protected:
  // Sends the spin's request; exactly one of `ok` and `fail` runs, through the visit's
  // lifetime.
  virtual void request(std::int64_t line_bet, int line_count,
                       std::function<void(const nlohmann::json& reply)> ok,
                       std::function<void()> fail) = 0;
  // A reply's `results` checked whole against the title, or nothing (with the reason).
  virtual std::optional<Results> read(const nlohmann::json& results, std::string* error) = 0;
  // Locks or unlocks the console.
  virtual void console_controls(Controls controls) = 0;
  // Whether the console is in automatic play.
  virtual bool auto_mode() const = 0;
  // Shows the bet fields: the line bet and the line count (the total follows from them).
  virtual void show_bet(std::int64_t line_bet, int line_count) = 0;
  // Shows the win field.
  virtual void show_win(std::int64_t win) = 0;
  // Removes the win display and the preview lines.
  virtual void clear_wins() {}
  // Previews lines 1 to `lines`.
  virtual void preview_lines(int /*lines*/) {}
  // The sound of the new bet position (1-based), of a new line count, of bet max.
  virtual void bet_sound(int /*position*/) {}
  virtual void lines_sound(int /*lines*/) {}
  virtual void bet_max_sound() {}
  // Sets the reels running to the stops of `result`; they call `on_reel_complete` as they stop.
  virtual void start_reels() = 0;
  // The reels are all stopped: their per-frame work ends.
  virtual void stop_reels() {}
  // Shows the outcome of a spin with a win above 0 (its lines, its sound) and, for every spin,
  // animates the winning symbols.
  virtual void show_outcome(const Results& /*r*/, WinLines /*lines*/) {}
  // A reply carrying a bonus award: hand it over (the scene is left) or call `done` to
  // complete the spin now.
  virtual void on_bonus(const nlohmann::json& /*award*/, std::function<void()> done) { done(); }
  // Where the session's free-spin count lives (the preference `freespin_count`).
  virtual void store_freespin_count(std::int64_t count);
  virtual std::int64_t stored_freespin_count() const;
  // After a completed spin's items are queued and before the queue moves on: an engine may
  // queue its own last items.
  virtual void after_items(const Results& /*r*/) {}
  // A level award refreshed the bet choices: the highest line bet on every line.
  virtual void highest_bet_all_lines();
  // A spin failed and its debit came back, the controls unlocked: an engine whose free-spin
  // console hides SPIN gives the player the way on here.
  virtual void spin_failed() {}
  // While this holds, automatic play waits: nothing is armed and an armed spin stays armed.
  virtual bool auto_held() const { return false; }
  // Whether the free-spin counter is up, and its update for a spin inside a session.
  virtual bool counter_shown() const { return freespin_widget != nullptr; }
  virtual void counter_set(const Results& r);
  // What the guided tutorial reaches of the console and the scene: the console's play mode
  // (without the auto button following it while the tutorial runs), a release of its spin
  // button and the boost button.
  virtual void console_play_mode(view::tutorial::PlayMode /*mode*/) {}
  virtual void console_play_release() { play_button_press(); }
  virtual void tutorial_boost_press() {}
  // A play has ended while the tutorial runs and its queue was emptied: by default the
  // tutorial counts it as a play of its first game.
  virtual void tutorial_play_done();

  FreespinSession session() const;
  void update_fields();
  // The queue's `win_animation_start`, for an engine that queues that item; set before
  // `open_cycle`.
  std::function<void()> win_animation;
  // Plays `sound` when it is loaded.
  static void play_sound(const platform::audio::SoundPtr& sound);

 private:
  void choose_opening_bet();
  void controls(Controls controls);
  void fail_spin();
  void on_reply(const nlohmann::json& reply);
  void keep_freespin_count(FreespinSession s, const Results& r);
  FreespinSession stored_session() const;
  void finish_spin();
  void push_freespin_items(const Results& r);
  void freespin_look(FreespinLook look);
  std::optional<Results>& result_;
  platform::TimerId auto_timer_ = 0;
  bool resume_ = false;  // the visit's first spin resumes a kept session
  class TutorialGame;
  std::shared_ptr<TutorialGame> tutorial_state_;
  view::tutorial::GamePtr tutorial_game_;
};

}  // namespace app::engine::slot_core
