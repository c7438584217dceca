/*
 * Plays sounds on numbered channels, either through SDL_mixer or through a recording backend that
 * logs calls and lets runtime timers stand for playing time. init(), or init_later() followed by
 * open_device(), comes before loading, because a sound loaded earlier has no data and stays
 * silent. play() picks a channel and files a Pending entry; the end of the play, from the mixer, a
 * timer or halt(), goes through channel_done() and the runtime's queue to deliver(), which calls
 * the listener. quit() starts a new epoch, so reports from before it are dropped.
 */
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/render.hpp"
#include "platform_parts.hpp"

// Every play on a channel gets a new generation number. A finished channel (reported by the
// mixer on its own thread, or by our timers) posts (channel, generation) to the event thread,
// where the completion of exactly that play is delivered; a later play on the same channel
// never receives an earlier play's completion.

namespace platform::audio {

struct Sound::Data {
  // Owned here. dispose() and quit() also free it and then set it to null, so that the destructor
  // does not free it twice.
  Mix_Chunk* chunk = nullptr;
  bool recorded = false;  // playable by the recording backend
  bool deferred = false;  // loaded before the device opened: decoded at its first play after
};

Sound::Sound(std::string name, SoundKind kind, std::unique_ptr<Data> data)
    : name_(std::move(name)), kind_(kind), data_(std::move(data)) {}

Sound::~Sound() {
  if (data_ && data_->chunk) Mix_FreeChunk(data_->chunk);
}

bool Sound::loaded() const {
  // A deferred sound does not count as loaded until its first play has decoded it.
  return data_ && (data_->chunk || data_->recorded);
}

namespace {

using Callback = std::function<void(const CompletionEvent&)>;

// What deliver() needs to report one play, kept apart from the channel because a new play may take
// the channel before the old one is reported.
struct Pending {
  SoundPtr sound;
  Callback on_complete;
  bool stopped = false;
};

struct Channel {
  SoundPtr sound;  // the current (or last) play's sound
  float volume = 1;
  // Nonzero while a play without audible data holds the channel; it can be set under either
  // backend.
  TimerId silent_timer = 0;
  bool silent_paused = false;
  // Recording backend.
  bool rec_active = false;
  bool rec_paused = false;
  // Stays 0 for a play that loops forever, which has no end to schedule.
  TimerId rec_timer = 0;
  bool held_by_suspend = false;  // paused by the app's suspend, resumed by its resume
};

}  // namespace
}  // namespace platform::audio

namespace platform {
// The channels, the sounds loaded and what the recording backend saw.
struct detail::Audio {
  bool initialized = false;
  audio::Backend backend = audio::Backend::Mixer;
  bool device = false;   // the mixer device is open
  bool opening = false;  // the mixer backend waits for `open_device`
  int reserved = 0;
  float master = 1;
  std::array<audio::Channel, audio::kChannels + 1> channels;  // 1-based
  // Keyed by channel and generation, so an ended play and its successor on the same channel can
  // both wait here.
  std::map<std::pair<int, std::uint64_t>, audio::Pending> pending;
  // Weak, so the list keeps no sound alive; quit() uses it to free the chunks of sounds the
  // application still holds.
  std::vector<std::weak_ptr<audio::Sound>> sounds;
  std::vector<audio::AudioRecord> log;
  // Playing time in milliseconds by sound name, for the recording backend; init() and quit() leave
  // these settings in place.
  std::map<std::string, double> durations;
  double default_duration = 1000;
};
detail::Audio* detail::make_audio() {
  return new Audio;
}
void detail::destroy(Audio* p) {
  delete p;
}
}  // namespace platform

namespace platform::audio {
namespace {

using State = detail::Audio;

State& state() {
  return detail::need(Platform::current().parts().audio, "audio");
}

// Shared with the mixer's thread.
std::array<std::atomic<std::uint64_t>, kChannels + 1> g_generation{};
// Raised by quit(). A queued completion or timer carries the value it was made with and does
// nothing once the two differ.
std::atomic<std::uint64_t> g_epoch{1};

bool valid_channel(int ch) {
  return ch >= 1 && ch <= kChannels;
}

void record(AudioRecord r) {
  State& s = state();
  // The mixer backend logs nothing. quit() keeps both backend and log, so a recording can still be
  // read afterwards.
  if (s.backend != Backend::Recording) return;
  r.time = runtime().now();
  s.log.push_back(std::move(r));
}

void deliver(int ch, std::uint64_t generation, std::uint64_t epoch) {
  // Checked before state(), which would abort if the audio part had been destroyed in the
  // meantime.
  if (epoch != g_epoch.load()) return;
  State& s = state();
  auto it = s.pending.find({ch, generation});
  if (it == s.pending.end()) return;
  Pending p = std::move(it->second);
  // Taken out before the callback runs, so the callback may start or stop plays, and a second
  // report of the same play finds nothing.
  s.pending.erase(it);
  // Only the channel's latest play may clear its sound; if a newer play has begun, the sound
  // stored there is the newer one's.
  if (g_generation[static_cast<std::size_t>(ch)].load() == generation)
    s.channels[static_cast<std::size_t>(ch)].sound.reset();
  CompletionEvent ev{ch, p.sound ? p.sound->name() : std::string(), !p.stopped};
  record({"complete", ch, ev.sound, 0, 0, 0, 0});
  if (p.on_complete) p.on_complete(ev);
}

// Reports that the current play of a channel ended. Any thread.
void channel_done(int ch) {
  if (!valid_channel(ch)) return;
  // This can run on the mixer's thread, so it reads only the atomics and leaves everything that
  // touches the state to the posted call.
  std::uint64_t generation = g_generation[static_cast<std::size_t>(ch)].load();
  std::uint64_t epoch = g_epoch.load();
  runtime().post([ch, generation, epoch] { deliver(ch, generation, epoch); });
}

void mixer_channel_finished(int which) {
  // SDL_mixer counts channels from 0, this code from 1.
  channel_done(which + 1);
}

int mix_volume(float v) {
  // Rounds to the mixer's integer scale: with a maximum of 128, a channel at 0.5 under a master of
  // 0.5 gives 0.25 and so 32.
  return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

void apply_volume(int ch) {
  State& s = state();
  // Without an open device the volume is only remembered; open_mixer_device() applies it later.
  if (s.backend == Backend::Mixer && s.device)
    Mix_Volume(ch - 1, mix_volume(s.channels[static_cast<std::size_t>(ch)].volume * s.master));
}

bool silent_busy(const Channel& c) {
  return c.silent_timer && runtime().timer_active(c.silent_timer);
}

bool busy(int ch) {
  State& s = state();
  const Channel& c = s.channels[static_cast<std::size_t>(ch)];
  if (silent_busy(c)) return true;
  if (s.backend == Backend::Recording) return c.rec_active;
  // Mix_Playing also counts paused channels, so a paused play still occupies its channel.
  return s.device && Mix_Playing(ch - 1);
}

bool paused(int ch) {
  State& s = state();
  const Channel& c = s.channels[static_cast<std::size_t>(ch)];
  if (silent_busy(c)) return c.silent_paused;
  if (s.backend == Backend::Recording) return c.rec_active && c.rec_paused;
  // Mix_Paused alone does not tell whether the channel was halted after the pause, so Mix_Playing
  // is asked as well.
  return s.device && Mix_Playing(ch - 1) && Mix_Paused(ch - 1);
}

void mark_stopped(int ch) {
  // Looks up the current generation, so it has to run before play() raises that number for the
  // next sound.
  auto it = state().pending.find({ch, g_generation[static_cast<std::size_t>(ch)].load()});
  if (it != state().pending.end()) it->second.stopped = true;
}

// Ends the current play of a busy channel now; its completion reports not completed.
void halt(int ch) {
  State& s = state();
  Channel& c = s.channels[static_cast<std::size_t>(ch)];
  mark_stopped(ch);
  // Tested before the backend, since a silent play can hold the channel under both. Cancelling its
  // timer leaves channel_done() below as the only report.
  if (silent_busy(c)) {
    runtime().cancel_timer(c.silent_timer);
    c.silent_timer = 0;
    channel_done(ch);
  } else if (s.backend == Backend::Recording) {
    if (!c.rec_active) return;
    // An endless loop has no timer to cancel, yet still has to be reported as ended.
    if (c.rec_timer) runtime().cancel_timer(c.rec_timer);
    c.rec_timer = 0;
    c.rec_active = false;
    channel_done(ch);
  } else if (s.device) {
    Mix_HaltChannel(ch - 1);  // reports the finish synchronously
  }
}

// Ends a recorded play `ms` from now (runtime clock), keeping it paused when it is.
void schedule_recorded_end(int ch, double ms) {
  Channel& c = state().channels[static_cast<std::size_t>(ch)];
  std::uint64_t epoch = g_epoch.load();
  c.rec_timer = runtime().perform_with_delay(ms, [ch, epoch](const TimerEvent&) {
    if (epoch != g_epoch.load()) return;
    Channel& cc = state().channels[static_cast<std::size_t>(ch)];
    cc.rec_active = false;
    // Cleared before the report, so that nobody later pauses or cancels a timer that has already
    // fired.
    cc.rec_timer = 0;
    channel_done(ch);
  });
  if (c.rec_paused) runtime().pause_timer(c.rec_timer);
}

double duration_of(const Sound& sound) {
  State& s = state();
  auto it = s.durations.find(sound.name());
  return it != s.durations.end() ? it->second : s.default_duration;
}

// Runs `fn` for one channel, or for every channel when `ch` is 0.
template <class F>
void for_channels(int ch, F fn) {
  if (ch == 0) {
    for (int c = 1; c <= kChannels; ++c) fn(c);
  } else if (valid_channel(ch)) {
    fn(ch);
  }
}

void post_unplayed(const SoundPtr& sound, Callback cb) {
  if (!cb) return;
  CompletionEvent ev{0, sound ? sound->name() : std::string(), false};
  // Posted, not called, so the listener hears of the failure through the queue as it would of a
  // normal end. Channel 0 marks a play that never got a channel.
  runtime().post([cb = std::move(cb), ev] { cb(ev); });
}

// Decodes a sound file into a mixer chunk; null when it is missing or does not decode.
Mix_Chunk* decode(const std::string& path) {
  // Relative paths resolve through the resource folder, as images do.
  const std::string file = resolve_resource_path(path);
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  // A sound the resources lack is silent by design; a file that is there and does not
  // decode is worth a warning.
  std::error_code ec;
  if (!chunk && !std::filesystem::exists(file, ec))
    spdlog::debug("sound {} is silent: no file", path);
  else if (!chunk)
    spdlog::warn("sound {} is silent: {}", path, Mix_GetError());
  return chunk;
}

SoundPtr load(const std::string& path, SoundKind kind) {
  // The result is never null. The recording backend does not touch the file, a device still to be
  // opened defers decoding, and with no device at all the sound stays silent.
  State& s = state();
  auto data = std::make_unique<Sound::Data>();
  if (s.initialized && s.backend == Backend::Recording) {
    data->recorded = true;
  } else if (s.initialized && s.opening) {
    data->deferred = true;
  } else if (s.initialized && s.device) {
    data->chunk = decode(path);
  }
  auto sound = std::make_shared<Sound>(path, kind, std::move(data));
  // Drops entries of destroyed sounds, so the list does not grow with each load.
  std::erase_if(s.sounds, [](const std::weak_ptr<Sound>& w) { return w.expired(); });
  s.sounds.push_back(sound);
  return sound;
}

}  // namespace

namespace {
// Drops ALSA's own messages; the one warning below says what failed.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

// Opens SDL's audio and the mixer (the slow part: a machine without sound probes its drivers).
bool open_mixer_device(State& s) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio off: {}", SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  // 16-bit stereo at 44100 Hz; a buffer of 1024 sample frames lasts about 23 ms.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    spdlog::warn("audio off: {}", Mix_GetError());
    // Undoes the steps above, so a failed open leaves neither the mixer nor SDL's audio running.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Set before the loop below, because apply_volume() does nothing while it is false.
  s.device = true;
  Mix_AllocateChannels(kChannels);
  Mix_ChannelFinished(mixer_channel_finished);
  // Carries over volumes that were set between init_later() and open_device().
  for (int c = 1; c <= kChannels; ++c) apply_volume(c);
  return true;
}

// Opens the device with ALSA quiet while SDL probes it.
bool open_mixer(State& s) {
  snd_lib_error_set_handler(quiet_alsa);
  const bool opened = open_mixer_device(s);
  // A null handler gives ALSA its default one back.
  snd_lib_error_set_handler(nullptr);
  return opened;
}
}  // namespace

// Returns false when the mixer device does not open, but audio still counts as initialized: plays
// then get a channel, make no sound and complete at once.
bool init(Backend backend) {
  State& s = state();
  if (s.initialized) quit();
  s.backend = backend;
  s.device = false;
  s.reserved = 0;
  s.master = 1;
  // Also returns channel volumes to 1, so volumes have to be set after init().
  for (auto& c : s.channels) c = Channel{};
  s.log.clear();
  s.initialized = true;
  if (backend == Backend::Recording) return true;

  return open_mixer(s);
}

void init_later() {
  if (state().initialized) quit();
  // Borrows the recording path for its resets, since that one returns without opening a device;
  // the backend is then switched to the mixer. Until open_device(), loads are deferred and plays
  // are silent.
  init(Backend::Recording);
  State& s = state();
  s.backend = Backend::Mixer;
  s.opening = true;
}

bool open_device() {
  State& s = state();
  // With nothing waiting to open, this only reports whether a device is open. The flag is cleared
  // before the attempt, so a failed open is not tried again by a second call.
  if (!s.initialized || !s.opening) return s.device;
  s.opening = false;
  return open_mixer(s);
}

void quit() {
  State& s = state();
  if (!s.initialized) return;
  // Completions still on their way belong to the closed device: drop them.
  g_epoch.fetch_add(1);
  for (int c = 1; c <= kChannels; ++c) {
    Channel& ch = s.channels[static_cast<std::size_t>(c)];
    // The timers live in the runtime, so they have to be cancelled before the channel that holds
    // their ids is cleared.
    if (ch.silent_timer) runtime().cancel_timer(ch.silent_timer);
    if (ch.rec_timer) runtime().cancel_timer(ch.rec_timer);
    ch = Channel{};
  }
  if (s.device) {
    // The callback goes first, so halting all channels reports no finishes.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
  }
  // Listeners of unfinished plays are dropped without being called.
  s.pending.clear();
  for (auto& w : s.sounds) {
    if (auto sound = w.lock(); sound && sound->data()) {
      // Done before the mixer closes. The application may still hold the Sound, so its chunk is
      // set to null to keep the destructor from freeing it again.
      if (sound->data()->chunk) Mix_FreeChunk(sound->data()->chunk);
      sound->data()->chunk = nullptr;
      sound->data()->recorded = false;
    }
  }
  s.sounds.clear();
  if (s.device) {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s.device = false;
  s.opening = false;
  s.initialized = false;
}

bool initialized() {
  return state().initialized;
}
Backend backend() {
  return state().backend;
}

SoundPtr load_sound(const std::string& path) {
  return load(path, SoundKind::Sound);
}
SoundPtr load_stream(const std::string& path) {
  return load(path, SoundKind::Stream);
}

void dispose(const SoundPtr& sound) {
  if (!sound || !sound->data()) return;
  // Plays of this sound are ended before its chunk is freed, and their listeners are told that
  // they did not complete.
  for (int c = 1; c <= kChannels; ++c)
    if (state().channels[static_cast<std::size_t>(c)].sound == sound && busy(c)) halt(c);
  if (sound->data()->chunk) Mix_FreeChunk(sound->data()->chunk);
  sound->data()->chunk = nullptr;
  sound->data()->recorded = false;
}

int reserve_channels(int n) {
  // Keeps channels 1 to n out of the automatic choice in play(): with n = 2 the search starts at
  // channel 3. A play that names a reserved channel may still use it.
  state().reserved = std::clamp(n, 0, kChannels);
  return state().reserved;
}

int reserved_channels() {
  return state().reserved;
}

// Returns the channel used, or 0 when the sound could not be given one; in that case the listener
// is still told, with completed false.
int play(const SoundPtr& sound, PlayOptions options) {
  State& s = state();
  Callback cb = std::move(options.on_complete);
  // Wrapped before any exit, so the paths that do not play use the owner's guard too.
  if (cb && options.owner) cb = options.owner->guard(std::move(cb));
  if (!s.initialized || !sound) {
    post_unplayed(sound, std::move(cb));
    return 0;
  }
  int ch = 0;
  if (options.channel != 0) {
    // A channel out of range leaves ch at 0 and is handled below like a lack of free channels.
    if (valid_channel(options.channel)) ch = options.channel;
  } else {
    for (int c = s.reserved + 1; c <= kChannels && ch == 0; ++c)
      if (!busy(c)) ch = c;
  }
  if (ch == 0) {
    spdlog::warn("no free channel for {}", sound->name());
    post_unplayed(sound, std::move(cb));
    return 0;
  }
  // Must come before the generation is raised, so that the end is charged to the old play. With
  // generation 7 running on channel 3, halt() posts (3, 7), and the new play then becomes (3, 8).
  if (busy(ch)) halt(ch);

  Channel& c = s.channels[static_cast<std::size_t>(ch)];
  std::uint64_t generation = g_generation[static_cast<std::size_t>(ch)].fetch_add(1) + 1;
  // Filed before the sound starts, because deliver() ignores a play that has no entry.
  s.pending[{ch, generation}] = Pending{sound, std::move(cb), false};
  c.sound = sound;
  // Counts repeats after the first pass; anything below kLoopForever is treated as endless.
  int loops = std::max(options.loops, kLoopForever);
  double fade = std::max(0.0, options.fade_in_ms);
  record({"play", ch, sound->name(), loops, fade, 0, 0});

  bool played = false;
  if (s.device && sound->data()->deferred) {
    // Cleared before decoding, so a file that fails is not tried again on each play.
    sound->data()->deferred = false;
    sound->data()->chunk = decode(sound->name());
  }
  if (s.backend == Backend::Recording && sound->loaded()) {
    c.rec_active = true;
    c.rec_paused = false;
    c.rec_timer = 0;
    // With loops = 2 and a duration of 1000 ms the end is due after 3000 ms.
    if (loops != kLoopForever) schedule_recorded_end(ch, duration_of(*sound) * (loops + 1));
    played = true;
  } else if (s.backend == Backend::Mixer && s.device && sound->data()->chunk) {
    apply_volume(ch);
    int r = fade > 0
                ? Mix_FadeInChannel(ch - 1, sound->data()->chunk, loops, static_cast<int>(fade))
                : Mix_PlayChannel(ch - 1, sound->data()->chunk, loops);
    // The mixer returns -1 on failure, and the play then falls through to the silent path.
    played = r >= 0;
    if (!played)
      spdlog::warn("sound {} did not play: {}", sound->name(), Mix_GetError());
    else
      spdlog::debug("sound {} plays on channel {}", sound->name(), ch);
  }
  if (!played) {
    // Silent: ends at once on the runtime clock.
    c.silent_paused = false;
    // A silent play ignores its loop count, even an endless one. It holds the channel until the
    // timer fires and, unless stopped first, reports that it completed.
    std::uint64_t epoch = g_epoch.load();
    c.silent_timer = runtime().perform_with_delay(0, [ch, epoch](const TimerEvent&) {
      if (epoch != g_epoch.load()) return;
      state().channels[static_cast<std::size_t>(ch)].silent_timer = 0;
      channel_done(ch);
    });
  }
  return ch;
}

void stop(int channel) {
  record({"stop", channel, {}, 0, 0, 0, 0});
  if (!state().initialized) return;
  for_channels(channel, [](int c) {
    if (busy(c)) halt(c);
  });
}

void fade_out(int channel, double ms) {
  State& s = state();
  record({"fade_out", channel, {}, 0, ms, 0, 0});
  if (!s.initialized) return;
  for_channels(channel, [&s, ms](int ch) {
    if (!busy(ch)) return;
    Channel& c = s.channels[static_cast<std::size_t>(ch)];
    // A silent play has nothing to fade, so it is ended at once, as is any play when the time is
    // zero or negative.
    if (ms <= 0 || silent_busy(c)) {
      halt(ch);
      return;
    }
    // Marked when the fade starts: the play reports not completed even if the sound reaches its
    // own end first.
    mark_stopped(ch);
    if (s.backend == Backend::Recording) {
      double end = ms;
      if (c.rec_timer) {
        double left =
            c.rec_paused ? runtime().pause_timer(c.rec_timer) : runtime().cancel_timer(c.rec_timer);
        runtime().cancel_timer(c.rec_timer);
        // A fade cannot outlast the sound: with 400 ms left, a fade of 1000 ms ends after 400 and
        // one of 250 after 250. An endless loop has no timer, so the full fade time applies.
        end = std::min(end, left);
      }
      schedule_recorded_end(ch, end);
    } else if (s.device) {
      Mix_FadeOutChannel(ch - 1, static_cast<int>(ms));
    }
  });
}

namespace {
void pause_channel(State& s, int ch) {
  if (!busy(ch)) return;
  Channel& c = s.channels[static_cast<std::size_t>(ch)];
  if (silent_busy(c)) {
    runtime().pause_timer(c.silent_timer);
    c.silent_paused = true;
  } else if (s.backend == Backend::Recording) {
    if (c.rec_timer) runtime().pause_timer(c.rec_timer);
    // For an endless loop, which has no timer, this flag alone records the pause.
    c.rec_paused = true;
  } else if (s.device) {
    Mix_Pause(ch - 1);
  }
}

void resume_channel(State& s, int ch) {
  if (!busy(ch)) return;
  Channel& c = s.channels[static_cast<std::size_t>(ch)];
  // The channel no longer belongs to the suspend, so resume_suspended() will not touch it again.
  c.held_by_suspend = false;
  if (silent_busy(c)) {
    runtime().resume_timer(c.silent_timer);
    c.silent_paused = false;
  } else if (s.backend == Backend::Recording) {
    if (c.rec_timer) runtime().resume_timer(c.rec_timer);
    c.rec_paused = false;
  } else if (s.device) {
    Mix_Resume(ch - 1);
  }
}
}  // namespace

void pause(int channel) {
  State& s = state();
  record({"pause", channel, {}, 0, 0, 0, 0});
  if (!s.initialized) return;
  for_channels(channel, [&s](int ch) { pause_channel(s, ch); });
}

void resume(int channel) {
  State& s = state();
  record({"resume", channel, {}, 0, 0, 0, 0});
  if (!s.initialized) return;
  for_channels(channel, [&s](int ch) { resume_channel(s, ch); });
}

void suspend() {
  State& s = state();
  if (!s.initialized) return;
  for (int ch = 1; ch <= kChannels; ++ch) {
    // Channels the application paused itself are not marked, so they stay paused after
    // resume_suspended().
    if (!busy(ch) || paused(ch)) continue;
    pause_channel(s, ch);
    s.channels[static_cast<std::size_t>(ch)].held_by_suspend = true;
  }
}

void resume_suspended() {
  State& s = state();
  if (!s.initialized) return;
  for (int ch = 1; ch <= kChannels; ++ch)
    if (s.channels[static_cast<std::size_t>(ch)].held_by_suspend) resume_channel(s, ch);
}

void set_volume(float v, int channel) {
  State& s = state();
  // NaN and infinities become full volume; finite values are clamped, so 1.7 gives 1 and -0.2
  // gives 0.
  v = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
  record({"volume", channel, {}, 0, 0, v, 0});
  if (channel == 0) {
    s.master = v;
    for (int c = 1; c <= kChannels; ++c) apply_volume(c);
  } else if (valid_channel(channel)) {
    s.channels[static_cast<std::size_t>(channel)].volume = v;
    apply_volume(channel);
  }
}

float volume(int channel) {
  State& s = state();
  if (channel == 0) return s.master;
  // A channel number out of range reads as 0.
  return valid_channel(channel) ? s.channels[static_cast<std::size_t>(channel)].volume : 0.f;
}

ChannelState channel_state(int channel) {
  // Without this check an out-of-range number would index past the channel array in busy().
  if (!state().initialized || !valid_channel(channel) || !busy(channel)) return ChannelState::Free;
  return paused(channel) ? ChannelState::Paused : ChannelState::Playing;
}

bool is_channel_playing(int channel) {
  return channel_state(channel) == ChannelState::Playing;
}
bool is_channel_paused(int channel) {
  return channel_state(channel) == ChannelState::Paused;
}
bool is_channel_active(int channel) {
  return channel_state(channel) != ChannelState::Free;
}

SoundPtr channel_sound(int channel) {
  // The channel can keep the sound of an ended play until deliver() runs, so the state decides,
  // not the pointer.
  if (channel_state(channel) == ChannelState::Free) return nullptr;
  return state().channels[static_cast<std::size_t>(channel)].sound;
}

const std::vector<AudioRecord>& log() {
  // A reference to the live log: later calls add to it, and init() empties it.
  return state().log;
}
void clear_log() {
  state().log.clear();
}
void set_duration(const std::string& sound_name, double ms) {
  // Read when a play starts, so a recorded play already running keeps its scheduled end. Negative
  // times become 0.
  state().durations[sound_name] = std::max(0.0, ms);
}
void set_default_duration(double ms) {
  state().default_duration = std::max(0.0, ms);
}

}  // namespace platform::audio
