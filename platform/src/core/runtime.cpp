/*
 * Keeps a millisecond clock, now_, and runs timers, frame listeners, pollers and posted functions
 * against it. run_until() moves the clock by jumping from one due moment to the next, while
 * step_real() reads the steady clock once per call; both use fire_due() and run_frame() for the
 * actual work. Timers live in a map, and a heap of (due, id, gen) entries gives their order, with
 * outdated entries skipped rather than searched out. Lifetime lets an owner withdraw its timers
 * and listeners when it ends. Timer, frame, poller and posted callbacks go through guarded(), so a
 * throwing one does not stop the loop.
 */
#include "platform/runtime.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>

#include "platform_parts.hpp"

namespace platform {

// ---- Lifetime ------------------------------------------------------------

Lifetime::Lifetime() : state_(std::make_shared<State>()) {}
Lifetime::~Lifetime() {
  end();
}

void Lifetime::end() {
  // The flag drops before the cleanups run, so a nested end() returns here, and a cleanup
  // registered meanwhile runs at once instead of being stored.
  if (!state_->alive) return;
  state_->alive = false;
  // Moved to a local because a cleanup may release a Link, which erases from state_->cleanups and
  // would disturb the loop below.
  auto cleanups = std::move(state_->cleanups);
  state_->cleanups.clear();
  for (auto& [key, fn] : cleanups) fn();
}

void Lifetime::renew() {
  if (state_->alive) return;
  // A fresh State rather than a reset one: links made earlier still refer to the old State and
  // cannot erase a key in the new one.
  state_ = std::make_shared<State>();
}

bool Lifetime::alive() const {
  return state_->alive;
}

// On an ended lifetime the cleanup runs immediately, so callers need not check alive() first.
// Unlike link(), this gives no handle for withdrawing it.
void Lifetime::on_end(std::function<void()> cleanup) {
  if (!state_->alive) {
    cleanup();
    return;
  }
  state_->cleanups.emplace(state_->next_key++, std::move(cleanup));
}

Lifetime::Link Lifetime::link(std::function<void()> cleanup) {
  Link l;
  if (!state_->alive) {
    cleanup();
    return l;
  }
  l.key_ = state_->next_key++;
  l.state_ = state_;
  state_->cleanups.emplace(l.key_, std::move(cleanup));
  return l;
}

std::size_t Lifetime::held() const {
  return state_->cleanups.size();
}

// Drops the cleanup this link held without running it, then takes over the other's. The source key
// becomes 0, which release() treats as empty.
Lifetime::Link& Lifetime::Link::operator=(Link&& o) noexcept {
  if (this != &o) {
    release();
    state_ = std::move(o.state_);
    key_ = o.key_;
    o.key_ = 0;
  }
  return *this;
}

// Withdraws the cleanup without running it. The lock fails once the State is gone, and then there
// is nothing to erase.
void Lifetime::Link::release() {
  if (key_ == 0) return;
  if (auto s = state_.lock()) s->cleanups.erase(key_);
  state_.reset();
  key_ = 0;
}

// ---- Runtime -------------------------------------------------------------

namespace {
struct Timer {
  double due = 0;
  double delay = 0;
  int iterations = 1;  // <= 0: endless
  int count = 0;
  bool paused = false;
  double remaining = 0;   // while paused
  std::uint64_t gen = 0;  // bumped whenever `due` changes, so stale queue entries are skipped
  std::function<void(const TimerEvent&)> fn;
  Lifetime::Link owner;
};

// One entry of the timer queue: the earliest due first, creation order on ties.
struct Due {
  double due;
  TimerId id;
  std::uint64_t gen;
  // Used with std::greater to put the smallest entry at the front. With equal due times, id 3
  // comes before id 7.
  bool operator>(const Due& o) const { return due != o.due ? due > o.due : id > o.id; }
};

struct FrameListener {
  // Shared so a listener that removes itself keeps running to its end.
  std::shared_ptr<std::function<void(double)>> fn;
  Lifetime::Link owner;
};

using Clocks = std::chrono::steady_clock;

double ms_since(Clocks::time_point start) {
  return std::chrono::duration<double, std::milli>(Clocks::now() - start).count();
}
}  // namespace

struct Runtime::Impl {
  // Shared by timers, listeners and pollers. Ids only grow, so the ordered maps below iterate in
  // order of registration.
  std::uint64_t next_id = 1;
  std::unordered_map<TimerId, Timer> timers;
  std::vector<Due> queue;  // a min-heap on (due, id)
  std::map<ListenerId, FrameListener> frame_listeners;
  std::map<ListenerId, std::function<void()>> pollers;
  std::map<ListenerId, std::function<void(double)>> system_frame;
  std::vector<ListenerId> frame_ids;  // scratch, reused so an idle frame allocates nothing
  bool polling = false;
  // Ids removed while poll() is iterating; they are erased when its loop is over.
  std::vector<ListenerId> dead_pollers;
  // Guards `posted` alone; the other members are used without a lock.
  std::mutex posted_mutex;
  std::vector<std::function<void()>> posted;
  std::function<void(const std::exception&)> error_handler;
  // The steady-clock moment that step_real() counts as time 0.
  Clocks::time_point real_start = Clocks::now();

  // Copies due and gen, so both must be final before the call. Moving a timer without bumping gen
  // would leave its older entry looking valid.
  void push(TimerId id, const Timer& t) {
    queue.push_back({t.due, id, t.gen});
    std::push_heap(queue.begin(), queue.end(), std::greater<>{});
  }
  // Drops queue entries of timers that were cancelled, paused or moved.
  void drop_stale() {
    // Looks at the front only; outdated entries deeper down wait until they surface or compact()
    // runs. Afterwards the queue is empty or its front belongs to a live, unpaused timer, which
    // fire_due() relies on.
    while (!queue.empty()) {
      const Due& top = queue.front();
      auto it = timers.find(top.id);
      if (it != timers.end() && it->second.gen == top.gen && !it->second.paused) return;
      std::pop_heap(queue.begin(), queue.end(), std::greater<>{});
      queue.pop_back();
    }
  }
  // Rebuilds the queue from the live timers once stale entries outnumber them.
  void compact() {
    // With 50 timers a rebuild happens from 100 entries on; below 64 entries it is skipped however
    // few timers exist. Paused timers are left out because resume_timer() pushes them again.
    if (queue.size() < 64 || queue.size() < 2 * timers.size()) return;
    queue.clear();
    for (auto& [id, t] : timers)
      if (!t.paused) queue.push_back({t.due, id, t.gen});
    std::make_heap(queue.begin(), queue.end(), std::greater<>{});
  }
};

Runtime::Runtime(Clock clock)
    : virtual_(clock == Clock::Virtual), impl_(std::make_unique<Impl>()) {}

Runtime::~Runtime() = default;

Runtime& runtime() {
  return Platform::current().runtime();
}

void Runtime::use_virtual_clock() {
  virtual_ = true;
}

void Runtime::use_system_clock() {
  virtual_ = false;
  // Places the start now_ milliseconds in the past, so real time carries on from the current
  // value. At now_ = 5000 the start lies 5 s back and the next step_real() reads just over 5000.
  impl_->real_start = Clocks::now() - std::chrono::duration_cast<Clocks::duration>(
                                          std::chrono::duration<double, std::milli>(now_));
}

// Holds back timers only: now_ and the frames go on, and resume() uses the noted time to work out
// the shift.
void Runtime::suspend() {
  if (suspended_) return;
  suspended_ = true;
  suspended_at_ = now_;
}

void Runtime::resume() {
  if (!suspended_) return;
  suspended_ = false;
  double shift = now_ - suspended_at_;
  if (shift <= 0) return;
  // Each unpaused timer moves by the length of the suspension, so the whole queue is rebuilt.
  // Suspended at 1000 and resumed at 1500, a timer due at 1200 becomes due at 1700. Paused timers
  // store a remaining time and need no shift.
  impl_->queue.clear();
  for (auto& [id, t] : impl_->timers) {
    if (t.paused) continue;
    t.due += shift;
    ++t.gen;
    impl_->queue.push_back({t.due, id, t.gen});
  }
  std::make_heap(impl_->queue.begin(), impl_->queue.end(), std::greater<>{});
}

ListenerId Runtime::add_system_frame_listener(std::function<void(double)> fn) {
  ListenerId id = impl_->next_id++;
  impl_->system_frame[id] = std::move(fn);
  return id;
}

ListenerId Runtime::add_frame_listener(std::function<void(double)> fn, Lifetime* owner) {
  ListenerId id = impl_->next_id++;
  // An ended owner still gets a fresh id, but nothing is stored under it, so removing it later has
  // no effect.
  if (owner && !owner->alive()) return id;
  FrameListener& l = impl_->frame_listeners[id];
  l.fn = std::make_shared<std::function<void(double)>>(std::move(fn));
  if (owner) l.owner = owner->link([this, id] { remove_frame_listener(id); });
  return id;
}

void Runtime::remove_frame_listener(ListenerId id) {
  impl_->frame_listeners.erase(id);
}

// Never calls fn directly; even a zero or negative delay waits for fire_due(). Started from inside
// a timer callback, such a timer can still fire in the same fire_due() pass.
TimerId Runtime::perform_with_delay(double delay_ms, std::function<void(const TimerEvent&)> fn,
                                    int iterations, Lifetime* owner) {
  TimerId id = impl_->next_id++;
  if (owner && !owner->alive()) return id;
  Timer& t = impl_->timers[id];
  t.delay = std::max(0.0, delay_ms);
  t.due = now_ + t.delay;
  t.iterations = iterations;
  t.fn = std::move(fn);
  if (owner) t.owner = owner->link([this, id] { cancel_timer(id); });
  impl_->push(id, t);
  return id;
}

double Runtime::cancel_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return 0;
  const Timer& t = it->second;
  double left = t.paused ? t.remaining : std::max(0.0, t.due - now_);
  // Moved out first: releasing the link may run into the owner while the map is changed.
  Timer gone = std::move(it->second);
  impl_->timers.erase(it);
  // The cancelled timer's queue entry is still there, so this keeps repeated start and cancel from
  // growing the queue without bound.
  impl_->compact();
  return left;
}

double Runtime::pause_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return 0;
  Timer& t = it->second;
  if (!t.paused) {
    t.paused = true;
    // During a suspension the time left is measured to its start. Due at 1200, suspended at 1000
    // and paused at 1500, a timer keeps 200 ms, not 0. Pausing again returns the same value.
    t.remaining = std::max(0.0, t.due - (suspended_ ? suspended_at_ : now_));
    ++t.gen;
  }
  return t.remaining;
}

void Runtime::resume_timer(TimerId id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end() || !it->second.paused) return;
  Timer& t = it->second;
  t.paused = false;
  // Resumed while the runtime is suspended: the time left counts from the runtime's resume.
  t.due = (suspended_ ? suspended_at_ : now_) + t.remaining;
  ++t.gen;
  impl_->push(id, t);
}

// Paused timers count as active. A timer on its last run does not, even inside its own callback,
// because fire_due() erases it first.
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
      // Swapped out so the functions run without the lock and may call post() themselves. The
      // outer loop picks up what they add, so a posted function must not repost itself endlessly.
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
  // Erasing now could invalidate the iterator poll() stands on. The id is noted instead, and
  // poll() skips it for the rest of the pass.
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
    // Wrapped so that the handler receives a std::exception for other thrown types too.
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
  if (suspended_) return;
  for (;;) {
    impl_->drop_stale();
    if (impl_->queue.empty() || impl_->queue.front().due > t) return;
    TimerId id = impl_->queue.front().id;
    std::pop_heap(impl_->queue.begin(), impl_->queue.end(), std::greater<>{});
    impl_->queue.pop_back();
    auto it = impl_->timers.find(id);
    Timer& timer = it->second;
    timer.count++;
    TimerEvent ev{id, timer.count, now_};
    // With iterations = 3 the third call is the last; with 0 or less there is no last call.
    bool last = timer.iterations > 0 && timer.count >= timer.iterations;
    std::function<void(const TimerEvent&)> fn;
    if (last) {
      // Gone before it runs: the callback may start timers, and its owner gets the clean-up
      // back.
      Timer gone = std::move(timer);
      impl_->timers.erase(it);
      fn = std::move(gone.fn);
    } else {
      // An endless timer with no delay would fire forever within one instant.
      timer.due = timer.due + std::max(timer.delay, 1.0);
      ++timer.gen;
      impl_->push(id, timer);
      fn = timer.fn;  // the callback may cancel or replace its own timer
    }
    guarded([&] { fn(ev); });
    // The callback may have suspended the runtime, and the remaining timers must then wait.
    if (suspended_) return;
  }
}

void Runtime::run_frame() {
  for (auto& entry : impl_->system_frame) {
    auto& fn = entry.second;
    guarded([&] { fn(now_); });
  }
  auto& ids = impl_->frame_ids;
  // Works from a copy of the ids, so listeners may add or remove others. One added now waits for
  // the next frame; one removed before its turn is skipped.
  ids.clear();
  for (auto& [id, l] : impl_->frame_listeners) ids.push_back(id);
  for (ListenerId id : ids) {
    auto it = impl_->frame_listeners.find(id);
    if (it == impl_->frame_listeners.end()) continue;
    auto fn = it->second.fn;
    guarded([&] { (*fn)(now_); });
  }
}

// Each pass jumps to the nearer of the next frame and the next timer. From 0, with a timer at 10,
// a frame at 16 and a target of 20, now_ becomes 10, 16 and then 20. Work due exactly at the
// target still runs, and at equal times timers fire before the frame.
void Runtime::run_until(double target) {
  for (;;) {
    run_posted();
    poll();
    double next = next_frame_;
    // Timers cannot fire while suspended, so stopping at their due times would make no progress.
    if (!suspended_) {
      impl_->drop_stale();
      if (!impl_->queue.empty() && impl_->queue.front().due < next) next = impl_->queue.front().due;
    }
    if (next > target) break;
    now_ = std::max(now_, next);
    fire_due(now_);
    if (next_frame_ <= now_) {
      run_frame();
      next_frame_ += kFrameMs;
    }
  }
  now_ = std::max(now_, target);
  // Pollers in the last pass may have posted more work.
  run_posted();
}

void Runtime::advance(double ms) {
  run_until(now_ + std::max(0.0, ms));
}

void Runtime::frames(int n) {
  // The target is the next frame's own time, so each call runs through that frame and stops there.
  for (int i = 0; i < n; ++i) run_until(next_frame_);
}

void Runtime::step_real() {
  double t = ms_since(impl_->real_start);
  run_posted();
  poll();
  now_ = std::max(now_, t);
  fire_due(now_);
  run_frame();
  // Set from the current time, so frames missed during a slow step are dropped rather than caught
  // up as in run_until().
  next_frame_ = now_ + kFrameMs;
  run_posted();
}

double system_time_ms() {
  // The steady clock's own start; only differences matter.
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void set_virtual_wall_start(double epoch_s) {
  runtime().virtual_wall_start = epoch_s;
}

// Under a virtual clock the wall time follows now_: a start of 1000 s and now_ = 2500 give 1002.5.
// Without a runtime, or on the system clock, it is the real time.
double wall_time_s() {
  if (Runtime* rt = detail::runtime_if(); rt && rt->virtual_clock())
    return rt->virtual_wall_start + rt->now() / 1000.0;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
