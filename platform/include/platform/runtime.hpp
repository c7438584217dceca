#pragma once
// The clock and the event loop: frame listeners, timers, posted work and lifetimes.
// Everything here runs on the one event thread; only `post` may be called from another thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// A token owned by a scene, a dialog or a view. Timers, frame listeners and callbacks made
// through it are cancelled or dropped once it ends (explicitly or by destruction). What ended
// by itself first (a timer that fired, a request that answered, a listener that was removed)
// gives its clean-up back, so a long-lived lifetime holds only what is still live.
class Lifetime {
  struct State;

 public:
  Lifetime();
  ~Lifetime();
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // Ends the lifetime: runs every registered cleanup once and disarms every guard. A later
  // `renew` makes it usable again (a scene shown a second time).
  void end();
  // Makes an ended lifetime live again with no cleanups registered.
  void renew();
  bool alive() const;

  // Registers work to run when the lifetime ends (at once if it already ended).
  void on_end(std::function<void()> cleanup);

  // A clean-up held for one thing made through a lifetime. The thing keeps its link; when
  // the link is destroyed (the thing ended by itself) the lifetime forgets the clean-up.
  class Link {
   public:
    Link() = default;
    ~Link() { release(); }
    Link(Link&& o) noexcept : state_(std::move(o.state_)), key_(o.key_) { o.key_ = 0; }
    Link& operator=(Link&& o) noexcept;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    // Forgets the clean-up without running it.
    void release();

   private:
    friend class Lifetime;
    std::weak_ptr<State> state_;
    std::uint64_t key_ = 0;
  };
  // Registers a clean-up that the returned link gives back when it is destroyed. When the
  // lifetime already ended the clean-up runs at once and the link is empty.
  Link link(std::function<void()> cleanup);

  // Clean-ups registered and not yet run or given back.
  std::size_t held() const;

  // Wraps a callable so that it runs only while this lifetime is alive; afterwards calling
  // the wrapper does nothing (and returns a default value).
  template <class F>
  auto guard(F f) const {
    std::weak_ptr<State> weak = state_;
    return [weak, f = std::move(f)](auto&&... args) mutable {
      using R = decltype(f(std::forward<decltype(args)>(args)...));
      auto s = weak.lock();
      if (!s || !s->alive) {
        if constexpr (std::is_void_v<R>)
          return;
        else
          return R{};
      }
      return f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  struct State {
    bool alive = true;
    std::uint64_t next_key = 1;
    std::map<std::uint64_t, std::function<void()>> cleanups;  // in registration order
  };
  std::shared_ptr<State> state_;
};

using TimerId = std::uint64_t;
using ListenerId = std::uint64_t;

struct TimerEvent {
  TimerId source = 0;  // the timer, so a callback can cancel itself
  int count = 0;       // 1 on the first firing, 2 on the second, ...
  double time = 0;     // runtime time of the firing, ms
};

enum class Clock;

// The loop's state, owned by the Platform and reached through `runtime()`.
class Runtime {
 public:
  static constexpr double kFrameMs = 1000.0 / 60.0;

  explicit Runtime(Clock clock);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Time since the loop started, in ms (virtual time in tests).
  double now() const { return now_; }
  bool virtual_clock() const { return virtual_; }
  // Switches to a virtual clock that only `advance` moves.
  void use_virtual_clock();
  // Switches back to the system clock (end-to-end tests).
  void use_system_clock();

  // While suspended no timer fires; on resume each continues with the time it had left.
  void suspend();
  void resume();
  bool suspended() const { return suspended_; }

  // Moves virtual time forward by `ms`, running frames every kFrameMs and every timer due,
  // in time order, on the way.
  void advance(double ms);
  // Runs `n` frames of virtual time.
  void frames(int n);

  // Runs one step of the real loop at system time: posted work, due timers, frame listeners.
  void step_real();

  // Frame listeners run once per frame with the frame's time.
  ListenerId add_frame_listener(std::function<void(double now)> fn, Lifetime* owner = nullptr);
  // A platform subsystem's frame work (transitions, sprites); runs before the frame listeners.
  ListenerId add_system_frame_listener(std::function<void(double now)> fn);
  void remove_frame_listener(ListenerId id);

  // Calls `fn` after `delay_ms`, `iterations` times (0 or less: endlessly).
  TimerId perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                             int iterations = 1, Lifetime* owner = nullptr);
  // Cancels a timer; safe from inside its own callback and for unknown ids. Returns the ms
  // that were left until its next firing (0 when unknown).
  double cancel_timer(TimerId id);
  // Pauses a timer, keeping the time left; returns it.
  double pause_timer(TimerId id);
  void resume_timer(TimerId id);
  bool timer_active(TimerId id) const;

  // Queues work for the event thread. Thread-safe; runs at the start of the next step.
  void post(std::function<void()> fn);
  // Runs posted work now (tests use it after a worker thread finished).
  void run_posted();

  // Systems polled once per step before timers (network, audio completions, workers).
  ListenerId add_poller(std::function<void()> fn);
  void remove_poller(ListenerId id);

  // The handler of an exception that escaped a callback. Without one the exception is
  // logged and swallowed.
  void set_error_handler(std::function<void(const std::exception&)> fn);
  // Runs `fn`, handing an escaping exception to the error handler.
  void guarded(const std::function<void()>& fn);

  // Counts of live timers and frame listeners, for tests.
  std::size_t timer_count() const;
  std::size_t frame_listener_count() const;

  struct Impl;

 private:
  void run_until(double t);
  void poll();
  void run_frame();
  void fire_due(double t);
  double now_ = 0;
  double next_frame_ = 0;
  bool virtual_ = false;
  bool suspended_ = false;
  double suspended_at_ = 0;
  std::unique_ptr<Impl> impl_;

 public:
  // Where the virtual wall clock starts, seconds since the epoch.
  double virtual_wall_start = 1'800'000'000.0;
};

Runtime& runtime();

// Spelled as the callers expect.
namespace timer {
inline TimerId perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                                  int iterations = 1, Lifetime* owner = nullptr) {
  return runtime().perform_with_delay(delay_ms, std::move(fn), iterations, owner);
}
inline double cancel(TimerId id) {
  return runtime().cancel_timer(id);
}
inline double pause(TimerId id) {
  return runtime().pause_timer(id);
}
inline void resume(TimerId id) {
  runtime().resume_timer(id);
}
}  // namespace timer

// System time in ms since an arbitrary start, independent of the virtual clock.
double system_time_ms();
// Wall-clock time in seconds since the epoch (virtual when the runtime clock is virtual:
// a fixed start plus runtime().now()).
double wall_time_s();
// Sets the fixed start that the virtual wall clock counts from (tests).
void set_virtual_wall_start(double epoch_s);

}  // namespace platform
