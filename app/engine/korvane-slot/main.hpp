#pragma once
// The default slot engine's scene: the title's screen (backgrounds, five masked reels, payline
// strips, header bar, console), the bet and line choices, spins against the server, free-spin
// sessions, automatic play, each spin's award items for the post-play queue, the hand-over to
// the title's bonus game and the completion of that spin when the bonus comes back.
//
// The scene's state is one record per visit, the main object; the reels, the win display, the
// console and the post-play queue reach the scene through it.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/korvane-slot/lib/slot_main.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"
#include "view/led_new.hpp"

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
namespace util::game_process {
struct Main;
enum class FreespinState;
}  // namespace util::game_process
}  // namespace app

namespace app::engine::slot_core {
class Console;
class PaylineControl;
class PaylineWin;
class Reel;
}  // namespace app::engine::slot_core

namespace app::engine::korvane_slot {
namespace generic_5x5 {
struct Config;
}

namespace main {

inline constexpr std::string_view kSceneName = "engine.korvane-slot.main";

// The reel target counts of reels 1 to 5: how many symbols each runs past before its stop.
inline constexpr int kReelTargets[5] = {7, 14, 20, 26, 36};

class MainObject : public lib::SlotMain {
 public:
  // Builds the visit's screen for the title of `data.game` (a record the engine accepted).
  MainObject(Data& data, std::shared_ptr<generic_5x5::Config> config,
             slot_core::GameRecord game_record, platform::Group& scene_view);
  ~MainObject();
  MainObject(const MainObject&) = delete;
  MainObject& operator=(const MainObject&) = delete;

  // Show: the intro, the back key, and the completion of a spin kept over a bonus game.
  void show();
  // Hide: ends the play session, stops the music, settles the boost and drops every timer,
  // listener and request callback of the visit.
  void hide();

  // Console handlers.
  void bet_button_press();
  void payline_button_press();
  void bet_max_button_press();
  void play_button_press();
  void boost_button_press();
  // Schedules the next automatic or free spin; the post-play queue calls it when it runs empty.
  void play_auto();
  // Slides the free-spin counter in or out, then moves the queue on.
  void freespin_control(util::game_process::FreespinState state);
  // Counts a reel's stop; the last one schedules the completion.
  void on_reel_complete();
  // Shows the spin's outcome and hands its awards to the post-play queue.
  void play_complete();
  // Removes the win display and the preview lines.
  void clear_line_displays();

  Data& data;
  std::shared_ptr<generic_5x5::Config> config_ptr;
  slot_core::GameRecord game_record;
  nlohmann::json result_json;  // the raw `results` of the last reply, as the bonus gets it

  platform::GroupPtr view;
  std::shared_ptr<view::hud::Hud> hud_view;
  std::unique_ptr<slot_core::Console> console;
  platform::ImagePtr background_image, background_freespin_image;
  platform::GroupPtr reel_view;
  float mask_offset = 1;
  std::vector<std::unique_ptr<slot_core::Reel>> reel_list;
  int reel_complete_index = 0;
  platform::ImagePtr payline_left_image, payline_right_image;
  std::unique_ptr<slot_core::PaylineControl> payline_control;
  std::unique_ptr<slot_core::PaylineWin> payline_win_widget;
  view::led_new::LedPtr freespin_widget;

  std::vector<std::int64_t> bet_list;
  int bet_index = 0;  // 1-based; 0 while the player has no bet choices
  std::int64_t line_bet = 0;
  int line_count = 0;
  bool playing = false;
  bool auto_delay = false;
  std::int64_t debited = 0;  // the stake taken off for the spin under way; 0 when none
  std::int64_t freespin_count = 0;
  std::int64_t freespin_win = 0;
  int session_spin_count = 0;
  std::optional<std::int64_t> session_id;
  int play_channel = 0;
  int freeplay_channel = 0;

 private:
  void build();
  void start_session();
  void end_session();
  void update_fields();
  void play_sound(const platform::audio::SoundPtr& sound);
  void on_reply(const nlohmann::json& reply);
  void fail_spin();
  void freespin_look(bool on);
  void bonus_game();
  int freespin_session() const;
  bool manual() const;

  platform::Lifetime lifetime_;  // every timer, listener and request callback of the visit
  util::apiClient::Client api_{&lifetime_};
  std::shared_ptr<util::game_process::Main> queue_main_;
  platform::ListenerId frame_listener_ = 0;
  platform::TimerId complete_timer_ = 0;
};

// The main object of the visit running now, or null.
MainObject* running();

// Registers the scene, and the engine with the routing for the titles it accepts.
void register_scene();

}  // namespace main
}  // namespace app::engine::korvane_slot
