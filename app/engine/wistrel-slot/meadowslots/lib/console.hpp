#pragma once
// The console of the title meadowslots: the LINE BET, LINES, TOTAL BET and WIN displays, the
// BET, LINES, MAX BET, SPIN, AUTO, boost and GAMBLE buttons and their fixed labels, placed by a
// layout table that follows the screen's right edge. SPIN held for the auto time switches to
// automatic play; AUTO covers SPIN while it runs. Locking and unlocking never touch AUTO.

#include <memory>

#include "engine/slot_core/console.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/lib/text.hpp"
#include "engine/wistrel-slot/meadowslots/lib/button.hpp"
#include "engine/wistrel-slot/meadowslots/lib/led.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::console {

namespace wl = wistrel_slot::lib;
using slot_core::ConsolePlace;

// Where the console's pieces stand in its group (centres); `lift` is how far a piece rises per
// point of screen height above 640 (as a share of 120).
struct Layout {
  ConsolePlace bet_line, bet_button, payline, payline_button, bet_max_button, play_button;
  ConsolePlace bet_total, win, boost_button;
  ConsolePlace bet_text, lines_text, bet_total_text, win_text, freespins_text;
  platform::Point gamble_start;  // the gamble button's place before its first flight
};

// The layout for this title.
extern const Layout kLayout;

// The GAMBLE button's flight: 30 ms per 200 points of each step.
inline constexpr float kFlightRate = 200;
inline constexpr double kFlightSegmentMs = 30;
inline constexpr double kGambleFadeMs = 300;

class Console final : public wl::TitleConsole {
 public:
  Console(wl::ConsoleMain main, wl::Config& config, float x, float y);
  ~Console() override;

  platform::GroupPtr view() const override { return view_; }
  bool play_auto() const override { return play_auto_; }
  void play_mode(slot_core::PlayMode mode) override;
  void enable() override;
  void disable() override;
  void bet_line_update(std::int64_t value) override;
  void payline_update(std::int64_t count) override;
  void bet_total_update(std::int64_t value, std::int64_t count) override;
  void win_update(std::int64_t amount) override;
  void gamble_button_show(bool flag) override;
  void freespin_mode_on() override;
  void freespin_mode_off() override;

  // Sets the WIN display to 0.
  void reset();
  // The hold-to-auto steps of SPIN and AUTO.
  void play_press();
  void play_release();
  void auto_check();
  void auto_();

  wl::ConsoleMain main;
  bool play_auto_ = false;
  bool play_button_state = false;
  bool freespin_mode = false;
  float ipad_scaler = 1;
  std::unique_ptr<led::Led> bet_line_widget, payline_widget, bet_total_widget, win_widget;
  button::ButtonPtr bet_button, payline_button, bet_max_button, play_button, auto_button,
      gamble_button;
  platform::ButtonPtr boost_button;
  wl::text::Label bet_total_text, bet_text, lines_text, win_text, freespins_text;

 private:
  platform::GroupPtr view_;
  wl::Config& config_;
  float game_r_ = 960;
  platform::Lifetime lifetime_;
};

// Builds the console at (x, y) in normal mode, every button enabled but AUTO (hidden) and
// GAMBLE (hidden), the WIN display at 0.
std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y);

}  // namespace app::engine::wistrel_slot::meadowslots::lib::console
