#include "platform/runtime.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace platform {

// ---- Lifetime ------------------------------------------------------------

Lifetime::Lifetime() : state_(std::make_shared<State>()) {}
Lifetime::~Lifetime() {
  end();
}

void Lifetime::end() {
  if (!state_->alive) return;
  state_->alive = false;
  auto cleanups = std::move(state_->cleanups);
  state_->cleanups.clear();
  for (auto& fn : cleanups) fn();
}

void Lifetime::renew() {
  if (state_->alive) return;
  state_ = std::make_shared<State>();
}

bool Lifetime::alive() const {
  return state_->alive;
}

void Lifetime::on_end(std::function<void()> cleanup) {
  if (!state_->alive) {
    cleanup();
    return;
  }
  state_->cleanups.push_back(std::move(cleanup));
}

// ---- Runtime -------------------------------------------------------------

namespace {
struct Timer {
  double due = 0;
  double delay = 0;
  int iterations = 1;  // <= 0: endless
  int count = 0;
  bool paused = false;
  double remaining = 0;  // while paused
  std::function<void(const TimerEvent&)> fn;
};
struct FrameListener {
  // Shared so a listener that removes itself keeps running to its end.
  std::shared_ptr<std::function<void(double)>> fn;
};

double steady_ms() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}
}  // namespace

struct Runtime::Impl {
  std::uint64_t next_id = 1;
  std::map<TimerId, Timer> timers;
  std::map<ListenerId, FrameListener> frame_listeners;
  std::map<ListenerId, std::function<void()>> pollers;
  std::map<ListenerId, std::function<void(double)>> system_frame;
  std::vector<std::function<void()>> reset_hooks;
  std::vector<ListenerId> frame_ids;  // scratch, reused so an idle frame allocates nothing
  bool polling = false;
  std::vector<ListenerId> dead_pollers;
  std::mutex posted_mutex;
  std::vector<std::function<void()>> posted;
  std::function<void(const std::exception&)> error_handler;
  double real_start = 0;
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {
  impl_->real_start = steady_ms();
}
Runtime::~Runtime() = default;

Runtime& runtime() {
  static Runtime instance;
  return instance;
}

void Runtime::use_virtual_clock() {
  reset();
  virtual_ = true;
}

void Runtime::use_system_clock() {
  reset();
  virtual_ = false;
}

void Runtime::add_reset_hook(std::function<void()> fn) {
  impl_->reset_hooks.push_back(std::move(fn));
}

ListenerId Runtime::add_system_frame_listener(std::function<void(double)> fn) {
  ListenerId id = impl_->next_id++;
  impl_->system_frame[id] = std::move(fn);
  return id;
}

void Runtime::reset() {
  impl_->timers.clear();
  impl_->frame_listeners.clear();
  // A hook may register another hook; walk by index.
  for (std::size_t i = 0; i < impl_->reset_hooks.size(); ++i) {
    auto hook = impl_->reset_hooks[i];
    guarded(hook);
  }
  {
    std::lock_guard lock(impl_->posted_mutex);
    impl_->posted.clear();
  }
  now_ = 0;
  next_frame_ = 0;
  impl_->real_start = steady_ms();
}

ListenerId Runtime::add_frame_listener(std::function<void(double)> fn, Lifetime* owner) {
  ListenerId id = impl_->next_id++;
  impl_->frame_listeners[id] =
      FrameListener{std::make_shared<std::function<void(double)>>(std::move(fn))};
  if (owner) owner->on_end([id] { runtime().remove_frame_listener(id); });
  return id;
}

void Runtime::remove_frame_listener(ListenerId id) {
  impl_->frame_listeners.erase(id);
}

TimerId Runtime::perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                                    int iterations, Lifetime* owner) {
  TimerId id = impl_->next_id++;
  Timer t;
  t.delay = std::max(0.0, delay_ms);
  t.due = now_ + t.delay;
  t.iterations = iterations;
  t.fn = std::move(fn);
  impl_->timers[id] = std::move(t);
  if (owner) owner->on_end([id] { runtime().cancel_timer(id); });
  return id;
}

double Runtime::cancel_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return 0;
  double left = it->second.paused ? it->second.remaining : std::max(0.0, it->second.due - now_);
  impl_->timers.erase(it);
  return left;
}

double Runtime::pause_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return 0;
  Timer& t = it->second;
  if (!t.paused) {
    t.paused = true;
    t.remaining = std::max(0.0, t.due - now_);
  }
  return t.remaining;
}

void Runtime::resume_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end() || !it->second.paused) return;
  it->second.paused = false;
  it->second.due = now_ + it->second.remaining;
}

bool Runtime::timer_active(TimerId id) const {
  return impl_->timers.count(id) != 0;
}

std::size_t Runtime::timer_count() const {
  return impl_->timers.size();
}
std::size_t Runtime::frame_listener_count() const {
  return impl_->frame_listeners.size();
}

void Runtime::post(std::function<void()> fn) {
  std::lock_guard lock(impl_->posted_mutex);
  impl_->posted.push_back(std::move(fn));
}

void Runtime::run_posted() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(impl_->posted_mutex);
      batch.swap(impl_->posted);
    }
    if (batch.empty()) return;
    for (auto& fn : batch) guarded(fn);
  }
}

ListenerId Runtime::add_poller(std::function<void()> fn) {
  ListenerId id = impl_->next_id++;
  impl_->pollers[id] = std::move(fn);
  return id;
}

void Runtime::remove_poller(ListenerId id) {
  if (impl_->polling) {
    impl_->dead_pollers.push_back(id);
    return;
  }
  impl_->pollers.erase(id);
}

void Runtime::poll() {
  impl_->polling = true;
  for (auto& [id, p] : impl_->pollers) {
    if (std::find(impl_->dead_pollers.begin(), impl_->dead_pollers.end(), id) ==
        impl_->dead_pollers.end())
      guarded(p);
  }
  impl_->polling = false;
  for (ListenerId id : impl_->dead_pollers) impl_->pollers.erase(id);
  impl_->dead_pollers.clear();
}

void Runtime::set_error_handler(std::function<void(const std::exception&)> fn) {
  impl_->error_handler = std::move(fn);
}

void Runtime::guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    if (impl_->error_handler) {
      try {
        impl_->error_handler(e);
      } catch (...) {
        spdlog::error("error handler threw");
      }
    } else {
      spdlog::error("unhandled error: {}", e.what());
    }
  } catch (...) {
    std::runtime_error e("unknown exception");
    if (impl_->error_handler) {
      try {
        impl_->error_handler(e);
      } catch (...) {
        spdlog::error("error handler threw");
      }
    } else {
      spdlog::error("unhandled error: unknown exception");
    }
  }
}

// Fires every timer due at or before `t`, earliest first (creation order on ties).
void Runtime::fire_due(double t) {
  for (;;) {
    TimerId best = 0;
    double best_due = 0;
    for (auto& [id, timer] : impl_->timers) {
      if (timer.paused || timer.due > t) continue;
      if (best == 0 || timer.due < best_due) {
        best = id;
        best_due = timer.due;
      }
    }
    if (best == 0) return;
    Timer& timer = impl_->timers[best];
    timer.count++;
    TimerEvent ev{best, timer.count, now_};
    bool last = timer.iterations > 0 && timer.count >= timer.iterations;
    // An endless timer with no delay would fire forever within one instant.
    timer.due = timer.due + std::max(timer.delay, 1.0);
    auto fn = timer.fn;  // the callback may cancel or replace its own timer
    if (last) impl_->timers.erase(best);
    guarded([&] { fn(ev); });
  }
}

void Runtime::run_frame() {
  for (auto& entry : impl_->system_frame) {
    auto& fn = entry.second;
    guarded([&] { fn(now_); });
  }
  auto& ids = impl_->frame_ids;
  ids.clear();
  for (auto& [id, l] : impl_->frame_listeners) ids.push_back(id);
  for (ListenerId id : ids) {
    auto it = impl_->frame_listeners.find(id);
    if (it == impl_->frame_listeners.end()) continue;
    auto fn = it->second.fn;
    guarded([&] { (*fn)(now_); });
  }
}

void Runtime::run_until(double target) {
  for (;;) {
    run_posted();
    poll();
    double next_timer = -1;
    for (auto& [id, timer] : impl_->timers)
      if (!timer.paused && (next_timer < 0 || timer.due < next_timer)) next_timer = timer.due;
    double next = next_frame_;
    if (next_timer >= 0 && next_timer < next) next = next_timer;
    if (next > target) break;
    now_ = std::max(now_, next);
    fire_due(now_);
    if (next_frame_ <= now_) {
      run_frame();
      next_frame_ += kFrameMs;
    }
  }
  now_ = std::max(now_, target);
  run_posted();
}

void Runtime::advance(double ms) {
  run_until(now_ + std::max(0.0, ms));
}

void Runtime::frames(int n) {
  for (int i = 0; i < n; ++i) run_until(next_frame_);
}

void Runtime::step_real() {
  double t = steady_ms() - impl_->real_start;
  run_posted();
  poll();
  now_ = std::max(now_, t);
  fire_due(now_);
  run_frame();
  next_frame_ = now_ + kFrameMs;
  run_posted();
}

double system_time_ms() {
  return steady_ms();
}

namespace {
double g_virtual_wall_start = 1'800'000'000.0;
}

void set_virtual_wall_start(double epoch_s) {
  g_virtual_wall_start = epoch_s;
}

double wall_time_s() {
  if (runtime().virtual_clock()) return g_virtual_wall_start + runtime().now() / 1000.0;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
