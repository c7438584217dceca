#pragma once
// What a Platform owns, in the order it builds them. Each subsystem's record is defined in
// its own source file, which also defines `make_` and `destroy` for it.

#include <memory>

#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/platform.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace platform {

class SystemServices;
namespace store {
class Store;
}
namespace ads {
class Ads;
}
namespace social {
class Social;
}
namespace prefs {
class Store;
}
namespace settings {
struct Settings;
}

namespace detail {
struct Transitions;
struct NetClient;
struct Audio;
struct Files;
struct Device;
struct ZipWorkers;
struct SpriteClockState;
struct Fonts;
struct Images;
struct Keyboard;
struct Alerts;

Transitions* make_transitions();
SpriteClockState* make_sprite_clock();
Fonts* make_fonts();
Images* make_images();
Keyboard* make_keyboard();
Alerts* make_alerts();
NetClient* make_net_client();
Audio* make_audio();
Files* make_files();
Device* make_device();
ZipWorkers* make_zip_workers();
void destroy(NetClient* p);
void destroy(Audio* p);
void destroy(Files* p);
void destroy(Device* p);
void destroy(ZipWorkers* p);
void destroy(Transitions* p);
void destroy(SpriteClockState* p);
void destroy(Fonts* p);
void destroy(Images* p);
void destroy(Keyboard* p);
void destroy(Alerts* p);

template <class T>
struct Destroy {
  void operator()(T* p) const { destroy(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Destroy<T>>;

// Suspend and resume of everything that runs on time: timers, transitions, sounds.
void suspend_platform();
void resume_platform();

// Aborts with a message naming the part that is used after it was destroyed.
[[noreturn]] void missing_part(const char* name);
template <class P>
auto& need(const P& part, const char* name) {
  if (!part) missing_part(name);
  return *part;
}
}  // namespace detail

struct Platform::Parts {
  // Ids of display-object and sprite listeners, unique within the platform.
  ListenerId next_listener_id = 1;
  std::unique_ptr<Runtime> runtime;
  detail::Owned<detail::Transitions> transitions;
  detail::Owned<detail::SpriteClockState> sprites;
  detail::Owned<detail::Fonts> fonts;
  detail::Owned<detail::Images> images;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<Input> input;
  std::unique_ptr<SceneManager> scenes;
  detail::Owned<detail::NetClient> network;
  detail::Owned<detail::Audio> audio;
  detail::Owned<detail::Files> files;
  std::unique_ptr<prefs::Store> prefs;  // opened on first use
  std::unique_ptr<settings::Settings> settings;
  detail::Owned<detail::Device> device;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<ads::Ads> ads;
  std::unique_ptr<social::Social> social;
  std::unique_ptr<SystemServices> system_services;
  detail::Owned<detail::ZipWorkers> zip_workers;
  detail::Owned<detail::Keyboard> keyboard;
  detail::Owned<detail::Alerts> alerts;
};

namespace detail {
// The running Platform's parts, or nullptr; the parts below are nullptr once destroyed, so
// clean-ups that run while the Platform ends (or after it) can tell.
inline Platform::Parts* parts_if() {
  Platform* p = Platform::current_if();
  return p ? &p->parts() : nullptr;
}
inline Runtime* runtime_if() {
  auto* p = parts_if();
  return p ? p->runtime.get() : nullptr;
}
inline Input* input_if() {
  auto* p = parts_if();
  return p ? p->input.get() : nullptr;
}
}  // namespace detail

}  // namespace platform
