#pragma once
// The animated slot engine's scene: the title pack's screen (backgrounds, five masked reels, the
// line-number columns, the console) over the shared spin cycle, the win display the post-play
// queue starts last, and the hand-off to the title's gamble overlay and back.
//
// The scene's state is one record per visit, the main object; the reels, the win display, the
// console, the banners and the overlays reach the scene through it.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/slot_core/spin_cycle.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/lib/payline_control.hpp"
#include "engine/wistrel-slot/lib/payline_win.hpp"
#include "engine/wistrel-slot/lib/reel.hpp"

namespace app {
struct Data;
}

namespace app::engine::wistrel_slot::main {

inline constexpr std::string_view kSceneName = "engine.wistrel-slot.main";
// The queue's banner prefix while the scene runs.
inline constexpr const char* kGameType = "engine.wistrel-slot.";
inline constexpr double kGambleFadeInMs = 250;
inline constexpr double kGambleFadeOutMs = 500;
inline constexpr double kScatterDelayMs = 1000;

class MainObject;

// What a title's gamble overlay is opened with. It sets `gamble_result` of the main object to
// its last server reply (or leaves it null) and calls `complete_handler` once.
struct GambleParams {
  int round = 1;
  std::function<void()> complete_handler;
  MainObject* main = nullptr;
  lib::Config* config = nullptr;
};

// What a title's intro overlay is opened with.
struct IntroParams {
  std::function<void()> complete_handler;
  lib::Config* config = nullptr;
};

class MainObject : public slot_core::SpinCycle {
 public:
  // Builds the visit's screen for `game_record` (a record the pack accepted) with the pack's
  // members, and makes `config` the running configuration.
  MainObject(Data& data, const lib::TitlePack& pack, std::shared_ptr<lib::Config> config,
             slot_core::GameRecord game_record, platform::Group& scene_view);
  ~MainObject() override;

  // Show: the music, the back key, a spin kept for the scene to complete.
  void show();
  // Hide: the banners go back to the shared module, the music and sounds stop, the play
  // session ends and every callback of the visit is dropped.
  void hide();

  // The console's SPIN: nothing while a spin is out or the reels turn.
  void spin_press();
  void boost_button_press();

  // The queue's `win_animation_start`: the winning lines, or the scatter display.
  void win_animation_start();
  // Animates the scatter win, then moves the queue on 1000 ms later.
  void check_scatters();
  // Moves the queue on unless the gamble is open.
  void check_auto();
  // Removes the win display and the preview lines.
  void payline_widget_clear();
  // Opens the title's gamble, when it has one and no manual spin runs.
  void show_gamble();
  // The gamble's completion: takes its result, clears the wins, and goes on.
  void hide_gamble();
  // Shows or hides GAMBLE as the title and the free-spin state allow.
  void gamble_button_show(bool flag);
  // Whether the title offers a gamble in this build.
  bool offers_gamble() const;
  void hide_intro();

  std::optional<slot_core::Results> result;
  const lib::TitlePack& pack;
  std::shared_ptr<lib::Config> config_ptr;
  std::unique_ptr<lib::Skin> gui;
  slot_core::GameRecord game_record;
  std::unique_ptr<lib::TitleConsole> console;
  platform::GroupPtr reel_view, payline_left_numbers, payline_right_numbers;
  std::vector<std::unique_ptr<lib::Reel>> reel_list;
  std::unique_ptr<lib::PaylineControl> payline_control;
  std::unique_ptr<lib::PaylineWin> payline_win_widget;
  std::unique_ptr<lib::TitleLed> freespin_counter, freespin_total_win_widget;
  bool gamble_active = false;
  nlohmann::json gamble_result;   // null until a gamble round answered
  nlohmann::json gamble_history;  // the gamble's own record between openings
  int background_channel = 0;
  bool freespin_look = false;

 protected:
  void request(std::int64_t line_bet, int line_count,
               std::function<void(const nlohmann::json& reply)> ok,
               std::function<void()> fail) override;
  std::optional<slot_core::Results> read(const nlohmann::json& results,
                                         std::string* error) override;
  void console_controls(slot_core::Controls controls) override;
  void spin_failed() override;
  bool auto_mode() const override;
  void show_bet(std::int64_t line_bet, int line_count) override;
  void show_win(std::int64_t win) override;
  void clear_wins() override;
  void preview_lines(int lines) override;
  void bet_sound(int position) override;
  void lines_sound(int lines) override;
  void bet_max_sound() override;
  void start_reels() override;
  void stop_reels() override;
  void after_items(const slot_core::Results& r) override;
  void highest_bet_all_lines() override;
  bool auto_held() const override { return gamble_active; }
  bool counter_shown() const override { return freespin_counter != nullptr; }
  void counter_set(const slot_core::Results& r) override;
  void freespin_control(util::game_process::FreespinState state) override;
  // The guided tutorial's reach into this scene: the console's play mode, a release of SPIN,
  // the boost button, and the step that follows a play.
  void console_play_mode(app::view::tutorial::PlayMode mode) override;
  void console_play_release() override { spin_press(); }
  void tutorial_boost_press() override { boost_button_press(); }
  void tutorial_play_done() override;

 private:
  void build_screen();
  void play_intro_music();
  void freespin_look_on();
  void freespin_look_off();
  void remove_freespin_displays();

  platform::ListenerId frame_listener_ = 0;
  bool retry_console_ = false;  // the full console stands in for the free-spin one after a failure
};

// The main object of the visit running now, or null.
MainObject* running();

// Registers the scene, its banners, the title packs and the engine with routing.
void register_scene();

}  // namespace app::engine::wistrel_slot::main
