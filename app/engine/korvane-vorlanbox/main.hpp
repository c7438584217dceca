#pragma once
// The case-picking bonus scene: it plays out a bonus the server has already decided. 24 safes
// and a board of the award's 24 multipliers; three rounds of opening one of four halves of the
// safes still in play, then two single picks; the last safe always shows the won multiplier.
// At the end it resets the boost with the server, marks the award complete and goes back to
// the reel scene its theme names, which finishes the spin.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace app {
struct Data;
}

namespace app::engine::korvane_vorlanbox {

namespace pelmora {
struct Config;
}
namespace lib {
class Pack;
class Vault;
class Console;
}  // namespace lib

inline constexpr const char* kSceneName = "engine.korvane-vorlanbox.main";

inline constexpr double kGuideStepMs = 2000;
inline constexpr double kRegroupDelayMs = 4000;
inline constexpr double kEndDelayMs = 4000;
inline constexpr double kMusicFadeMs = 7000;
inline constexpr double kReturnFadeMs = 200;
inline constexpr int kMusicChannel = 1;

enum class Phase { None, GroupSelection, SafeSelection };

// The scene's state; the safes, the board and the console reach it.
class MainObject {
 public:
  // Reads the award of `data.game_result` (checked by the caller) and builds the scene into
  // `scene_view`; once played it goes back to `back_scene`.
  MainObject(Data& data, std::shared_ptr<pelmora::Config> config, std::string back_scene,
             platform::Group& scene_view);
  ~MainObject();
  MainObject(const MainObject&) = delete;
  MainObject& operator=(const MainObject&) = delete;

  Data& data;
  std::shared_ptr<pelmora::Config> config;
  std::string back;  // the reel scene that handed the award over

  std::vector<std::int64_t> bonus_list;
  int bonus_index = 0;  // the won entry, 1-based
  int guide_index = 0;
  platform::TimerId guide_timer = 0;
  int group_index = 0;
  std::vector<int> group_selection_list;
  int safe_index = 0;
  std::vector<int> safe_selection_list;
  std::vector<int> safe_last_list;
  util::apiClient::Client api;

  platform::GroupPtr view;
  platform::ImagePtr background_image;
  platform::GroupPtr objective_widget;
  platform::GroupPtr instruction_widget;
  std::unique_ptr<lib::Pack> pack;
  std::unique_ptr<lib::Vault> vault;
  std::unique_ptr<lib::Console> console;

  // Timers and callbacks of the scene; they end with it.
  platform::Lifetime& lifetime() { return lifetime_; }

  // Advances the guide to the next group, lights its console pair and its safes, and schedules
  // the next step; nothing once a round-3 choice was made.
  void guide_next();
  // Cancels the pending guide step and shows its pair as normal.
  void guide_cancel();
  // A press on console pair n (1 LEFT ... 4 RIGHT).
  void group_selection_next(int n);
  // Every kept safe has arrived at its new place.
  void group_selection_complete();
  // A tap on the safe at `position` (1-based) of `safe_selection_list`, or, without a position,
  // the call of the last pick's safe once it has shown its multiplier.
  void safe_selection_next(std::optional<int> position = {});
  // Both safes of the last pick have arrived.
  void safe_selection_complete();
  // The won multiplier is shown.
  void selection_complete();
  // Resets the boost with the server, then marks the award complete and goes back.
  void complete();

  void objective_display(Phase phase);
  void instruction_display(Phase phase);

 private:
  void build();
  void finish();
  platform::Lifetime lifetime_;
  bool finished_ = false;
};

// The scene's state while it is shown (tests and the benchmark reach it here); null otherwise.
MainObject* running();

// Registers the scene with the scene manager and each theme of this engine in its title's pack,
// as the bonus of that title that goes back to the reel scene `back`.
void register_scene(const std::string& back);

}  // namespace app::engine::korvane_vorlanbox
