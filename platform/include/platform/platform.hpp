#pragma once
// The one owner of the platform's subsystems. The shell and each test build a Platform; it
// builds the runtime, the stage, input, scenes, network, audio and the outside services in
// that order and destroys them in reverse. The free accessors (`runtime()`, `stage()`,
// `input()`, `scenes()`, `store()` ...) reach into the Platform that is running.

#include <cstddef>
#include <memory>

namespace platform {

class Runtime;
class Stage;
class Input;
class SceneManager;

enum class Clock { System, Virtual };

// What the renderers and the image library keep of pictures (textures, painted stand-ins,
// decoded files) that no live object shows any more.
struct ArtCacheOptions {
  // Kept this long after the last object that showed it went, so a picture shown again at
  // once is not painted or decoded again.
  double grace_ms = 3000;
  // Unused pictures past this many bytes go at once, the longest unused first.
  std::size_t unused_budget_bytes = std::size_t{8} << 20;
  // Painted stand-ins kept on disk (`standin::keep_painted`) past this many bytes go, the
  // oldest written first.
  std::size_t disk_budget_bytes = std::size_t{128} << 20;
};

struct PlatformOptions {
  // The system clock for the program; a virtual clock that only `advance` moves for tests.
  Clock clock = Clock::System;
  ArtCacheOptions art_cache;
};

class Platform {
 public:
  explicit Platform(PlatformOptions options = {});
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // The running Platform; aborts with a message when none was built. A Platform built while
  // another runs stands in for it until it ends (a test that builds its own).
  static Platform& current();
  // The running Platform or nullptr, for clean-ups that may run after it ended.
  static Platform* current_if();

  Runtime& runtime();
  Stage& stage();
  Input& input();
  SceneManager& scenes();
  // The limits of what is kept of pictures no object shows.
  const ArtCacheOptions& art_cache() const { return art_cache_; }

  // The subsystems' own records, reached only from inside the platform.
  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  Platform* previous_ = nullptr;
  ArtCacheOptions art_cache_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
