/*
 * Carries one stay in a game from opening to closing. The constructor installs the configuration
 * and makes the main group; `open` then wires the queue, the board, the header bar, the boost and
 * the competition panel, and `close` takes the visit down again. The order inside `open` matters:
 * the header bar is stored in the queue object, so that must exist first, and the panel shifts the
 * header bar, so it comes last. Callbacks into the visit are tied to `lifetime_`, which both
 * `close` and the destructor end.
 */
#include "engine/game_core/visit.hpp"

#include <algorithm>
#include <any>
#include <nlohmann/json.hpp>
#include <utility>

#include "app.hpp"
#include "data.hpp"
#include "game_config.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/input.hpp"
#include "platform/scene.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/game_competition.hpp"
#include "view/hud.hpp"

namespace app::engine::game_core {

namespace gp = util::game_process;
namespace jsn = util::json;
using Json = nlohmann::json;

// `config_` takes the raw pointer before the body moves ownership to the globals; `close` compares
// it to tell whether the configuration there is still this visit's.
Visit::Visit(Data& d, VisitShape shape, std::int64_t id, std::shared_ptr<GameConfig> config,
             platform::Group& scene_view)
    : data(d), game_id(id), shape_(std::move(shape)), config_(config.get()) {
  globals().config = std::move(config);
  view = platform::display::new_group(&scene_view);
}

// Callbacks end before the views go, so none runs against a removed group. After a `close`, the
// competition view is already null and is not disposed twice.
Visit::~Visit() {
  lifetime_.end();
  if (competition_view) competition_view->dispose();
  if (view) view->remove_self();
}

void Visit::open(QueueHooks hooks, std::function<void()> board) {
  if (shape_.session == PlaySession::Opened) {
    start_session();
    platform::input().add_app_listener(
        [this](const platform::AppEvent& ev) {
          if (ev.kind == platform::AppEventKind::Suspend) end_session();
          if (ev.kind == platform::AppEventKind::Resume) start_session();
        },
        &lifetime_);
  }

  queue_main_ = std::make_shared<gp::Main>();
  queue_main_->data = &data;
  // The hooks are guarded because the queue object is shared with game_process and could call them
  // after the visit. Without an auto delay, `play_auto` stays unset.
  if (hooks.play_auto && shape_.auto_delay_ms)
    queue_main_->play_auto = lifetime_.guard(std::move(hooks.play_auto));
  if (hooks.freespin_control)
    queue_main_->freespin_control = lifetime_.guard(std::move(hooks.freespin_control));
  if (hooks.win_animation_start)
    queue_main_->win_animation_start = lifetime_.guard(std::move(hooks.win_animation_start));
  gp::init(queue_main_);
  if (data.event_process) data.event_process->init_game(gp::push);

  board_ = std::move(board);
  // For any other setting the builder waits in `board_` until `build_board` is called.
  if (shape_.board == BoardBuilt::OnCreate) build_board();
  build_header_bar();
  hand_over_boost();
  build_competition_panel();
}

void Visit::build_competition_panel() {
  if (shape_.competition == CompetitionLayout::None || !parameter().enableInGameCompetitions)
    return;
  namespace gc = view::game_competition;
  competition_view = gc::new_();
  // The panel at the screen's left edge, the main group moved right of it and narrowed.
  const Parameter& p = parameter();
  competition_view->group->x = p.game_l;
  competition_view->group->y = p.game_t;
  if (platform::Group* scene_view = view->parent()) scene_view->insert(competition_view->group);
  const bool both_ways = shape_.competition == CompetitionLayout::BothWays;
  // The old position is kept because the header bar is placed below by its distance from where the
  // group stood.
  const float old_x = view->x, old_y = view->y;
  view->x += gc::PANEL_WIDTH_PIXELS() / 2 + 8;
  view->x_scale *= 0.85f;
  if (both_ways) view->y_scale *= 0.85f;
  // The header bar stands beside the main group; it moves and narrows with it.
  if (hud_view && hud_view->parent() == view->parent()) {
    // The distance shrinks with the group: if the group moves from x 100 to 200, a bar at 300
    // lands at 200 + 0.85 * 200 = 370.
    hud_view->x = view->x + 0.85f * (hud_view->x - old_x);
    hud_view->x_scale *= 0.85f;
    if (both_ways) {
      hud_view->y = view->y + 0.85f * (hud_view->y - old_y);
      hud_view->y_scale *= 0.85f;
    }
  }
}

void Visit::competition_play(int play_number) {
  if (!competition_view || play_number < 1) return;
  // The floor of 1 keeps the remainder below defined for a rate of 0. With a rate of 3, plays 1, 4
  // and 7 refresh the panel.
  const int rate = std::max(1, parameter().inGameCompetitionUpdateRate);
  if ((play_number - 1) % rate == 0) competition_view->refresh_data();
}

void Visit::build_board() {
  // The member is emptied before the builder runs, so a second call, even from inside the builder,
  // builds nothing.
  auto board = std::exchange(board_, nullptr);
  if (board) board();
}

void Visit::start_session() {
  api_.session_start(
      parameter().device_id, game_id,
      [this](const Json& reply) {
        const Json& id = jsn::field(reply, "id_session");
        // A reply without an integer id leaves `session_id` as it was.
        if (id.is_number_integer()) session_id = jsn::as_int(id, 0);
      },
      [](const platform::http::NetworkEvent&) {});
}

void Visit::end_session() {
  // Sent on the app's own client: the request outlives the visit, its answer changes nothing.
  util::apiClient::Client().session_end(parameter().device_id, game_id, session_id, nullptr);
}

void Visit::build_header_bar() {
  hud_view = view::hud::init(shape_.hud_kind, data, shape_.hud_title);
  App::current().set_hudView(hud_view);
  queue_main_->hud_view = hud_view;
}

void Visit::hand_over_boost() {
  // `init` receives only the session record, so the group, the cleared widget and the scene are
  // written there first.
  data.game_group = view;
  data.boost_widget.reset();
  data.scene = SceneRef(shape_.hud_kind);
  view::boost::init(data);
  if (data.player.boost_active == 1) view::boost::activated(nullptr);
}

void Visit::show() {
  platform::input().add_key_listener(
      [this](const platform::KeyEvent& ev) {
        // Other keys are passed on. Both phases of "back" are claimed, but only the press acts, so
        // the release starts no second transition.
        if (ev.name != "back") return false;
        if (ev.phase == platform::KeyPhase::Down) {
          data.scene = SceneRef("scene.lobby");
          platform::scenes().goto_scene("scene.transition",
                                        {platform::SceneEffect::Fade, 200, std::any(&data)});
        }
        return true;
      },
      &lifetime_);
}

void Visit::close() {
  if (shape_.session == PlaySession::Opened) end_session();
  // The reply handler captures nothing of the visit, so it can run after the visit is gone.
  if (shape_.boost_on_hide == BoostOnHide::Send)
    util::apiClient::Client().boost_update(parameter().device_id,
                                           [](const Json& reply) { view::boost::updated(reply); });
  if (data.boost_timer) platform::timer::cancel(data.boost_timer);
  data.boost_timer = 0;
  if (competition_view) competition_view->dispose();
  competition_view.reset();
  if (hud_view) {
    hud_view->hide();
    // Cleared only while it is still this visit's bar, so one installed by another visit stays.
    if (App::current().hudView() == hud_view) App::current().set_hudView(nullptr);
  }
  // Nothing of this visit runs after it: timers, frame handlers, listeners, replies.
  lifetime_.end();
  queue_main_.reset();
  auto& running_config = globals().config;
  if (running_config.get() == config_) running_config.reset();
}

// Returns 0, meaning no timer, when the shape has no auto delay. Otherwise `play` runs once after
// the delay, unless the lifetime ends first; it must not be empty, as it is called untested.
platform::TimerId Visit::schedule_auto(std::function<void()> play) {
  if (!shape_.auto_delay_ms) return 0;
  return platform::timer::perform_with_delay(
      *shape_.auto_delay_ms, [play = std::move(play)](const platform::TimerEvent&) { play(); }, 1,
      &lifetime_);
}

}  // namespace app::engine::game_core
