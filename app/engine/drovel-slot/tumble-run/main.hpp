#pragma once
// The Tumble Run feature screen: the feature backdrop of the family's first title, its logo, the
// stake, a multiplier and a total bank (both 0), its captions and the Tumble Run console. It
// builds no reels and sends no play: SPIN starts a spin sound repeating every 2000 ms for as
// long as the screen lives. It runs on the family's configuration, which must be in force, with
// the stake `bet_amount` given; without either it goes back to the lobby. Nothing leaves it.
//
// The screen's state is one record per visit, the main object; the console and the post-play
// queue reach the screen through it.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "assets/gui.hpp"
#include "engine/drovel-slot/tumble-run/lib/reel.hpp"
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
}
namespace tumble_run::main {

inline constexpr std::string_view kSceneName = "engine.drovel-slot.tumble-run.main";

// How often the spin cycle repeats, ms.
inline constexpr double kCycleMs = 2000;

inline constexpr const char* kStake = "Stake";
inline constexpr const char* kMultiplier = "Multiplier";
inline constexpr const char* kTotalBank = "Total Bank";

// The screen's parameters.
struct Params {
  nlohmann::json bet_amount;  // the stake shown; must be a number
};

class MainObject : public lib::ReelMain, public slot_core::SpinCycle {
 public:
  // Builds the visit's screen for the game of `data.game` (a record the family accepted) on the
  // family's configuration in force, showing `bet_amount` (a number) as the stake.
  MainObject(Data& data, std::shared_ptr<drovel_slot::generic_5x5::Config> config,
             slot_core::GameRecord game_record, const nlohmann::json& bet_amount,
             platform::Group& scene_view);
  ~MainObject() override;

  // Show: the intro.
  void show();
  // Hide: clears the lines, ends the spin cycle and the visit (the boost state is asked for,
  // the running configuration given up).
  void hide();

  // One step of the spin cycle: counts the spin, locks the header bar and SPIN (without its
  // disabled face), plays the spin sound and arms the next step.
  void play_button_press() override;
  // Arms the next step of the spin cycle 2000 ms from now, in place of one still pending.
  void play_auto() override;

  std::shared_ptr<drovel_slot::generic_5x5::Config> config_ptr;
  slot_core::GameRecord game_record;
  nlohmann::json bet_amount;
  float ipad_scaler = 1;
  platform::TimerId play_auto_timer = 0;

  std::unique_ptr<slot_core::Console> console;
  platform::ImagePtr feature_image, logo_image;
  platform::GroupPtr reel_view;  // masked, never shown: no reels are built
  std::vector<std::unique_ptr<slot_core::Reel>> reel_list;
  std::unique_ptr<slot_core::PaylineControl> payline_control;
  std::unique_ptr<slot_core::PaylineWin> payline_win_widget;

  struct Texts {
    assets::gui::ShadowTextPtr stake_label, stake, multiplier_label, multiplier_x, multiplier,
        bank_label, bank, title, title_feature, end_of, end_feature;
  } texts;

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
  void show_bet(std::int64_t line_bet, int line_count) override;
  void show_win(std::int64_t win) override;
  void clear_wins() override;
  void start_reels() override;
  void show_outcome(const slot_core::Results& r, slot_core::WinLines lines) override;
  void on_bonus(const nlohmann::json& award, std::function<void()> done) override;

 private:
  void build_screen();
  void add_texts();
};

// The main object of the screen shown now, or null.
MainObject* running();

// Registers the screen (nothing opens it).
void register_scene();

}  // namespace tumble_run::main
}  // namespace app::engine::drovel_slot
