// Channel bookkeeping, loops, fades and completions (recording backend, virtual clock), and the
// mixer backend on SDL's dummy driver.

#include "platform/audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/input.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace audio = platform::audio;
using platform::runtime;

namespace {

// Checks how sounds take channels, loop, fade, pause and report their end. Most tests run on the
// recording backend, where time moves only through advance(), so a sound's end can be checked to
// the millisecond. The mixer tests open SDL's audio for real and wait in real time instead. In
// both, each play hands its completion to a collector, and the event is delivered later as posted
// work, so a test has to advance the clock, if only by 0, or run posted work before it looks at
// the events.
struct Completions {
  std::vector<audio::CompletionEvent> events;
  // The returned function holds a pointer to this object, so the object must stay in place until
  // its events have been delivered or dropped.
  std::function<void(const audio::CompletionEvent&)> sink() {
    return [this](const audio::CompletionEvent& e) { events.push_back(e); };
  }
};

class RecordingAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    ASSERT_TRUE(audio::init(audio::Backend::Recording));
    // The sound names in these tests have no files behind them. Each sound without a duration of
    // its own lasts 1000 ms, and the times below are worked out from that.
    audio::set_default_duration(1000);
  }
  void TearDown() override { audio::quit(); }
};

TEST_F(RecordingAudio, UnnamedPlaysSkipReservedChannelsAndReuseFreedOnes) {
  EXPECT_EQ(audio::reserve_channels(2), 2);
  auto a = audio::load_sound("a.wav");
  // With channels 1 and 2 reserved, an unnamed play takes the lowest free channel from 3 up. A
  // reserved channel is still reached by naming it, as the next plays do.
  EXPECT_EQ(audio::play(a), 3);
  EXPECT_EQ(audio::play(a), 4);
  EXPECT_EQ(audio::play(a, {.channel = 1}), 1);
  EXPECT_EQ(audio::play(a, {.channel = 2}), 2);
  audio::stop(3);
  // The channel is free as soon as stop returns, without advancing the clock, although the
  // completion comes later. The next unnamed play therefore takes 3 again, and the one after it
  // goes on to 5, since 4 is still busy.
  EXPECT_EQ(audio::channel_state(3), audio::ChannelState::Free);
  EXPECT_EQ(audio::play(a), 3);
  EXPECT_EQ(audio::play(a), 5);
}

TEST_F(RecordingAudio, ReserveIsClamped) {
  EXPECT_EQ(audio::reserve_channels(-3), 0);
  // Reserving every channel leaves none for unnamed plays. The play below returns 0, yet its
  // completion still arrives, marked as not completed, so a caller waiting for it does not hang.
  EXPECT_EQ(audio::reserve_channels(1000), audio::kChannels);
  Completions done;
  EXPECT_EQ(audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink()}), 0);
  runtime().advance(0);
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_FALSE(done.events[0].completed);
}

TEST_F(RecordingAudio, PlayingOnABusyChannelStopsTheEarlierPlayOnly) {
  auto a = audio::load_sound("a.wav");
  auto b = audio::load_sound("b.wav");
  Completions first, second;
  EXPECT_EQ(audio::play(a, {.channel = 1, .on_complete = first.sink()}), 1);
  runtime().advance(300);
  // The second sound starts at 300 and so ends at 1300. The steps below stop at 1299 and then at
  // 1300.
  EXPECT_EQ(audio::play(b, {.channel = 1, .on_complete = second.sink()}), 1);
  runtime().advance(0);
  ASSERT_EQ(first.events.size(), 1u);
  EXPECT_EQ(first.events[0].sound, "a.wav");
  EXPECT_FALSE(first.events[0].completed);
  EXPECT_TRUE(second.events.empty());
  // Channel 1 already belongs to the new sound when the old one's completion is delivered, so that
  // late event must not disturb the new play.
  EXPECT_EQ(audio::channel_sound(1), b);
  runtime().advance(999);
  EXPECT_TRUE(second.events.empty());
  runtime().advance(1);
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_TRUE(second.events[0].completed);
  EXPECT_EQ(second.events[0].channel, 1);
  // The clock has passed 1000, where the first sound would have ended by itself, and no second
  // event came for it.
  EXPECT_EQ(first.events.size(), 1u);
}

TEST_F(RecordingAudio, SuspendHoldsPlayingChannelsAndResumeContinuesOnlyThose) {
  auto a = audio::load_sound("a.wav");
  Completions first, second;
  EXPECT_EQ(audio::play(a, {.channel = 1, .on_complete = first.sink()}), 1);
  EXPECT_EQ(audio::play(a, {.channel = 2, .on_complete = second.sink()}), 2);
  runtime().advance(400);
  // Channel 2 is paused before the suspend, so the resume below must leave it paused. Only
  // channels that the suspend itself held are started again.
  audio::pause(2);  // paused by the app itself
  platform::input().app_event(platform::AppEventKind::Suspend);
  EXPECT_TRUE(audio::is_channel_paused(1));
  runtime().advance(5000);
  EXPECT_TRUE(first.events.empty());
  platform::input().app_event(platform::AppEventKind::Resume);
  EXPECT_TRUE(audio::is_channel_playing(1));
  EXPECT_TRUE(audio::is_channel_paused(2));
  // The first sound had played 400 of its 1000 ms, and the 5000 ms in suspend did not count. It
  // ends 600 ms after the resume.
  runtime().advance(599);
  EXPECT_TRUE(first.events.empty());
  runtime().advance(1);
  ASSERT_EQ(first.events.size(), 1u);
  EXPECT_TRUE(first.events[0].completed);
  EXPECT_TRUE(second.events.empty());
}

// Here loops counts the passes after the first, so end is duration * (loops + 1): 500 ms with 2
// loops ends at 1500. A sound of length 0 ends at 0 however many loops it has.
struct LoopCase {
  double duration;
  int loops;
  double end;
};
// Its name in test output.
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << "ends_at_" << static_cast<int>(c.end) << "ms_loops_" << c.loops;
}

class RecordingLoops : public RecordingAudio, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(RecordingLoops, CompletesWhenEveryPassHasPlayed) {
  const LoopCase& c = GetParam();
  // The duration is set by name before the sound is loaded and overrides the default of 1000 ms.
  audio::set_duration("s.ogg", c.duration);
  Completions done;
  int ch = audio::play(audio::load_sound("s.ogg"), {.loops = c.loops, .on_complete = done.sink()});
  ASSERT_GT(ch, 0);
  // Stops 1 ms before the end to prove that no pass was left out, then steps onto it. A zero
  // length has no moment before its end, so advance(0) alone must deliver the completion.
  if (c.end > 0) {
    runtime().advance(c.end - 1);
    EXPECT_TRUE(done.events.empty());
    EXPECT_TRUE(audio::is_channel_playing(ch));
    runtime().advance(1);
  } else {
    runtime().advance(0);
  }
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_TRUE(done.events[0].completed);
  EXPECT_EQ(audio::channel_state(ch), audio::ChannelState::Free);
  // A long wait afterwards shows that the completion is given once for the whole play and not once
  // per pass.
  runtime().advance(10000);
  EXPECT_EQ(done.events.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Passes, RecordingLoops,
                         ::testing::Values(LoopCase{1000, 0, 1000}, LoopCase{500, 2, 1500},
                                           LoopCase{250, 1, 500}, LoopCase{0, 3, 0}),
                         [](const auto& info) {
                           // GoogleTest needs a distinct name for each case, made of letters,
                           // digits and underscores. The third case becomes ends_at_500ms_loops_1.
                           return "ends_at_" + std::to_string(static_cast<int>(info.param.end)) +
                                  "ms_loops_" + std::to_string(info.param.loops);
                         });

TEST_F(RecordingAudio, EndlessLoopRunsUntilStopped) {
  Completions done;
  int ch = audio::play(
      audio::load_sound("m.mp3"),
      {.channel = 1, .loops = audio::kLoopForever, .fade_in_ms = 2000, .on_complete = done.sink()});
  // That is sixty passes of the 1000 ms default, with the fade-in long over.
  runtime().advance(60000);
  EXPECT_TRUE(done.events.empty());
  EXPECT_TRUE(audio::is_channel_playing(ch));
  audio::stop(ch);
  // Completions are posted, so a caller of stop can finish its own work before its callback runs.
  EXPECT_TRUE(done.events.empty()) << "completion must not run inside stop";
  runtime().advance(0);
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_FALSE(done.events[0].completed);
}

TEST_F(RecordingAudio, FadeOutEndsTheSoundAtTheFadesEndOrItsOwnIfSooner) {
  Completions music, effect;
  audio::play(audio::load_sound("m.mp3"),
              {.channel = 1, .loops = audio::kLoopForever, .on_complete = music.sink()});
  audio::play(audio::load_sound("e.wav"), {.channel = 2, .on_complete = effect.sink()});
  runtime().advance(800);
  // Channel 0 means every channel here. The effect has 200 ms left at this point, less than the
  // fade, so it ends at 1000 on its own. The endless music ends with the fade, at 800 + 2000 =
  // 2800.
  audio::fade_out(0, 2000);
  runtime().advance(199);
  EXPECT_TRUE(effect.events.empty());
  runtime().advance(1);
  ASSERT_EQ(effect.events.size(), 1u);
  runtime().advance(1799);
  EXPECT_TRUE(music.events.empty());
  // A fading channel still counts as active and stays taken until the fade is over.
  EXPECT_TRUE(audio::is_channel_active(1));
  runtime().advance(1);
  ASSERT_EQ(music.events.size(), 1u);
  // Ending by a fade counts as being cut off, just like stop.
  EXPECT_FALSE(music.events[0].completed);
}

TEST_F(RecordingAudio, PausedChannelKeepsItsRemainingTime) {
  Completions done;
  int ch = audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink()});
  runtime().advance(400);
  audio::pause(ch);
  // A paused channel is active but not playing. Code that looks for a free channel has to ask
  // whether it is active.
  EXPECT_TRUE(audio::is_channel_paused(ch));
  EXPECT_FALSE(audio::is_channel_playing(ch));
  EXPECT_TRUE(audio::is_channel_active(ch));
  runtime().advance(5000);
  EXPECT_TRUE(done.events.empty());
  // A free channel is needed for the next unnamed play: the paused one stays taken.
  EXPECT_NE(audio::play(audio::load_sound("b.wav")), ch);
  audio::resume(ch);
  EXPECT_TRUE(audio::is_channel_playing(ch));
  // 400 of 1000 ms were played before the pause, so 600 remain, whatever time passed while it was
  // paused.
  runtime().advance(599);
  EXPECT_TRUE(done.events.empty());
  runtime().advance(1);
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_TRUE(done.events[0].completed);
}

TEST_F(RecordingAudio, FadeWhilePausedRunsOnlyAfterResume) {
  Completions done;
  int ch = audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink()});
  audio::pause(ch);
  // The fade is requested while the channel is paused and waits with it. The 1000 ms below neither
  // use up the fade nor end the sound.
  audio::fade_out(ch, 300);
  runtime().advance(1000);
  EXPECT_TRUE(done.events.empty());
  audio::resume(ch);
  // The fade takes its full 300 ms from the resume. The sound still had 1000 ms to play, so the
  // fade is what ends it.
  runtime().advance(300);
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_FALSE(done.events[0].completed);
}

TEST_F(RecordingAudio, StopAllStopsEveryChannel) {
  Completions done;
  auto s = audio::load_sound("a.wav");
  // The plays name no channel, so each gets its own. Naming the same one would stop the play
  // before it.
  for (int i = 0; i < 4; ++i)
    audio::play(s, {.loops = audio::kLoopForever, .on_complete = done.sink()});
  audio::stop();
  runtime().advance(0);
  EXPECT_EQ(done.events.size(), 4u);
  for (int c = 1; c <= audio::kChannels; ++c) EXPECT_FALSE(audio::is_channel_active(c));
}

TEST_F(RecordingAudio, EndedLifetimeDropsTheCompletion) {
  Completions done;
  {
    // The owner ends long before the sound does at 1000 ms. Its completion must then not run,
    // since it might use things that went away with the owner.
    platform::Lifetime owner;
    audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink(), .owner = &owner});
  }
  runtime().advance(2000);
  EXPECT_TRUE(done.events.empty());
}

TEST_F(RecordingAudio, DisposedSoundStopsAndThenPlaysSilently) {
  Completions first, second;
  auto s = audio::load_sound("a.wav");
  int ch = audio::play(s, {.on_complete = first.sink()});
  // Disposing a sound cuts off its running play, which is reported as not completed.
  audio::dispose(s);
  runtime().advance(0);
  ASSERT_EQ(first.events.size(), 1u);
  EXPECT_FALSE(first.events[0].completed);
  EXPECT_FALSE(s->loaded());
  // The handle stays usable after dispose. A play still gets its channel and ends at once as
  // completed, so code that waits for the sound carries on.
  EXPECT_EQ(audio::play(s, {.channel = ch, .on_complete = second.sink()}), ch);
  runtime().advance(0);
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_TRUE(second.events[0].completed);
}

TEST_F(RecordingAudio, VolumesAreClampedAndLogged) {
  audio::set_volume(0.5f, 3);
  audio::set_volume(2.f, 4);
  // Without a channel the volume is kept and logged under channel 0. Channel 3 still reads back
  // its own 0.5 afterwards.
  audio::set_volume(0.25f);
  EXPECT_FLOAT_EQ(audio::volume(3), 0.5f);
  EXPECT_FLOAT_EQ(audio::volume(4), 1.f);
  EXPECT_FLOAT_EQ(audio::volume(), 0.25f);
  // A channel number out of range reads as 0.
  EXPECT_FLOAT_EQ(audio::volume(99), 0.f);
  const auto& log = audio::log();
  // Only the three changes are logged, not the reads in between, and the log holds the clamped
  // value: 1 where 2 was asked for.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call, "volume");
  EXPECT_EQ(log[0].channel, 3);
  EXPECT_FLOAT_EQ(log[1].volume, 1.f);
  EXPECT_EQ(log[2].channel, 0);
}

TEST_F(RecordingAudio, LogTellsWhatPlayedWhere) {
  audio::reserve_channels(2);
  audio::set_volume(1.f, 1);
  audio::play(audio::load_sound("freespin_music.mp3"),
              {.channel = 1, .loops = audio::kLoopForever, .fade_in_ms = 2000});
  audio::play(audio::load_sound("button_press.mp3"));
  // Ends the 1000 ms button sound, which adds the "complete" entry. The looping music goes on.
  runtime().advance(1000);
  audio::fade_out(1, 2000);
  const auto& log = audio::log();
  // The five entries are volume, play, play, complete and fade_out. Reserving channels leaves no
  // entry.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[1].call, "play");
  EXPECT_EQ(log[1].channel, 1);
  EXPECT_EQ(log[1].sound, "freespin_music.mp3");
  EXPECT_EQ(log[1].loops, audio::kLoopForever);
  // For a play, ms holds the fade-in time.
  EXPECT_DOUBLE_EQ(log[1].ms, 2000);
  EXPECT_EQ(log[2].channel, 3);
  EXPECT_EQ(log[2].sound, "button_press.mp3");
  EXPECT_EQ(log[3].call, "complete");
  EXPECT_EQ(log[3].channel, 3);
  EXPECT_EQ(log[4].call, "fade_out");
  EXPECT_DOUBLE_EQ(log[4].time, 1000);
  audio::clear_log();
  EXPECT_TRUE(audio::log().empty());
}

TEST_F(RecordingAudio, CallsBeforeInitOrAfterQuitAreHarmless) {
  // TearDown calls quit once more, so a second quit has to do no harm either.
  audio::quit();
  Completions done;
  EXPECT_EQ(audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink()}), 0);
  audio::stop();
  audio::pause();
  audio::fade_out(1, 100);
  runtime().advance(0);
  ASSERT_EQ(done.events.size(), 1u);
  EXPECT_FALSE(done.events[0].completed);
}

TEST_F(RecordingAudio, QuitDropsCompletionsOnTheirWay) {
  Completions done;
  audio::play(audio::load_sound("a.wav"), {.on_complete = done.sink()});
  // The stop puts the completion on its way and the quit follows before it is delivered. After
  // quit no callback may run, even for a sound that ended earlier.
  audio::stop();
  audio::quit();
  runtime().advance(2000);
  EXPECT_TRUE(done.events.empty());
}

// ---- mixer backend --------------------------------------------------------------------------

// Writes a mono 16-bit WAV of `ms` milliseconds of a quiet tone.
void write_wav(const std::filesystem::path& path, int ms) {
  const int rate = 22050;
  // For 120 ms this gives 2646 samples, that is 5292 bytes of data.
  const int samples = rate * ms / 1000;
  std::ofstream out(path, std::ios::binary);
  // The numbers are written as they lie in memory. WAV wants the low byte first, so this relies on
  // a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The size counts everything after this field: 36 bytes of remaining headers plus two bytes per
  // sample, 5328 for a 120 ms tone.
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (int i = 0; i < samples; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(800 * std::sin(i * 0.05))));
}

class MixerAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver that the environment has already chosen. This must come
    // before init, which opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    runtime().use_virtual_clock();
    // The process id and the test's name keep runs that happen side by side out of each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() /
           ("brimvale-audio-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(audio::init(audio::Backend::Mixer));
  }
  void TearDown() override {
    audio::quit();
    std::filesystem::remove_all(dir_);
  }
  // Runs posted work until `done` holds or 5 s of real time have passed.
  static bool wait_for(const std::function<bool()>& done) {
    // Real time is used because the mixer plays on its own thread, whatever the virtual clock
    // says. Posted work runs on the calling thread, and the condition is looked at again before
    // the deadline, so work that came in on the last turn still counts.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      runtime().run_posted();
    }
    return true;
  }
  std::filesystem::path dir_;
};

TEST_F(MixerAudio, PlaysAWavToItsEndOnTheEventThread) {
  write_wav(dir_ / "tone.wav", 120);
  auto s = audio::load_sound((dir_ / "tone.wav").string());
  ASSERT_TRUE(s->loaded());
  Completions done;
  const auto main_thread = std::this_thread::get_id();
  std::thread::id delivered_on;
  // A function of its own is needed here to note the thread as well as the event. One loop means
  // two passes, about 240 ms of sound.
  int ch = audio::play(s, {.loops = 1, .on_complete = [&](const audio::CompletionEvent& e) {
                             delivered_on = std::this_thread::get_id();
                             done.events.push_back(e);
                           }});
  ASSERT_GT(ch, 0);
  EXPECT_TRUE(audio::is_channel_active(ch));
  ASSERT_TRUE(wait_for([&] { return !done.events.empty(); }));
  EXPECT_TRUE(done.events[0].completed);
  EXPECT_EQ(done.events[0].channel, ch);
  // The mixer notices the end of a sound on another thread, but app callbacks must run on the
  // thread that runs the posted work.
  EXPECT_EQ(delivered_on, main_thread);
  EXPECT_FALSE(audio::is_channel_active(ch));
}

TEST_F(MixerAudio, StopReportsNotCompletedAndStreamsPlayOnChannels) {
  write_wav(dir_ / "music.wav", 3000);
  audio::reserve_channels(2);
  auto music = audio::load_stream((dir_ / "music.wav").string());
  ASSERT_TRUE(music->loaded());
  Completions done;
  EXPECT_EQ(audio::play(music, {.channel = 1,
                                .loops = audio::kLoopForever,
                                .fade_in_ms = 200,
                                .on_complete = done.sink()}),
            1);
  EXPECT_TRUE(audio::is_channel_playing(1));
  audio::pause(1);
  EXPECT_TRUE(audio::is_channel_paused(1));
  audio::resume(1);
  // Stops the stream early in its fade-in and long before its 3000 ms are over, so the event can
  // only come from the stop.
  audio::stop(1);
  EXPECT_FALSE(audio::is_channel_active(1));
  ASSERT_TRUE(wait_for([&] { return !done.events.empty(); }));
  EXPECT_FALSE(done.events[0].completed);
}

// Start-up opens the device after the first frame: a sound loaded before plays silently
// until then, and for real once the device is open.
TEST_F(MixerAudio, ASoundLoadedBeforeTheDeviceOpensIsSilentThenPlays) {
  // Undoes the init from SetUp, so that the backend can be set up again with its device still
  // closed.
  audio::quit();
  audio::init_later();
  write_wav(dir_ / "tone.wav", 120);
  auto s = audio::load_sound((dir_ / "tone.wav").string());
  Completions early;
  EXPECT_GT(audio::play(s, {.on_complete = early.sink()}), 0);
  // No sound is heard, so only posted work has to run. The completion is there without any real
  // waiting.
  runtime().advance(0);
  ASSERT_EQ(early.events.size(), 1u);
  EXPECT_TRUE(early.events[0].completed) << "ends at once, as on a machine without sound";

  ASSERT_TRUE(audio::open_device());
  EXPECT_TRUE(audio::open_device()) << "a second call keeps the open device";
  Completions done;
  const int ch = audio::play(s, {.on_complete = done.sink()});
  ASSERT_GT(ch, 0);
  // The handle from before the device opened is now loaded, so callers need not load their early
  // sounds again.
  EXPECT_TRUE(s->loaded());
  EXPECT_TRUE(audio::is_channel_active(ch));
  ASSERT_TRUE(wait_for([&] { return !done.events.empty(); }));
  EXPECT_TRUE(done.events[0].completed);
}

TEST_F(MixerAudio, MissingAndUndecodableFilesCompleteSilently) {
  {
    std::ofstream junk(dir_ / "junk.mp3", std::ios::binary);
    junk << "this is not a sound file at all";
  }
  for (const auto& path : {dir_ / "missing.wav", dir_ / "junk.mp3"}) {
    SCOPED_TRACE(path.string());
    auto s = audio::load_sound(path.string());
    EXPECT_FALSE(s->loaded());
    Completions done;
    // Even an endless loop must end at once when there is nothing to play. Otherwise the channel
    // would stay taken and the caller would wait for good.
    int ch = audio::play(s, {.loops = audio::kLoopForever, .on_complete = done.sink()});
    EXPECT_GT(ch, 0);
    runtime().advance(0);
    ASSERT_EQ(done.events.size(), 1u);
    EXPECT_TRUE(done.events[0].completed);
    // The event carries the name the sound was loaded with, so a caller can tell which file
    // failed.
    EXPECT_EQ(done.events[0].sound, path.string());
    EXPECT_FALSE(audio::is_channel_active(ch));
  }
}

TEST_F(MixerAudio, RelativePathsResolveThroughTheResourceFolder) {
  const std::string saved = platform::resource_root();
  std::filesystem::create_directories(dir_ / "assets" / "sound");
  write_wav(dir_ / "assets" / "sound" / "coin.wav", 120);
  platform::set_resource_root(dir_.string());
  auto s = audio::load_sound("assets/sound/coin.wav");
  // The root is shared by the whole process, so it is put back before the checks. The sound has
  // found its file by then and keeps the relative path as its name.
  platform::set_resource_root(saved);
  EXPECT_TRUE(s->loaded());
  EXPECT_EQ(s->name(), "assets/sound/coin.wav");
}

}  // namespace
