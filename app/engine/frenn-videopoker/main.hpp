#pragma once
// The video-poker scene: five-card draw against the game server. A hand is a deal (the stake is
// debited, the server deals and ranks five cards) and a draw (the held positions are sent, the
// server replaces the others, ranks and pays). The scene shows the server's cards, ranks,
// winning cards and win; every reply is checked before any of it is shown.
//
// The scene's state is one record per visit, the main object; the console, the hand and the
// pay table reach it through it.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/frenn-videopoker/lib/hand.hpp"
#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace app::engine::frenn_videopoker {

namespace jacksorbetter {
struct Config;
}
namespace lib {
class Console;
class Paytable;
}  // namespace lib

inline constexpr std::string_view kSceneName = "engine.frenn-videopoker.main";

// The hand's timing, from the reply that starts a step.
inline constexpr double kFlipStepMs = 200;
inline constexpr double kFaceMs = 500;
inline constexpr double kReadyAfterDrawMs = 1000;
inline constexpr double kEvaluationMs = 1300;
inline constexpr double kEvaluationAllHeldMs = 200;

// The deal reply's member, checked: five cards, a rank 0..9 and a win from 0; nothing otherwise.
std::optional<lib::DealResult> read_deal(const nlohmann::json& result);
// The draw reply's member, checked against the table: five cards whose held positions show the
// cards on the table, a rank 0..9, winner positions 1..5 and a win from 0; nothing otherwise.
std::optional<lib::DrawResult> read_draw(const nlohmann::json& result, const lib::Faces& table,
                                         const std::vector<int>& held);

class MainObject : public game_core::Visit {
 public:
  // Builds the visit's table for the title of `data.game` with its configuration `config`.
  MainObject(Data& data, std::shared_ptr<jacksorbetter::Config> config,
             platform::Group& scene_view);
  ~MainObject() override;

  // The console's actions.
  void bet_decrease();
  void bet_increase();
  void bet_max();
  void deal();
  void draw();
  void boost_button_press();

  std::shared_ptr<jacksorbetter::Config> config;
  int bet_index = 1;
  std::int64_t bet_value = 100;
  bool deal_isclicked = false;
  bool draw_isclicked = false;
  double time_delay = 0, time_delay_after = 0;
  std::optional<nlohmann::json> result;  // the last successful reply's member
  std::vector<platform::ImagePtr> back_card_image_list;
  game_core::StakeLedger ledger;
  // The hand on the table; every timed step of a hand carries it and does nothing for another.
  std::uint64_t hand_number = 0;
  std::vector<int> held_sent;  // the positions the draw under way sent

  std::unique_ptr<lib::Console> console;
  std::unique_ptr<lib::Paytable> paytable;
  std::unique_ptr<lib::Hand> hand;
  platform::ObjectPtr background;

 private:
  enum class Sent { Deal, Draw };
  void build();
  void bet_changed(const platform::audio::SoundPtr& sound);
  void place_placeholders();
  void game_result(const nlohmann::json& reply, Sent sent);
  void on_deal(const lib::DealResult& r);
  void on_draw(const lib::DrawResult& r, const nlohmann::json& member);
  void game_abort();
  // Runs `step` after `ms` unless the hand on the table changed meanwhile.
  void after(double ms, std::function<void()> step);
};

// The main object of the visit running now, or null.
MainObject* running();

// Registers the scene, this engine's title packs and the engine with the routing.
void register_scene();

}  // namespace app::engine::frenn_videopoker
