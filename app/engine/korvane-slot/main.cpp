#include "engine/korvane-slot/main.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/game_core/awards.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/5x5_generic/gui.hpp"
#include "engine/korvane-slot/lib/console.hpp"
#include "engine/korvane-slot/lib/payline_control.hpp"
#include "engine/korvane-slot/lib/payline_win.hpp"
#include "engine/korvane-slot/lib/reel.hpp"
#include "engine/slot_core/bonus.hpp"
#include "lib/tapjoy.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "scene/common.hpp"
#include "scene/routing.hpp"
#include "util/event_process.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace app::engine::korvane_slot::main {

namespace {

using Json = nlohmann::json;
namespace jsn = util::json;
namespace gp = util::game_process;
namespace core = slot_core;
namespace audio = platform::audio;

constexpr double kFreespinMusicFadeMs = 2000;
constexpr int kMusicChannel = 1;
constexpr float kCounterOutX = 1000, kCounterInX = 430, kCounterY = 170;
constexpr double kCounterSlideMs = 400;

// The visit running now; set by the scene while its main object lives.
struct Running {
  MainObject* main = nullptr;
};

MainObject*& running_main() {
  return App::current().state<Running>().main;
}

bool bonus_pending(const Json& award) {
  return award.is_object() && !jsn::get_bool(award, "complete", false);
}

// The title's check of a reply's bonus award: an award already played (the bonus came back)
// or one of a title with no bonus theme is taken as it is; the theme checks every other.
core::BonusCheck bonus_check(const std::string& title) {
  return [title](const Json& award) {
    if (!bonus_pending(award)) return award.is_object();
    const core::BonusTheme* theme = core::find_bonus(title);
    if (!theme) return true;
    return !theme->check || theme->check(award);
  };
}

}  // namespace

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<generic_5x5::Config> c, core::GameRecord g,
                       platform::Group& scene_view)
    : data(d), config_ptr(std::move(c)), game_record(std::move(g)) {
  config = config_ptr.get();
  game = &game_record;
  reel_complete = [this] { on_reel_complete(); };
  view = platform::display::new_group(&scene_view);
  build();
  running_main() = this;
}

MainObject::~MainObject() {
  if (running_main() == this) running_main() = nullptr;
  lifetime_.end();
  payline_win_widget.reset();
  payline_control.reset();
  reel_list.clear();
  console.reset();
  if (view) view->remove_self();
}

void MainObject::build() {
  const Parameter& p = parameter();
  generic_5x5::Config& c = *config_ptr;
  util::player::Player& player = data.player;

  bet_list = player.lineBetChoices;
  start_session();
  platform::input().add_app_listener(
      [this](const platform::AppEvent& ev) {
        if (ev.kind == platform::AppEventKind::Suspend) end_session();
        if (ev.kind == platform::AppEventKind::Resume) start_session();
      },
      &lifetime_);

  view->x = c.center_x;
  view->y = c.center_y;
  queue_main_ = std::make_shared<gp::Main>();
  queue_main_->data = &data;
  queue_main_->play_auto = lifetime_.guard([this] { play_auto(); });
  queue_main_->freespin_control =
      lifetime_.guard([this](gp::FreespinState s) { freespin_control(s); });
  gp::init(queue_main_);
  if (data.event_process) data.event_process->init_game(gp::push);

  background_image = generic_5x5::gui::slot_background_image(c, 0, 0);
  view->insert(background_image);
  background_freespin_image = generic_5x5::gui::slot_background_freespin_image(c, 0, 0);
  background_freespin_image->visible = false;
  view->insert(background_freespin_image);

  reel_view = platform::display::new_group(view.get());
  for (int k = 0; k < core::kReelCount; ++k) {
    const auto& at = c.reel_position[static_cast<std::size_t>(k)];
    reel_list.push_back(std::make_unique<lib::Reel>(
        *this, *reel_view, k + 1, game_record.reel_list[static_cast<std::size_t>(k)], at.x, at.y,
        kReelTargets[k]));
  }
  bonus_symbol = 0;
  if (c.symbol)
    for (std::size_t i = 0; i < c.symbol->size(); ++i)
      if ((*c.symbol)[i].bonus) bonus_symbol = static_cast<int>(i) + 1;
  mask_offset = p.screen_h / 640.f;
  // The window of the three rows over the five reels; a real mask file brings its own size.
  const float window_w =
      c.reel_position[4].x - c.reel_position[0].x + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  const float window_h = c.SYMBOL_LINE_3 - c.SYMBOL_LINE_1 + (c.SYMBOL_LINE_2 - c.SYMBOL_LINE_1);
  reel_view->set_mask(generic_5x5::gui::slot_reel_mask(c), window_w, window_h);
  reel_view->mask_y = c.reel_position[0].y;
  reel_view->mask_y_scale = mask_offset;

  payline_left_image = assets::gui::slot::reelline_left_image(-p.game_r / 1.3f + 364, -8);
  view->insert(payline_left_image);
  payline_right_image = assets::gui::slot::reelline_right_image(p.game_r / 1.3f - 364, -6);
  view->insert(payline_right_image);
  payline_control = std::make_unique<lib::PaylineControl>(c, game_record);
  payline_control->init(view.get());

  if (gp::tutorial_running()) {
    line_count = 1;
    bet_index = bet_list.empty() ? 0 : 1;
  } else {
    line_count = game_record.line_count;
    bet_index = static_cast<int>(bet_list.size());
  }
  line_bet = bet_index > 0 ? bet_list[static_cast<std::size_t>(bet_index - 1)] : 0;

  hud_view = view::hud::init(Parameter::typeGame, data, c.game_path);
  App::current().set_hudView(hud_view);
  queue_main_->hud_view = hud_view;
  lib::ConsoleMain handlers{
      [this] { bet_button_press(); },     [this] { payline_button_press(); },
      [this] { bet_max_button_press(); }, [this] { play_button_press(); },
      [this] { boost_button_press(); },
  };
  console = std::make_unique<lib::Console>(std::move(handlers), c, p.game_r, c.console.position_x,
                                           p.game_b - 407);
  update_fields();
  console->win_update(0);

  data.game_group = view;
  data.boost_widget.reset();
  data.scene = SceneRef(Parameter::typeGame);
  view::boost::init(data);
  view->insert(console->view);
  if (player.boost_active == 1) view::boost::activated(nullptr);
}

void MainObject::start_session() {
  api_.session_start(
      parameter().device_id, game_record.id,
      [this](const Json& reply) {
        const Json& id = jsn::field(reply, "id_session");
        if (id.is_number_integer()) session_id = jsn::as_int(id, 0);
      },
      [](const platform::http::NetworkEvent&) {});
}

void MainObject::end_session() {
  // Sent on the app's own client: the request outlives the visit, its answer changes nothing.
  util::apiClient::Client().session_end(parameter().device_id, game_record.id, session_id, nullptr);
}

// [SECTION] show and hide -------------------------------------------------------------------

void MainObject::show() {
  play_sound(config_ptr->audio.intro);
  platform::input().add_key_listener(
      [this](const platform::KeyEvent& ev) {
        if (ev.name != "back") return false;
        if (ev.phase == platform::KeyPhase::Down) {
          data.scene = SceneRef("scene.lobby");
          platform::scenes().goto_scene("scene.transition",
                                        {platform::SceneEffect::Fade, 200, std::any(&data)});
        }
        return true;
      },
      &lifetime_);
  if (!data.game_continue) {
    session_spin_count = 0;
    return;
  }
  // Back from the bonus: the kept spin completes, its award now played.
  Json kept = *data.game_result;
  data.game_result = Json();
  data.game_continue = false;
  std::string error;
  auto back = core::read_results(kept, game_record, bonus_check(config_ptr->game_path), &error);
  if (!back || bonus_pending(back->bonus_award)) {
    spdlog::warn("slot: the spin back from the bonus is unusable ({})",
                 back ? "bonus not complete" : error);
    return;
  }
  result = std::move(*back);
  result_json = std::move(kept);
  if (gp::tutorial_running()) return;
  playing = true;
  hud_view->setEnabled(false);
  console->disable();
  play_complete();
}

void MainObject::hide() {
  payline_control->clear_lines();
  end_session();
  if (freeplay_channel) {
    audio::fade_out(kMusicChannel, kFreespinMusicFadeMs);
    freeplay_channel = 0;
  }
  util::apiClient::Client().boost_update(parameter().device_id,
                                         [](const Json& reply) { view::boost::updated(reply); });
  if (data.boost_timer) platform::timer::cancel(data.boost_timer);
  data.boost_timer = 0;
  hud_view->hide();
  if (App::current().hudView() == hud_view) App::current().set_hudView(nullptr);
  // Nothing of this visit runs after it: timers, the frame handler, listeners, replies.
  lifetime_.end();
  frame_listener_ = 0;
  complete_timer_ = 0;
  queue_main_.reset();
  auto& running_config = globals().config;
  if (running_config == config_ptr) running_config.reset();
  if (payline_win_widget) payline_win_widget->stop();
}

// [SECTION] console buttons -----------------------------------------------------------------

void MainObject::update_fields() {
  // The fields show credits: the line bet and the whole stake.
  console->bet_line_update(line_bet);
  console->payline_update(line_count);
  console->bet_total_update(line_bet, line_count);
}

void MainObject::play_sound(const audio::SoundPtr& sound) {
  if (sound) audio::play(sound);
}

void MainObject::bet_button_press() {
  if (bet_list.empty()) return;
  bet_index = bet_index >= static_cast<int>(bet_list.size()) ? 1 : bet_index + 1;
  const int p = bet_index;
  const int sound = p <= 30 ? (p - 1) % 10 : -1;
  if (sound >= 0) play_sound(config_ptr->audio.bet_list[static_cast<std::size_t>(sound)]);
  line_bet = bet_list[static_cast<std::size_t>(bet_index - 1)];
  update_fields();
}

void MainObject::payline_button_press() {
  line_count = line_count >= game_record.line_count ? 1 : line_count + 1;
  play_sound(config_ptr->audio.payline_list[static_cast<std::size_t>(
      std::clamp(line_count, 1, static_cast<int>(config_ptr->audio.payline_list.size())) - 1)]);
  update_fields();
  clear_line_displays();
  payline_control->draw_lines(line_count);
}

void MainObject::bet_max_button_press() {
  line_count = game_record.line_count;
  bet_index = static_cast<int>(bet_list.size());
  line_bet = bet_index > 0 ? bet_list.back() : 0;
  play_sound(config_ptr->audio.payline_list.back());
  update_fields();
  clear_line_displays();
  payline_control->draw_lines(line_count);
}

void MainObject::boost_button_press() {
  play_sound(config_ptr->audio.button);
  view::dialog::boost(data, hud_view);
}

void MainObject::clear_line_displays() {
  if (payline_win_widget) {
    payline_win_widget->stop();
    payline_win_widget->line_remove();
    payline_win_widget.reset();
  }
  payline_control->clear_lines();
}

// [SECTION] spin ----------------------------------------------------------------------------

int MainObject::freespin_session() const {
  return result ? result->freespin_session : 0;
}

bool MainObject::manual() const {
  return !console->play_auto;
}

void MainObject::play_button_press() {
  if (auto_delay) {
    playing = false;
    return;
  }
  const bool free = core::spin_is_free(freespin_session());
  const std::int64_t stake = line_bet * line_count;
  if (!free && data.player.credits < stake) {
    view::dialog::store(data, "coin", &data.player, hud_view);
    playing = false;
    hud_view->setEnabled(true);
    console->enable();
    app::lib::tapjoy::action([] {}, "credit-insufficient", "credit-insufficient");
    return;
  }
  session_spin_count += 1;
  playing = true;
  hud_view->setEnabled(false);
  console->disable();
  clear_line_displays();
  debited = 0;
  if (!free) {
    data.player.credits -= stake;
    debited = stake;
  }
  // The debit shows at once; the count-up to the reply's credits waits for the completion.
  hud_view->update_credit(data.player.credits);
  spdlog::info("spin sent stake={}", debited);
  api_.slot_play(
      parameter().device_id, game_record.id, line_bet, line_count,
      [this](const Json& reply) { on_reply(reply); },
      [this](const platform::http::NetworkEvent&) { fail_spin(); });
  play_sound(config_ptr->audio.play);
}

void MainObject::fail_spin() {
  playing = false;
  hud_view->setEnabled(true);
  console->enable();
  if (debited) {
    data.player.credits += debited;
    debited = 0;
  }
  hud_view->update();
  spdlog::info("spin failed credits={}", data.player.credits);
}

void MainObject::on_reply(const Json& reply) {
  const Json& results = jsn::field(reply, "results");
  std::string error;
  auto read = results.is_object() ? core::read_results(results, game_record,
                                                       bonus_check(config_ptr->game_path), &error)
                                  : std::nullopt;
  if (!read) {
    spdlog::warn("slot: unusable reply ({})", results.is_object() ? error : "no results");
    fail_spin();
    return;
  }
  debited = 0;  // the server settled the stake
  result = std::move(*read);
  result_json = results;
  if (gp::tutorial_running()) {
    result->freespin_session = 0;
    result_json["freespin_session"] = 0;
  }
  bonus_valid = true;
  view::boost::updated(results, gp::boost_gem_dialog);

  const int fs = result->freespin_session;
  if ((fs == 0 || fs == 2) && config_ptr->audio.reelspin)
    play_channel = audio::play(config_ptr->audio.reelspin, {.loops = audio::kLoopForever});
  if (fs == 0) {
    freespin_count = 0;
    freespin_win = 0;
    platform::prefs::save(Json{{"freespin_count", 0}});
  } else if (fs == 2 || fs == 3) {
    // A new session starts its count afresh.
    if (fs == 2) freespin_count = 0;
    freespin_count += result->freespin_award;
    platform::prefs::save(Json{{"freespin_count", freespin_count}});
  } else if (fs == 4) {
    freespin_win = result->freespin_win;
  }

  reel_complete_index = 0;
  for (int k = 0; k < core::kReelCount; ++k)
    reel_list[static_cast<std::size_t>(k)]->play(result->reel_spin[static_cast<std::size_t>(k)] +
                                                 1);
  if (!frame_listener_)
    frame_listener_ = platform::runtime().add_frame_listener(
        [this](double) {
          for (auto& reel : reel_list) reel->update();
        },
        &lifetime_);
}

void MainObject::on_reel_complete() {
  reel_complete_index += 1;
  if (reel_complete_index != game_record.reel_column_count) return;
  complete_timer_ = platform::timer::perform_with_delay(
      config_ptr->PLAY_COMPLETE_DELAY,
      [this](const platform::TimerEvent&) {
        complete_timer_ = 0;
        play_complete();
      },
      1, &lifetime_);
}

// [SECTION] completion ----------------------------------------------------------------------

void MainObject::play_complete() {
  if (frame_listener_) platform::runtime().remove_frame_listener(frame_listener_);
  frame_listener_ = 0;
  if (!result) return;
  const core::Results& r = *result;
  if (bonus_pending(r.bonus_award)) {
    if (core::find_bonus(config_ptr->game_path)) {
      bonus_game();
      return;
    }
    // No bonus game in this build for the title: the spin completes at once.
  }
  const generic_5x5::Config& c = *config_ptr;
  const int fs = r.freespin_session;
  hud_view->update();
  console->win_update(r.win);
  if ((fs == 0 || fs == 2) && play_channel) {
    audio::stop(play_channel);
    play_channel = 0;
  }
  switch (fs) {
    case 2:
      freespin_look(true);
      gp::push(Json{{"type", "freespin_begin"}});
      gp::push(Json{{"type", "freespin_widget_on"}});
      break;
    case 1:
      if (!freespin_widget) {
        freespin_look(true);
        gp::push(Json{{"type", "freespin_widget_on"}});
      }
      break;
    case 3:
      gp::push(Json{{"type", "freespin_more"}});
      break;
    case 4: {
      freespin_look(false);
      gp::push(Json{{"type", "freespin_widget_off"}});
      const auto stored = platform::prefs::read("freespin_count");
      gp::push(Json{{"type", "freespin_end"},
                    {"freespin_win", r.freespin_win},
                    {"freespin_count", stored ? jsn::as_int(*stored, 0) : 0}});
      break;
    }
    default:
      break;
  }
  if (fs >= 1 && fs <= 4 && freespin_widget) freespin_widget->set(r.freespin_index);

  const bool manual_outside_session = manual() && (fs == 0 || fs == 4);
  if (r.win > 0) {
    play_sound(c.audio.win);
    payline_win_widget = std::make_unique<lib::PaylineWin>(
        c, game_record, r,
        manual_outside_session ? lib::PaylineWin::MODE_ITERATE : lib::PaylineWin::MODE_ALL);
    view->insert(payline_win_widget->view);
    if (manual_outside_session) payline_win_widget->start();
  }
  for (auto& reel : reel_list) reel->play_complete();
  if (manual_outside_session) {
    hud_view->setEnabled(true);
    console->enable();
  }
  playing = false;
  spdlog::info("spin done win={} credits={}", r.win, data.player.credits);

  if (data.event_process) data.event_process->play_update(data);
  for (const Json& award : r.awards) {
    const std::string name = jsn::get_str(award, "name");
    if (name == "level") {
      gp::push(Json{{"type", "level_up"}, {"award", award}});
      line_count = game_record.line_count;
      bet_list = data.player.lineBetChoices;
      bet_index = static_cast<int>(bet_list.size());
      line_bet = bet_list.empty() ? 0 : bet_list.back();
      update_fields();
      clear_line_displays();
      payline_control->draw_lines(line_count);
    } else if (name == "random_gem") {
      gp::push(Json{{"type", "gem_result"}, {"award", jsn::get_int(award, "gems", 0)}});
    }
  }
  if (game_core::is_big_win(r.win, r.bet, parameter().bigwin_value)) {
    gp::push(Json{{"type", "bigwin"}, {"bigwin_win", r.win}});
    gp::push(Json{{"type", "hilo"}, {"win", r.win}});
  }
  if (gp::tutorial_running())
    gp::next_tutorial();
  else
    gp::next();
}

void MainObject::bonus_game() {
  const core::BonusTheme* theme = core::find_bonus(config_ptr->game_path);
  if (play_channel) {
    audio::stop(play_channel);
    play_channel = 0;
  }
  console->play_mode(config_ptr->play.MODE_NORMAL);
  data.game_result = result_json;
  data.game_continue = true;
  platform::scenes().goto_scene(theme->scene, {platform::SceneEffect::None, 200, std::any(&data)});
}

// [SECTION] free spins and automatic play ---------------------------------------------------

void MainObject::freespin_look(bool on) {
  background_image->visible = !on;
  background_freespin_image->visible = on;
  if (on && !freeplay_channel && config_ptr->audio.freespin_music) {
    audio::set_volume(1, kMusicChannel);
    freeplay_channel =
        audio::play(config_ptr->audio.freespin_music, {.channel = kMusicChannel,
                                                       .loops = audio::kLoopForever,
                                                       .fade_in_ms = kFreespinMusicFadeMs});
  }
  if (!on && freeplay_channel) {
    audio::fade_out(kMusicChannel, kFreespinMusicFadeMs);
    freeplay_channel = 0;
  }
}

void MainObject::freespin_control(gp::FreespinState state) {
  auto next = lifetime_.guard([](platform::DisplayObject&) { gp::next(); });
  if (state == gp::FreespinState::On) {
    if (!freespin_widget) {
      freespin_widget = view::led_new::new_("freespin", 2, kCounterOutX, kCounterY, 0, 0,
                                            assets::gui::console::freespin_background_image);
      view->insert(freespin_widget->view);
    }
    freespin_widget->set(result ? result->freespin_index : 0);
    platform::TweenParams slide;
    slide.x = kCounterInX;
    slide.time = kCounterSlideMs;
    slide.on_complete = next;
    platform::transition::to(freespin_widget->view, slide);
    return;
  }
  if (!freespin_widget) {
    gp::next();
    return;
  }
  platform::TweenParams slide;
  slide.x = kCounterOutX;
  slide.time = kCounterSlideMs;
  slide.on_complete = lifetime_.guard([this](platform::DisplayObject&) {
    if (freespin_widget) freespin_widget->remove();
    freespin_widget.reset();
    gp::next();
  });
  platform::transition::to(freespin_widget->view, slide);
}

void MainObject::play_auto() {
  const bool wanted = console->play_auto || core::spin_is_free(freespin_session());
  if (playing || auto_delay || gp::queue_size() != 0) return;
  if (!wanted) {
    // Nothing follows in manual play outside a session (AUTO let go during the last slide).
    hud_view->setEnabled(true);
    console->enable();
    return;
  }
  playing = true;
  auto_delay = true;
  platform::timer::perform_with_delay(
      config_ptr->PLAY_DELAY,
      [this](const platform::TimerEvent&) {
        auto_delay = false;
        play_button_press();
      },
      1, &lifetime_);
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

class SlotScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    Data* data = scene::data_param(ev);
    if (!data) return;
    const Json& game = *data->game;
    const std::string index = jsn::get_str(game, "index");
    auto record =
        generic_5x5::accepts(index, game) ? core::read_game(game, core::Shape{}) : std::nullopt;
    if (!record) {
      // Routing refuses such a record; one reaching here goes back to the lobby.
      spdlog::warn("slot: the game record of '{}' is not playable", index);
      data->scene = SceneRef("scene.lobby");
      platform::runtime().post([data] {
        platform::scenes().goto_scene("scene.transition",
                                      {platform::SceneEffect::Fade, 200, std::any(data)});
      });
      return;
    }
    auto config = generic_5x5::config();
    config->nuv = &parameter();
    config->data = data;
    config->game_path = index;
    config->symbol = &config->symbol_list.find(index)->second;
    globals().config = config;
    config->audio_init();
    if (index == "pelmora") config->audio_bonus_init();
    main_ = std::make_unique<MainObject>(*data, config, std::move(*record), view());
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    main_->show();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !main_) return;
    main_->hide();
    main_.reset();
  }

 private:
  std::unique_ptr<MainObject> main_;
};

}  // namespace

MainObject* running() {
  return App::exists() ? running_main() : nullptr;
}

void register_scene() {
  platform::scenes().register_scene(std::string(kSceneName),
                                    [] { return std::make_unique<SlotScene>(); });
  scene::routing::register_engine(std::string(kSceneName), generic_5x5::accepts);
}

}  // namespace app::engine::korvane_slot::main
