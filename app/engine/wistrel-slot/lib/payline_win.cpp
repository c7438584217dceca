/*
 * Draws the winning lines of a spin as shapes in lines_view, steps through them on a repeating
 * timer and fades them in and out from a frame listener. The constructor and the tick share
 * line_index, a 1-based cursor; once it has passed the end of line_list, a tick hands off through
 * the callbacks or goes back to 1. Timer and listener both capture this and are bound to
 * lifetime_, so the destructor ends that first. A start() after stop() would bring back the tick
 * but not the pulse.
 */
#include "engine/wistrel-slot/lib/payline_win.hpp"

#include "app.hpp"
#include "engine/wistrel-slot/lib/payline_control.hpp"
#include "util/functions.hpp"

namespace app::engine::wistrel_slot::lib {

namespace {

// The pulse's direction carries over from one display to the next, for the run.
struct Pulse {
  float alpha_delta = PaylineWin::kPulseStep;
};

float& alpha_delta() {
  return App::current().state<Pulse>().alpha_delta;
}

constexpr platform::Color kCaptionColor{245 / 255.f, 234 / 255.f, 51 / 255.f, 1};

}  // namespace

PaylineWin::PaylineWin(const Config& config, const slot_core::GameRecord& game,
                       const slot_core::Results& result, slot_core::WinDisplay mode_,
                       WinHandOff hand_off)
    : mode(mode_),
      line_list(result.payline_win_list),
      config_(config),
      game_(game),
      scatter_win_(result.scatter_win),
      hand_off_(std::move(hand_off)) {
  view = platform::display::new_group(nullptr);
  lines_view = platform::display::new_group(view.get());
  if (mode == slot_core::WinDisplay::Iterate) {
    line_label = text::create("", 5, -205, "HappySans", 65, kCaptionColor, {});
    view->insert(line_label);
  } else {
    draw_all_lines();
  }
  pulse_ = platform::runtime().add_frame_listener([this](double) { pulse(); }, &lifetime_);
}

PaylineWin::~PaylineWin() {
  lifetime_.end();
  if (view) view->remove_self();
}

std::string PaylineWin::caption(const slot_core::GameRecord& game, const slot_core::LineWin& w) {
  const auto symbol = static_cast<std::size_t>(w.symbol);
  // A negative symbol becomes a huge index through the cast, so this one test covers it too and
  // the name stays empty.
  const std::string name = symbol < game.symbol_list.size() ? game.symbol_list[symbol].display : "";
  return std::to_string(w.count) + "x " + name + " pays " +
         util::functions::format_comma(static_cast<double>(w.win)) + "!";
}

void PaylineWin::pulse() {
  float& step = alpha_delta();
  const float a = lines_view->alpha + step;
  // At 0.025 a frame a full fade takes 40 frames. The sign is tested as well, so a step already
  // leading away from a limit is not turned round there.
  if (step > 0 && a >= 1) {
    lines_view->alpha = 1;
    step = -kPulseStep;
  } else if (step < 0 && a <= 0) {
    lines_view->alpha = 0;
    step = kPulseStep;
  } else {
    lines_view->alpha = a;
  }
}

void PaylineWin::start() {
  if (timer_) return;
  // Under All the constructor has already drawn the lines, so the first tick finds the cursor past
  // the end: with 3 lines it stands at 4.
  if (mode == slot_core::WinDisplay::Iterate) draw_next_line();
  timer_ = platform::timer::perform_with_delay(
      DISPLAY_DELAY, [this](const platform::TimerEvent&) { draw_next_line(); }, 0, &lifetime_);
}

void PaylineWin::stop() {
  if (timer_) {
    platform::runtime().cancel_timer(timer_);
    timer_ = 0;
    line_remove();
  }
  if (pulse_) platform::runtime().remove_frame_listener(pulse_);
  pulse_ = 0;
}

void PaylineWin::line_remove() {
  if (line_shape) line_shape->remove_self();
  line_shape.reset();
}

void PaylineWin::draw_next_line() {
  if (line_list.empty()) return;
  if (line_index > static_cast<int>(line_list.size())) {
    if (mode == slot_core::WinDisplay::All) {
      if (scatter_win_ > 0) {
        // Stopping first makes this a single hand-off; check_auto below leaves the timer running
        // and is asked again on later ticks.
        stop();
        if (hand_off_.check_scatters) hand_off_.check_scatters();
      } else if (hand_off_.check_auto) {
        hand_off_.check_auto();
      }
      return;
    }
    if (scatter_win_ > 0) {
      if (line_label) line_label->remove_self();
      line_label.reset();
      stop();
      if (hand_off_.check_scatters) hand_off_.check_scatters();
      return;
    }
    line_index = 1;
  }
  const slot_core::LineWin& w = line_list[static_cast<std::size_t>(line_index - 1)];
  // Under All the earlier shapes stay in lines_view, and line_shape follows just the newest.
  if (mode == slot_core::WinDisplay::Iterate) line_remove();
  line_shape = line_group(config_, game_, w.line + 1);
  lines_view->insert(line_shape);
  if (line_label) {
    line_label->set_text(caption(game_, w));
    line_label->to_front();
  }
  line_index += 1;
}

void PaylineWin::draw_all_lines() {
  for (std::size_t i = 0; i < line_list.size(); ++i) draw_next_line();
}

}  // namespace app::engine::wistrel_slot::lib
