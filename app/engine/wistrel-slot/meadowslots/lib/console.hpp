#pragma once
// The console of the title meadowslots: the LINE BET, LINES, TOTAL BET and WIN displays, the
// BET, LINES, MAX BET, SPIN, AUTO, boost and GAMBLE buttons and their fixed labels, placed by a
// layout table that follows the screen's right edge. SPIN held for the auto time switches to
// automatic play; AUTO covers SPIN while it runs. Locking and unlocking never touch AUTO.

#include <functional>
#include <memory>
#include <string>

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

// The centres of the console's pieces in its group, worked out for one screen.
struct Places {
  platform::Point bet_line, bet_button, payline, payline_button, bet_max_button, play_button;
  platform::Point bet_total, win, boost_button;
  platform::Point bet_text, lines_text, bet_total_text, win_text, freespins_text;
  platform::Point gamble;
};

// This title's places for a screen edge `game_r` and height factor `s` (screen_h / 640).
Places layout_places(float game_r, float s);

// The buttons and display backgrounds a title's skin gives the console.
class ButtonSkin {
 public:
  virtual ~ButtonSkin() = default;
  virtual platform::ImagePtr bet_line_background(float x, float y) = 0;
  virtual platform::ImagePtr payline_background(float x, float y) = 0;
  virtual button::ButtonPtr bet_button(float x, float y, button::Handler release) = 0;
  virtual button::ButtonPtr payline_button(float x, float y, button::Handler release) = 0;
  virtual button::ButtonPtr bet_max_button(float x, float y, button::Handler release) = 0;
  virtual button::ButtonPtr play_button(float x, float y, button::Handler release,
                                        button::Handler press) = 0;
  virtual button::ButtonPtr auto_button(float x, float y, button::Handler release) = 0;
  virtual button::ButtonPtr gamble_button(float x, float y, button::Handler release) = 0;
};

// A skin class with those constructors as a ButtonSkin; the skin lives in the adapter.
template <class Gui>
class SkinAdapter final : public ButtonSkin {
 public:
  explicit SkinAdapter(const wl::Config& config) : gui_(config) {}
  platform::ImagePtr bet_line_background(float x, float y) override {
    return gui_.bet_line_background(x, y);
  }
  platform::ImagePtr payline_background(float x, float y) override {
    return gui_.payline_background(x, y);
  }
  button::ButtonPtr bet_button(float x, float y, button::Handler r) override {
    return gui_.bet_button(x, y, std::move(r));
  }
  button::ButtonPtr payline_button(float x, float y, button::Handler r) override {
    return gui_.payline_button(x, y, std::move(r));
  }
  button::ButtonPtr bet_max_button(float x, float y, button::Handler r) override {
    return gui_.bet_max_button(x, y, std::move(r));
  }
  button::ButtonPtr play_button(float x, float y, button::Handler r, button::Handler p) override {
    return gui_.play_button(x, y, std::move(r), std::move(p));
  }
  button::ButtonPtr auto_button(float x, float y, button::Handler r) override {
    return gui_.auto_button(x, y, std::move(r));
  }
  button::ButtonPtr gamble_button(float x, float y, button::Handler r) override {
    return gui_.gamble_button(x, y, std::move(r));
  }

 private:
  Gui gui_;
};

// How GAMBLE comes in when shown: along its flight while fading, or fading in where it stands.
enum class GambleEntry { Flight, Fade };

// What a title makes the console of; the defaults are this title's.
struct Style {
  std::function<std::unique_ptr<ButtonSkin>(const wl::Config&)> skin;  // none: this title's skin
  Places (*places)(float game_r, float s) = layout_places;
  led::Style led;
  std::string display_font = "CharlemagneStd-Bold";  // TOTAL BET, WIN, TOTAL WIN
  std::string body_font = "CharlemagneStd-Bold";     // LINE BET, LINES
  GambleEntry gamble_entry = GambleEntry::Flight;
  double gamble_fade_ms = kGambleFadeMs;
};

class Console final : public wl::TitleConsole {
 public:
  Console(wl::ConsoleMain main, wl::Config& config, float x, float y, const Style& style = {});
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
  Style style_;
  float game_r_ = 960;
  platform::Lifetime lifetime_;
};

// Builds the console at (x, y) in normal mode, every button enabled but AUTO (hidden) and
// GAMBLE (hidden), the WIN display at 0.
std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y,
                              const Style& style = {});

}  // namespace app::engine::wistrel_slot::meadowslots::lib::console
