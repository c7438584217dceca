#pragma once
// Sound: loading, channels, loops, fades, volume and completion callbacks.
//
// Channels are numbered from 1. Channels 1..N reserved with `reserve_channels(N)` are used only
// when a caller names them; a play without a channel takes the first free unreserved one.
// Completion callbacks always run on the event thread, after the call that caused them.
//
// Two backends: the mixer (SDL_mixer; SDL's dummy driver serves headless runs) and a recording
// backend for tests, which plays nothing, logs every call and ends each sound when the runtime
// clock has passed its duration (set per sound, 1000 ms by default), its loops and its fades.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.hpp"

namespace platform::audio {

enum class Backend { Mixer, Recording };
enum class SoundKind { Sound, Stream };
enum class ChannelState { Free, Playing, Paused };

// Number of channels the mixer has.
inline constexpr int kChannels = 32;
// Loop count that repeats a sound until it is stopped.
inline constexpr int kLoopForever = -1;

// A loaded sound. A file that is missing or cannot be decoded gives a silent sound: it still
// plays (for no time) and still reports its completion.
class Sound {
 public:
  struct Data;
  Sound(std::string name, SoundKind kind, std::unique_ptr<Data> data);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // The path it was loaded from, as given.
  const std::string& name() const { return name_; }
  SoundKind kind() const { return kind_; }
  // Whether the file was decoded (false: the sound is silent, or it was disposed).
  bool loaded() const;
  // Backend data (opaque to callers).
  Data* data() const { return data_.get(); }

 private:
  std::string name_;
  SoundKind kind_;
  std::unique_ptr<Data> data_;
};

using SoundPtr = std::shared_ptr<Sound>;

struct CompletionEvent {
  int channel = 0;
  std::string sound;       // name of the sound that ended
  bool completed = false;  // true when it played to its end, false when stopped or replaced
};

struct PlayOptions {
  int channel = 0;        // 0: the first free unreserved channel
  int loops = 0;          // extra repeats after the first pass; kLoopForever repeats endlessly
  double fade_in_ms = 0;  // 0: starts at full channel volume
  std::function<void(const CompletionEvent&)> on_complete = nullptr;
  const Lifetime* owner = nullptr;  // when given, on_complete is dropped once it has ended
};

// Opens the audio device (or the recording backend). With the mixer backend and no usable
// device every sound is silent. Returns false when the device could not be opened.
bool init(Backend backend = Backend::Mixer);
// Takes sounds for the mixer but leaves the device closed until `open_device`, so a slow
// device does not hold up the first frames; until then every play is silent, as on a machine
// without sound, and reports its completion.
void init_later();
// Opens the device `init_later` left closed (sounds loaded meanwhile decode at their first
// play); returns whether a device is open. Does nothing after `init`.
bool open_device();
// Stops every channel, frees every loaded sound and closes the device.
void quit();
// Whether `init` ran (and `quit` did not since), and with which backend.
bool initialized();
Backend backend();

// Loads a short sound (wav, ogg or mp3), decoded into memory. Sounds loaded before `init` are
// silent.
SoundPtr load_sound(const std::string& path);
// Loads music or a long sound; it plays on channels like a sound.
SoundPtr load_stream(const std::string& path);
// Stops the channels playing the sound and frees its samples; the handle then plays silently.
void dispose(const SoundPtr& sound);

// Reserves channels 1..n for explicit use and returns n (clamped to 0..kChannels).
int reserve_channels(int n);
// How many channels are reserved.
int reserved_channels();

// Plays the sound and returns the channel used. When the named channel is busy its sound is
// stopped first. With no channel free it returns 0 and still reports completion (not completed).
int play(const SoundPtr& sound, PlayOptions options = {});

// Stops a channel (0: every channel); its completion reports completed = false.
void stop(int channel = 0);
// Fades a channel (0: every channel) out over `ms` and then stops it; its completion reports
// completed = false.
void fade_out(int channel, double ms);
// Pauses or resumes a channel (0: every channel).
void pause(int channel = 0);
void resume(int channel = 0);
// The app's suspend pauses every channel that plays; its resume continues just those (a
// channel the app paused itself stays paused).
void suspend();
void resume_suspended();

// Sets the volume 0..1 of a channel, or the master volume with channel 0.
void set_volume(float volume, int channel = 0);
// The volume of a channel, or the master volume with channel 0 (0 for an unknown channel).
float volume(int channel = 0);

// Free, playing or paused; a channel stays taken while paused.
ChannelState channel_state(int channel);
// Playing and not paused.
bool is_channel_playing(int channel);
bool is_channel_paused(int channel);
// Playing or paused.
bool is_channel_active(int channel);
// The sound on a channel, or null when the channel is free.
SoundPtr channel_sound(int channel);

// ---- recording backend (tests) ----

struct AudioRecord {
  std::string call;  // "play", "stop", "fade_out", "pause", "resume", "volume", "complete"
  int channel = 0;
  std::string sound;
  int loops = 0;
  double ms = 0;     // fade-in time of a play, fade-out time of a fade
  float volume = 0;  // the volume set
  double time = 0;   // runtime time of the call
};

// Calls made with the recording backend, in order.
const std::vector<AudioRecord>& log();
// Empties the log.
void clear_log();
// Sets how long one pass of a sound lasts with the recording backend (by its name).
void set_duration(const std::string& sound_name, double ms);
// Sets the duration of sounds without their own (1000 ms at start).
void set_default_duration(double ms);

}  // namespace platform::audio
