/*
 * Builds and tears down the one set of subsystems that the rest of the platform reaches through
 * Platform::current(). The constructor makes itself current and then fills Parts in dependency
 * order; the destructor empties them in nearly the reverse order and hands the current slot back
 * to the Platform that held it before. Accessors go through need(), which aborts on a part that is
 * already gone. Suspend and resume act on sounds, the runtime and transitions together.
 */
#include "platform/platform.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/ads.hpp"
#include "platform/audio.hpp"
#include "platform/prefs.hpp"
#include "platform/settings.hpp"
#include "platform/social.hpp"
#include "platform/store.hpp"
#include "platform/system_services.hpp"
#include "platform/transition.hpp"
#include "platform_parts.hpp"

namespace platform {

namespace {
// The running Platform; read by worker threads that post to its runtime.
std::atomic<Platform*> g_current{nullptr};
}  // namespace

// previous_ is read before the slot is overwritten, so Platforms may nest as long as they end in
// the reverse order of their construction.
Platform::Platform(PlatformOptions options)
    : previous_(g_current.load()),
      art_cache_(options.art_cache),
      parts_(std::make_unique<Parts>()) {
  // Published before any part exists, so a part's constructor can already reach the parts built
  // ahead of it through current().
  g_current.store(this);
  Parts& p = *parts_;
  p.runtime = std::make_unique<Runtime>(options.clock);
  p.transitions.reset(detail::make_transitions());
  p.sprites.reset(detail::make_sprite_clock());
  p.fonts.reset(detail::make_fonts());
  p.images.reset(detail::make_images());
  p.stage = std::make_unique<Stage>();
  p.input = std::make_unique<Input>();
  p.scenes = std::make_unique<SceneManager>();
  p.network.reset(detail::make_net_client());
  p.audio.reset(detail::make_audio());
  p.files.reset(detail::make_files());
  p.settings = std::make_unique<settings::Settings>();
  p.device.reset(detail::make_device());
  p.store = std::make_unique<store::Store>();
  p.ads = std::make_unique<ads::Ads>();
  p.social = std::make_unique<social::Social>();
  p.system_services = std::make_unique<SystemServices>();
  p.zip_workers.reset(detail::make_zip_workers());
  p.keyboard.reset(detail::make_keyboard());
  p.alerts.reset(detail::make_alerts());
}

Platform::~Platform() {
  Parts& p = *parts_;
  p.alerts.reset();
  p.keyboard.reset();
  p.zip_workers.reset();
  p.system_services.reset();
  p.social.reset();
  p.ads.reset();
  p.store.reset();
  p.device.reset();
  p.settings.reset();
  p.prefs.reset();
  p.files.reset();
  // Needs the audio part, and the runtime to cancel its timers, so it runs before either is reset.
  audio::quit();
  p.audio.reset();
  p.network.reset();
  p.scenes.reset();
  // Emptied while input and the transitions still live, so the objects' own clean-ups find
  // them.
  p.stage->clear();
  p.input.reset();
  p.stage.reset();
  p.images.reset();
  p.fonts.reset();
  p.sprites.reset();
  p.transitions.reset();
  p.runtime.reset();
  // Restored last: clean-ups above still find this Platform's remaining parts through current().
  g_current.store(previous_);
}

Platform& Platform::current() {
  Platform* p = g_current.load();
  if (!p) {
    std::fputs("brimvale: no platform::Platform is running; build one before using the platform\n",
               stderr);
    std::abort();
  }
  return *p;
}

Platform* Platform::current_if() {
  return g_current.load();
}

namespace detail {
void suspend_platform() {
  audio::suspend();
  runtime().suspend();
  transition::suspend();
}

void resume_platform() {
  // Reverse order of suspend_platform(): sounds stop first and start last.
  transition::resume();
  runtime().resume();
  audio::resume_suspended();
}

[[noreturn]] void missing_part(const char* name) {
  std::fprintf(stderr, "brimvale: the platform's %s is used while the Platform ends\n", name);
  std::abort();
}
}  // namespace detail

Runtime& Platform::runtime() {
  return detail::need(parts_->runtime, "runtime");
}
Stage& Platform::stage() {
  return detail::need(parts_->stage, "stage");
}
Input& Platform::input() {
  return detail::need(parts_->input, "input");
}
SceneManager& Platform::scenes() {
  return detail::need(parts_->scenes, "scene manager");
}

}  // namespace platform
