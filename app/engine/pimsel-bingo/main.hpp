#pragma once
// The bingo scene: the cards the server dealt at the opening request, the draw of each game into
// the tubes, the extra balls at the server's price, the pattern display, the console with its
// auto play, and the awards handed to the post-play queue.
//
// The scene's state is one record per visit, the main object; its parts reach it through
// `lib::Host`.

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/game_core/stake_ledger.hpp"
#include "engine/game_core/visit.hpp"
#include "engine/pimsel-bingo/lib/alert.hpp"
#include "engine/pimsel-bingo/lib/card.hpp"
#include "engine/pimsel-bingo/lib/console.hpp"
#include "engine/pimsel-bingo/lib/host.hpp"
#include "engine/pimsel-bingo/lib/launcher.hpp"
#include "engine/pimsel-bingo/lib/message.hpp"
#include "engine/pimsel-bingo/lib/pattern.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/record.hpp"

namespace app::engine::pimsel_bingo::main {

inline constexpr std::string_view kSceneName = "engine.pimsel-bingo.main";

class MainObject final : public game_core::Visit, public lib::Host {
 public:
  // Opens the visit for a record the engine accepted and sends the opening request.
  MainObject(Data& data, std::shared_ptr<partyhall::Config> config, GameRecord game,
             platform::Group& scene_view);
  ~MainObject() override;

  // Hide: ends the visit and removes every part with its timers.
  void hide();

  // lib::Host
  const partyhall::Config& config() const override { return *config_; }
  const GameRecord& game() const override { return game_; }
  const Result& result() const override { return result_; }
  platform::Lifetime& timers() override { return lifetime(); }
  bool game_start() const override { return game_start_; }
  lib::Mode mode() const override { return mode_; }
  void set_mode(lib::Mode mode) override { mode_ = mode; }
  void play() override;
  void ball_complete(const lib::Ball& ball) override;
  void play_complete() override;
  void bet_increase() override;
  void bet_decrease() override;
  void boost_button_press() override;
  lib::CardBoard& card_board() override { return card; }

  // The post-play queue's call when it runs empty: the next automatic game after the wait.
  void play_auto();

  bool playing = false;
  bool auto_delay = false;
  int bet_index = 1;
  std::int64_t win = 0;  // of the current game
  game_core::StakeLedger ledger;

  platform::ImagePtr background_image, background_loading_image;
  lib::CardBoard card{*this};
  lib::PatternBoard pattern{*this};
  lib::Launcher launcher{*this};
  lib::Console console{*this};
  std::unique_ptr<lib::Message> message;
  std::unique_ptr<lib::Alert> extraball_alert;

 private:
  void opening_reply(const nlohmann::json& reply);
  void opening_failed();
  void build_board();
  void play_reply(const nlohmann::json& reply, lib::Mode mode);
  void play_failed();
  void award_process();
  void read_options();
  std::int64_t option() const;
  void bet_sound(int index);
  void end_offer();

  std::shared_ptr<partyhall::Config> config_;
  GameRecord game_;
  Result result_;
  lib::Mode mode_ = lib::Mode::Play;
  lib::Mode sent_mode_ = lib::Mode::Play;  // the mode of the request under way
  bool game_start_ = true;
};

// The main object of the visit running now, or null.
MainObject* running();

// The engine's check of a title at routing: its pack and a record the scene can draw.
bool accepts(std::string_view index, const nlohmann::json& game);

// Registers the scene, the title packs and the engine with routing.
void register_scene();

}  // namespace app::engine::pimsel_bingo::main
