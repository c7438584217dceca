#pragma once
// The default slot engine's scene: the title's screen (backgrounds, five masked reels, payline
// strips, console) over the shared spin cycle, the hand-over to the title's bonus game and the
// completion of that spin when the bonus comes back.
//
// The scene's state is one record per visit, the main object; the reels, the win display, the
// console and the post-play queue reach the scene through it.

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/korvane-slot/lib/slot_main.hpp"
#include "engine/slot_core/spin_cycle.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app {
struct Data;
}  // namespace app

namespace app::engine::slot_core {
class Console;
class PaylineControl;
class PaylineWin;
class Reel;
}  // namespace app::engine::slot_core

namespace app::engine::korvane_slot {
namespace generic_5x5 {
struct Config;
}

namespace main {

inline constexpr std::string_view kSceneName = "engine.korvane-slot.main";

// The reel target counts of reels 1 to 5: how many symbols each runs past before its stop.
inline constexpr int kReelTargets[5] = {7, 14, 20, 26, 36};

class MainObject : public lib::SlotMain, public slot_core::SpinCycle {
 public:
  // Builds the visit's screen for the title of `data.game` (a record the engine accepted) and
  // makes `config` the running configuration.
  MainObject(Data& data, std::shared_ptr<generic_5x5::Config> config,
             slot_core::GameRecord game_record, platform::Group& scene_view);
  ~MainObject() override;

  // Show: the intro, the back key, and the completion of a spin kept over a bonus game.
  void show();
  // Hide: ends the play session, stops the music, settles the boost and drops every timer,
  // listener and request callback of the visit.
  void hide();

  // Opens the boost store (the console's boost button).
  void boost_button_press();
  // Removes the win display and the preview lines.
  void clear_line_displays();

  std::shared_ptr<generic_5x5::Config> config_ptr;
  slot_core::GameRecord game_record;

  std::unique_ptr<slot_core::Console> console;
  platform::GroupPtr reel_view;
  float mask_offset = 1;
  std::vector<std::unique_ptr<slot_core::Reel>> reel_list;
  platform::ImagePtr payline_left_image, payline_right_image;
  std::unique_ptr<slot_core::PaylineControl> payline_control;
  std::unique_ptr<slot_core::PaylineWin> payline_win_widget;

 protected:
  void request(std::int64_t line_bet, int line_count,
               std::function<void(const nlohmann::json& reply)> ok,
               std::function<void()> fail) override;
  std::optional<slot_core::Results> read(const nlohmann::json& results,
                                         std::string* error) override;
  void console_controls(slot_core::Controls controls) override;
  bool auto_mode() const override;
  void show_bet(std::int64_t line_bet, int line_count) override;
  void show_win(std::int64_t win) override;
  void clear_wins() override { clear_line_displays(); }
  void preview_lines(int lines) override;
  void bet_sound(int position) override;
  void lines_sound(int lines) override;
  void bet_max_sound() override;
  void start_reels() override;
  void stop_reels() override;
  void show_outcome(const slot_core::Results& r, slot_core::WinLines lines) override;
  void on_bonus(const nlohmann::json& award, std::function<void()> done) override;
  void console_play_mode(view::tutorial::PlayMode mode) override;
  void console_play_release() override;
  void tutorial_boost_press() override { boost_button_press(); }

 private:
  void build_screen();
  void bonus_game();

  platform::ListenerId frame_listener_ = 0;
};

// The main object of the visit running now, or null.
MainObject* running();

// Registers the scene, and the engine with the routing for the titles it accepts.
void register_scene();

}  // namespace main
}  // namespace app::engine::korvane_slot
