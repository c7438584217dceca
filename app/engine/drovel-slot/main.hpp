#pragma once
// The board-bonus family's scene: the title's screen (backgrounds, five masked reels, line
// markers, console) over the shared spin cycle, and its two in-scene bonuses: the "Pick a Win"
// safes on the reels and the dice-race board, opened as an overlay over the scene. Neither
// leaves the scene; each ends by completing the spin once.
//
// The scene's state is one record per visit, the main object; the reels, the win display, the
// console, the board and the post-play queue reach the scene through it.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/drovel-slot/lib/slot_main.hpp"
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

namespace app::engine::drovel_slot {
namespace generic_5x5 {
struct Config;
struct TitleArt;
}  // namespace generic_5x5

namespace main {

inline constexpr std::string_view kSceneName = "engine.drovel-slot.main";

// The reel target counts of reels 1 to 5: how many symbols each runs past before its stop.
inline constexpr int kReelTargets[5] = {7, 14, 20, 26, 36};
// The fade of the board overlay as the scene opens it, ms.
inline constexpr double kBoardFadeMs = 250;
// How long after a pick the other safes show their amounts, ms.
inline constexpr double kRevealMs = 1000;
// The "Pick a Win" labels' rise and fall, points and ms each way.
inline constexpr float kLabelRise = 10;
inline constexpr double kLabelMs = 500;

class MainObject : public lib::SlotMain, public slot_core::SpinCycle {
 public:
  // Builds the visit's screen for the title of `data.game` (a record the family accepted) and
  // makes `config` the running configuration.
  MainObject(Data& data, std::shared_ptr<generic_5x5::Config> config,
             slot_core::GameRecord game_record, const generic_5x5::TitleArt& pack,
             platform::Group& scene_view);
  ~MainObject() override;

  // Show: the intro and the back key.
  void show();
  // Hide: ends the play session, stops the reels, the bonus and the music, settles the boost and
  // drops every timer, listener and request callback of the visit.
  void hide();

  // Opens the boost store (the console's boost button).
  void boost_button_press();
  // Removes the win display and the preview lines.
  void payline_widget_clear();

  // Collects a winning safe for "Pick a Win" while the spin's award is an unfinished "safe";
  // reports beyond its `symbol_count` are ignored. The full collection becomes touchable.
  void symbol_touch_function(slot_core::Symbol& symbol, platform::Group& reel_view);
  // The board's completion handler: restores auto play and the free-spin music, marks the award
  // complete and completes the spin.
  void bonus_game_remove();
  // The gamble's completion handler: shows, refreshes and enables the header bar and the
  // console, and shows the gamble's win, when it left one, in the win display.
  void gamble_game_remove();

  std::shared_ptr<generic_5x5::Config> config_ptr;
  slot_core::GameRecord game_record;
  std::string board_award;  // the title's board award name; empty: none
  std::vector<std::array<std::int64_t, 18>> boards;

  std::unique_ptr<slot_core::Console> console;
  platform::ImagePtr reel_image, reelline_left_image, reelline_right_image;
  platform::GroupPtr reel_view;
  std::vector<std::unique_ptr<slot_core::Reel>> reel_list;
  std::unique_ptr<slot_core::PaylineControl> payline_control;
  std::unique_ptr<slot_core::PaylineWin> payline_win_widget;

  // Bonus state.
  bool auto_flag = false;
  struct Safe {
    slot_core::Symbol* symbol = nullptr;
    platform::Group* parent_view = nullptr;
    float x = 0, y = 0;
  };
  std::vector<Safe> symbol_holder;
  std::vector<assets::gui::ShadowTextPtr> text_holder;
  int symbol_number = 0;
  bool symbol_flag = false;
  int pick_win_audio = 0;
  bool picking = false;                    // the collected safes take a touch
  std::optional<std::int64_t> gamble_win;  // the last gamble's win; unset before any reply

 protected:
  void request(std::int64_t line_bet, int line_count,
               std::function<void(const nlohmann::json& reply)> ok,
               std::function<void()> fail) override;
  std::optional<slot_core::Results> read(const nlohmann::json& results,
                                         std::string* error) override;
  void console_controls(slot_core::Controls controls) override;
  bool auto_mode() const override;
  void console_play_mode(view::tutorial::PlayMode mode) override;
  void console_play_release() override;
  void tutorial_boost_press() override { boost_button_press(); }
  void show_bet(std::int64_t line_bet, int line_count) override;
  void show_win(std::int64_t win) override;
  void clear_wins() override { payline_widget_clear(); }
  void preview_lines(int lines) override;
  void bet_sound(int position) override;
  void lines_sound(int lines) override;
  void bet_max_sound() override;
  void start_reels() override;
  void stop_reels() override;
  void show_outcome(const slot_core::Results& r, slot_core::WinLines lines) override;
  void on_bonus(const nlohmann::json& award, std::function<void()> done) override;
  void store_freespin_count(std::int64_t) override {}
  std::int64_t stored_freespin_count() const override { return freespin_count; }

 private:
  void build_screen();
  bool pending(const char* name) const;
  void bonus_game();
  void bonus_end();
  void pick_touchable();
  void pick(std::size_t index);
  void non_pick_show();
  void label_motion();
  void remove_labels();
  void set_label(std::size_t index, const std::string& text, platform::Color color, bool shown);

  std::function<void()> bonus_done_;
  platform::ListenerId frame_listener_ = 0;
  std::vector<platform::ListenerId> safe_listeners_;
};

// The main object of the visit running now, or null.
MainObject* running();

// Registers the scene and its board, and the family with the routing for the titles it accepts.
void register_scene();

}  // namespace main
}  // namespace app::engine::drovel_slot
