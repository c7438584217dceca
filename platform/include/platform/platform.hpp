#pragma once
// The one owner of the platform's subsystems. The shell and each test build a Platform; it
// builds the runtime, the stage, input, scenes, network, audio and the outside services in
// that order and destroys them in reverse. The free accessors (`runtime()`, `stage()`,
// `input()`, `scenes()`, `store()` ...) reach into the Platform that is running.

#include <memory>

namespace platform {

class Runtime;
class Stage;
class Input;
class SceneManager;

enum class Clock { System, Virtual };

struct PlatformOptions {
  // The system clock for the program; a virtual clock that only `advance` moves for tests.
  Clock clock = Clock::System;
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

  // The subsystems' own records, reached only from inside the platform.
  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  Platform* previous_ = nullptr;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
