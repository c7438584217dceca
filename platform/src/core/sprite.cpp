// Sprite: named sequences of sheet frames, advanced by one frame listener for all sprites.

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"
#include "platform/render.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
// More entries than this within one update skip their events (a long stall).
constexpr long long kMaxStepsPerUpdate = 1000;
// Entries a sequence can count to; far beyond any real run.
constexpr long long kMaxSteps = 1LL << 53;

bool bounces(const SpriteSequence* s, int n) {
  return s && s->direction == SpriteDirection::Bounce && n >= 2;
}
}  // namespace

// The playing sprites and the one frame listener that advances them.
struct detail::SpriteClockState {
  std::vector<Sprite*> playing;
  ListenerId listener = 0;
  bool ticking = false;
  bool holes = false;
};

struct SpriteClock {
  static detail::SpriteClockState& clock() {
    return detail::need(Platform::current().parts().sprites, "sprite clock");
  }

  static void forget(Sprite* s) { s->play_slot_ = kNoSlot; }

  static void add(Sprite* s) {
    if (s->play_slot_ != kNoSlot) return;
    auto& c = clock();
    s->play_slot_ = c.playing.size();
    c.playing.push_back(s);
    // Registered again, so the sprites advance after the frame listeners added before.
    if (c.listener != 0) runtime().remove_frame_listener(c.listener);
    c.listener = runtime().add_frame_listener([](double now) { tick(now); });
  }

  static void remove(Sprite* s) {
    if (s->play_slot_ == kNoSlot) return;
    auto& c = clock();
    auto& list = c.playing;
    std::size_t i = s->play_slot_;
    s->play_slot_ = kNoSlot;
    if (c.ticking) {  // keep the order while the list is walked; compacted afterwards
      list[i] = nullptr;
      c.holes = true;
      return;
    }
    if (i + 1 != list.size()) {
      list[i] = list.back();
      if (list[i]) list[i]->play_slot_ = i;
    }
    list.pop_back();
    if (list.empty()) stop_listening(c);
  }

  static void stop_listening(detail::SpriteClockState& c) {
    if (c.listener != 0) runtime().remove_frame_listener(c.listener);
    c.listener = 0;
  }

  static void tick(double now) {
    auto& c = clock();
    auto& list = c.playing;
    c.ticking = true;
    const std::size_t n = list.size();  // sprites started during the walk wait a frame
    for (std::size_t i = 0; i < n; ++i) {
      if (Sprite* s = list[i]) s->update(now);
    }
    c.ticking = false;
    if (c.holes) {
      std::size_t out = 0;
      for (Sprite* s : list) {
        if (!s) continue;
        s->play_slot_ = out;
        list[out++] = s;
      }
      list.resize(out);
      c.holes = false;
    }
    if (list.empty()) stop_listening(c);
  }
};

detail::SpriteClockState* detail::make_sprite_clock() {
  return new SpriteClockState;
}
void detail::destroy(SpriteClockState* p) {
  // The sprites that still play outlive the clock: they must not reach it.
  for (Sprite* s : p->playing)
    if (s) SpriteClock::forget(s);
  delete p;
}

Sprite::Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences)
    : sheet_(sheet ? std::move(sheet) : ImageSheet::frames("", {})),
      sequences_(std::move(sequences)) {
  if (sequences_.empty()) {
    SpriteSequence all;
    all.count = std::max(1, sheet_->num_frames());
    sequences_.push_back(std::move(all));
  }
  source = sheet_->path();
  refresh_size();
}

Sprite::~Sprite() {
  SpriteClock::remove(this);
}

const SpriteSequence* Sprite::current() const {
  return seq_ < sequences_.size() ? &sequences_[seq_] : nullptr;
}

int Sprite::num_frames() const {
  const SpriteSequence* s = current();
  if (!s) return 1;
  return std::max(1, s->frames.empty() ? s->count : static_cast<int>(s->frames.size()));
}

const std::string& Sprite::sequence() const {
  static const std::string kNone;
  const SpriteSequence* s = current();
  return s ? s->name : kNone;
}

int Sprite::sheet_frame() const {
  const SpriteSequence* s = current();
  if (!s) return 1;
  int i = std::clamp(entry_, 1, num_frames()) - 1;
  long long f = s->frames.empty() ? static_cast<long long>(s->start) + i
                                  : s->frames[static_cast<std::size_t>(i)];
  return static_cast<int>(std::clamp<long long>(f, 1, std::max(1, sheet_->num_frames())));
}

double Sprite::entry_ms() const {
  const SpriteSequence* s = current();
  double t = s ? s->time : 0;
  return t > 0 ? t / num_frames() : Runtime::kFrameMs;
}

// Entry shown `step` entries after the start: forward passes repeat 1..n; a bounce cycle
// is 1..n then n-1..2, and the next cycle (or the end) comes back to 1.
int Sprite::entry_at(long long step) const {
  const int n = num_frames();
  if (bounces(current(), n)) {
    long long c = 2LL * n - 2;
    long long q = step % c;
    return static_cast<int>(q < n ? q + 1 : 2LL * n - 1 - q);
  }
  return static_cast<int>(step % n) + 1;
}

// Entries from the start to the end of the last loop; -1 when it loops for ever.
long long Sprite::steps_total() const {
  const SpriteSequence* s = current();
  if (!s || s->loop_count <= 0) return -1;
  const int n = num_frames();
  long long per_loop = bounces(s, n) ? 2LL * n - 2 : n;
  return per_loop * s->loop_count;
}

void Sprite::advance_to_step(long long target) {
  if (target - step_ > kMaxStepsPerUpdate) step_ = target - kMaxStepsPerUpdate;
  const int n = num_frames();
  const bool bounce = bounces(current(), n);
  const long long per_loop = bounce ? 2LL * n - 2 : n;
  const long long total = steps_total();
  while (step_ < target && playing_) {
    ++step_;
    if (total >= 0 && step_ >= total) {
      // The end: rest on the last entry (a bounce ends back at the first).
      entry_ = bounce ? 1 : n;
      loops_done_ = current() ? current()->loop_count : 0;
      playing_ = false;
      ended_ = true;
      SpriteClock::remove(this);
      emit(SpritePhase::Ended);
      return;
    }
    entry_ = entry_at(step_);
    long long q = step_ % per_loop;
    const std::size_t seq_before = seq_;
    const long long step_before = step_;
    if (q == 0) {
      loops_done_ = static_cast<int>(step_ / per_loop);
      emit(SpritePhase::Loop);
    } else if (bounce && q == n) {
      emit(SpritePhase::Bounce);
    } else {
      emit(SpritePhase::Next);
    }
    // A listener that chose another sequence or entry ends this update's steps there.
    if (seq_ != seq_before || step_ != step_before) return;
  }
}

void Sprite::update(double now) {
  if (!playing_) return;
  double dt = std::max(0.0, now - last_update_);
  last_update_ = now;
  if (time_scale > 0) progress_ += dt * time_scale;
  // An absurd speed saturates rather than overflow the cast.
  const double steps = std::floor(progress_ / entry_ms() + 1e-9);
  long long target = steps < kMaxSteps ? static_cast<long long>(steps) : kMaxSteps;
  long long total = steps_total();
  if (total >= 0) target = std::min(target, total);
  if (target > step_) {
    auto keep = weak_from_this().lock();  // a listener may drop the last reference
    advance_to_step(target);
  }
}

void Sprite::play() {
  if (playing_ || removed()) return;
  if (ended_) {  // playing an ended sequence starts it again
    ended_ = false;
    step_ = 0;
    progress_ = 0;
    entry_ = 1;
    loops_done_ = 0;
  }
  playing_ = true;
  last_update_ = runtime().now();
  started_ = last_update_;
  SpriteClock::add(this);
  auto keep = weak_from_this().lock();  // a listener may drop the last reference
  emit(SpritePhase::Began);
}

void Sprite::pause() {
  playing_ = false;
  SpriteClock::remove(this);
}

void Sprite::set_sequence(const std::string& name) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name != name) continue;
    pause();
    seq_ = i;
    step_ = 0;
    progress_ = 0;
    entry_ = 1;
    loops_done_ = 0;
    ended_ = false;
    refresh_size();
    return;
  }
}

void Sprite::set_frame(int entry) {
  const int n = num_frames();
  entry = std::clamp(entry, 1, n);
  const bool bounce = bounces(current(), n);
  const long long per_loop = bounce ? 2LL * n - 2 : n;
  step_ = (step_ / per_loop) * per_loop + (entry - 1);
  progress_ = static_cast<double>(step_) * entry_ms();
  entry_ = entry;
  ended_ = false;
}

void Sprite::refresh_size() {
  const SheetFrame& f = sheet_->frame(sheet_frame());
  width_ = static_cast<float>(f.source_width > 0 ? f.source_width : f.width);
  height_ = static_cast<float>(f.source_height > 0 ? f.source_height : f.height);
}

ListenerId Sprite::add_sprite_listener(std::function<void(const SpriteEvent&)> fn) {
  ListenerId id = Platform::current().parts().next_listener_id++;
  listeners_.emplace_back(id,
                          std::make_shared<std::function<void(const SpriteEvent&)>>(std::move(fn)));
  return id;
}

void Sprite::remove_sprite_listener(ListenerId id) {
  for (auto& l : listeners_) {
    if (l.first == id) l.second.reset();
  }
  if (emitting_ == 0) {
    std::erase_if(listeners_, [](const auto& l) { return !l.second; });
  }
}

void Sprite::emit(SpritePhase phase) {
  if (listeners_.empty()) return;
  SpriteEvent ev{phase, this};
  ++emitting_;
  // Listeners added meanwhile wait for the next event.
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    auto fn = listeners_[i].second;  // kept alive through its own call
    if (fn && *fn) (*fn)(ev);
  }
  if (--emitting_ == 0) std::erase_if(listeners_, [](const auto& l) { return !l.second; });
}

void Sprite::on_removed() {
  DisplayObject::on_removed();
  pause();
  for (auto& l : listeners_) l.second.reset();
  if (emitting_ == 0) listeners_.clear();
}

void Sprite::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  if (!cache_) cache_ = std::make_shared<DrawCache>();
  DrawCache& c = *cache_;
  if (c.generation != ctx.generation) {
    c = DrawCache{};
    c.generation = ctx.generation;
    if (sheet_->loaded())
      c.tex = ctx.state->image_texture(sheet_->path());
    else
      c.tex = ctx.state->standin_sheet(*sheet_, ctx.pixel_scale);
  }
  const int frame = sheet_frame();
  FramePlacement p = FrameGeometry::place(*sheet_, frame, local_box());
  if (!sheet_->loaded()) p.src = sheet_frame_src(c.tex.get(), frame, p.src);
  if (c.tex && c.tex->tex) {
    draw_texture(ctx, c.tex->tex, p.src, p.x0, p.y0, p.x1, p.y1, tf, {1, 1, 1, alpha});
    return;
  }
  // A missing sheet no rule takes: placeholder frames that show their numbers.
  auto slot = static_cast<std::size_t>(frame);
  if (c.frame_labels.size() <= slot) c.frame_labels.resize(slot + 1);
  const Color base = placeholder_color(sheet_->path());
  if (!c.frame_labels[slot]) {
    c.frame_labels[slot] =
        placeholder_label(ctx, std::to_string(frame), true, base, p.x1 - p.x0, p.y1 - p.y0);
  }
  draw_placeholder(ctx, c.frame_labels[slot].get(), true, base, p.x0, p.y0, p.x1, p.y1, tf,
                   {1, 1, 1, alpha});
}

}  // namespace platform
