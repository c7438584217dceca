#pragma once
// A visit of a game scene: what every game scene does from its creation to its hide, whatever
// its board. The play session with the server (closed on suspend, opened again on resume), the
// device's back key, the header bar, the boost hand-over and the session record's scene fields,
// the running game configuration and the scene's registration with the post-play queue.
//
// A scene makes one Visit per creation, calls `open` with its board, `show` when shown and
// `close` when hidden. Every timer, listener and request callback of the visit goes through
// `lifetime()`, so nothing of it runs once the visit is closed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace app {
struct Data;
struct GameConfig;
namespace view::hud {
struct Hud;
}
namespace view::game_competition {
class CompetitionView;
}
namespace util::game_process {
struct Main;
enum class FreespinState;
}  // namespace util::game_process
}  // namespace app

namespace app::engine::game_core {

// Whether hiding the scene asks the server for the boost state (`/boost_update`).
enum class BoostOnHide { Send, Skip };
// Whether the visit keeps a play session with the server open while it lasts.
enum class PlaySession { Opened, None };
// When the scene's board is built: at creation, or once the scene's opening request answered.
enum class BoardBuilt { OnCreate, OnOpeningReply };

// Whether the scene has a place for the in-game competition panel, and how its main group
// makes room: narrowed across only, or scaled both ways.
enum class CompetitionLayout { None, Across, BothWays };

// How a scene's visit differs from another's.
struct VisitShape {
  int hud_kind = 0;                      // the header bar's scene kind (a settings type code)
  std::optional<std::string> hud_title;  // the title key the header bar is built with, if any
  BoardBuilt board = BoardBuilt::OnCreate;
  std::optional<double> auto_delay_ms;  // after the queue empties; none: no automatic play
  BoostOnHide boost_on_hide = BoostOnHide::Send;
  CompetitionLayout competition = CompetitionLayout::None;
  PlaySession session = PlaySession::Opened;
};

// What the post-play queue may call on the scene besides its header bar; an empty one is left
// out.
struct QueueHooks {
  std::function<void()> play_auto;
  std::function<void(util::game_process::FreespinState state)> freespin_control;
  std::function<void()> win_animation_start;
};

class Visit {
 public:
  // Makes `config` the running game configuration and the scene's main group in `scene_view`.
  Visit(Data& data, VisitShape shape, std::int64_t game_id, std::shared_ptr<GameConfig> config,
        platform::Group& scene_view);
  virtual ~Visit();
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  // Opens the play session when the shape keeps one (again on every resume, closed on every
  // suspend), registers the scene with the post-play queue and the server events, builds the
  // board now or, when the shape says so, on `build_board`, then the header bar, and hands the
  // scene to the boost.
  void open(QueueHooks hooks, std::function<void()> board);
  // Builds the board held back by `open` (once; later calls do nothing).
  void build_board();

  // Show: the device's back key leaves for the lobby through the transition scene.
  void show();
  // Hide: closes the play session, asks for the boost state when the shape says so, cancels
  // the boost countdown, hides the header bar and gives up the app's bar and the running
  // configuration when they are still this visit's, and ends every callback of the visit.
  void close();

  // Schedules `play` after the shape's automatic-play delay and returns its timer (0, and
  // nothing scheduled, in a scene without automatic play).
  platform::TimerId schedule_auto(std::function<void()> play);

  // A play's reply was accepted; `play_number` counts the plays started since the scene was
  // shown. The competition panel, when there is one, refreshes after plays 1, 5, 9 ... (every
  // `inGameCompetitionUpdateRate`-th).
  void competition_play(int play_number);

  platform::Lifetime& lifetime() { return lifetime_; }
  const util::apiClient::Client& api() const { return api_; }
  const VisitShape& shape() const { return shape_; }

  Data& data;
  const std::int64_t game_id;
  platform::GroupPtr view;  // the scene's main group
  std::shared_ptr<view::hud::Hud> hud_view;
  std::optional<std::int64_t> session_id;  // of the play session open now
  // The in-game competition panel, when switched on for a scene that has a place for it.
  std::shared_ptr<view::game_competition::CompetitionView> competition_view;

 private:
  void start_session();
  void end_session();
  void build_header_bar();
  void hand_over_boost();
  void build_competition_panel();

  VisitShape shape_;
  const GameConfig* config_;  // the configuration this visit installed, for the check at hide
  platform::Lifetime lifetime_;
  util::apiClient::Client api_{&lifetime_};
  std::shared_ptr<util::game_process::Main> queue_main_;
  std::function<void()> board_;
};

}  // namespace app::engine::game_core
