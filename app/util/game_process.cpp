#include "util/game_process.hpp"

#include <array>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app.hpp"
#include "data.hpp"
#include "lib/tapjoy.hpp"
#include "platform/ads.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/event_process.hpp"
#include "util/json.hpp"
#include "view/hud.hpp"

namespace app::util::game_process {

namespace {

namespace js = util::json;

constexpr std::string_view kBannerModule = "view.game_event";
constexpr std::int64_t kDelayedBigwinGame = 12;
constexpr double kDelayedBigwinMs = 1700;

// The items whose dialog the queue keeps while it is shown, and whether its close callback
// removes a dialog that is still shown.
struct KeptDialog {
  std::string_view type;
  bool remove_on_close;
};
constexpr std::array<KeptDialog, 4> kKeptDialogs{{
    {"level_up", true},      // level_dialog
    {"boost_result", true},  // gem_dialog
    {"gem_result", true},    // gem_win_dialog
    {"email_award", false},  // email_award_dialog
}};

const KeptDialog* kept_spec(std::string_view type) {
  for (const auto& k : kKeptDialogs)
    if (k.type == type) return &k;
  return nullptr;
}

// One shown item's claim on the queue: its close callback moves the queue on at most once.
struct Ticket {
  bool done = false;
};

struct ModuleState {
  std::weak_ptr<Main> main;
  // Bumped by every `init` (and reset): callbacks of an earlier game no longer move the queue.
  std::uint64_t generation = 0;
  std::deque<Json> queue;
  std::map<std::string, Opener, std::less<>> openers;
  std::map<std::string, std::weak_ptr<platform::DisplayObject>, std::less<>> kept;
  std::string game_type;
  std::weak_ptr<GameConfig> game_config;
  std::function<bool()> tutorial_running;
};

ModuleState& state() {
  return App::current().state<ModuleState>();
}

// The registered main object while it is still the one of game `generation`.
std::shared_ptr<Main> live_main(std::uint64_t generation) {
  auto& s = state();
  if (s.generation != generation) return nullptr;
  return s.main.lock();
}

Close make_close(const std::shared_ptr<Ticket>& ticket, std::uint64_t generation,
                 std::string type) {
  return [ticket, generation, type = std::move(type)] {
    if (ticket->done) return;
    ticket->done = true;
    if (!live_main(generation)) return;
    auto& s = state();
    if (const KeptDialog* k = kept_spec(type); k && k->remove_on_close) {
      auto it = s.kept.find(type);
      if (it != s.kept.end()) {
        auto dialog = it->second.lock();
        s.kept.erase(it);
        if (dialog && !dialog->removed()) dialog->remove_self();
      }
    }
    next();
  };
}

// Runs the opener `name` for an item. True when something opened that will move the queue on
// (or already did, through a close callback called before the opener returned).
bool open(const std::string& name, const std::string& type, Request request,
          std::uint64_t generation) {
  auto& s = state();
  auto it = s.openers.find(name);
  if (it == s.openers.end() || !it->second) return false;
  const Opener opener = it->second;  // the opener may replace itself
  auto ticket = std::make_shared<Ticket>();
  request.close = make_close(ticket, generation, type);
  const Opened opened = opener(request);
  if (ticket->done) return true;  // closed at once: the queue has moved on already
  if (!opened.opened) {
    ticket->done = true;  // a late close of what was not opened changes nothing
    return false;
  }
  if (kept_spec(type) && opened.dialog && state().generation == generation)
    state().kept[type] = opened.dialog;
  return true;
}

bool open_banner(const Main& main, const Json& item, const std::string& type, std::string kind,
                 std::int64_t amount, std::optional<std::int64_t> count, std::uint64_t generation) {
  auto& s = state();
  const std::string module =
      s.game_type.empty() ? std::string(kBannerModule) : s.game_type + std::string(kBannerModule);
  Request r{*main.data, main.hud_view, {}, item, std::move(kind), amount, count, nullptr};
  if (!s.game_type.empty()) r.config_t = s.game_config.lock();
  return open(module, type, std::move(r), generation);
}

bool open_bigwin(const Main& main, const Json& item, std::uint64_t generation) {
  return open_banner(main, item, "bigwin", "bigwin", js::get_int(item, "bigwin_win", 0),
                     std::nullopt, generation);
}

// The big-win banner of game 12, opened after a pause unless the game has been left.
void open_bigwin_later(const Json& item, std::uint64_t generation) {
  platform::timer::perform_with_delay(kDelayedBigwinMs, [item, generation](const auto&) {
    auto main = live_main(generation);
    if (!main || !main->data) return;
    if (!open_bigwin(*main, item, generation) && live_main(generation)) next();
  });
}

void level_up_reached(Data& data) {
  if (data.event_process) data.event_process->level_update(data);
  const std::int64_t level = data.player.level;
  lib::tapjoy::action([] {}, "level-increase", std::to_string(level));
  lib::tapjoy::user_level(static_cast<double>(level));
}

// Acts on one item. True when it opened something that moves the queue on when done.
bool show(const Json& item, const std::shared_ptr<Main>& main, std::uint64_t generation) {
  const std::string type = js::get_str(item, "type");
  if (type == "freespin_widget_on" || type == "freespin_widget_off") {
    if (!main->freespin_control) return false;
    const auto control = main->freespin_control;
    control(type == "freespin_widget_on" ? FreespinState::On : FreespinState::Off);
    return true;
  }
  if (type == "win_animation_start") {
    if (!main->win_animation_start) return false;
    const auto start = main->win_animation_start;
    start();
    return true;
  }
  if (type == "chartboost_interstitial") {
    // Shown over whatever comes next; nothing of it calls the queue back.
    if (!platform::device::is_simulator()) {
      platform::ads::ads().show(platform::ads::kInterstitial);
      platform::ads::ads().cache(platform::ads::kInterstitial);
    }
    return false;
  }
  if (!main->data) return false;
  Data& data = *main->data;
  if (type == "freespin_begin" || type == "freespin_more")
    return open_banner(*main, item, type, type, 0, std::nullopt, generation);
  if (type == "freespin_end") {
    const std::int64_t win = js::get_int(item, "freespin_win", 0);
    const bool share = data.player.facebook_reward == 0 && win != 0;
    return open_banner(*main, item, type, share ? "freespin_share_end" : "freespin_end", win,
                       js::get_int(item, "freespin_count", 0), generation);
  }
  if (type == "bigwin") {
    if (js::get_int(*data.game, "id", 0) == kDelayedBigwinGame) {
      open_bigwin_later(item, generation);
      return true;
    }
    return open_bigwin(*main, item, generation);
  }
  const bool opened =
      open(type, type, Request{data, main->hud_view, {}, item, {}, 0, std::nullopt, nullptr},
           generation);
  if (type == "level_up" && live_main(generation)) level_up_reached(data);
  return opened;
}

void refresh_bar(std::uint64_t generation) {
  auto main = live_main(generation);
  if (main && main->hud_view) main->hud_view->update();
}

}  // namespace

Opener register_opener(const std::string& name, Opener opener) {
  auto& openers = state().openers;
  Opener previous;
  if (auto it = openers.find(name); it != openers.end()) {
    previous = std::move(it->second);
    openers.erase(it);
  }
  if (opener) openers.emplace(name, std::move(opener));
  return previous;
}

void init(const std::shared_ptr<Main>& main) {
  auto& s = state();
  s.main = main;
  ++s.generation;
}

void push(const Json& item) {
  state().queue.push_back(item);
}

void next() {
  auto& s = state();
  const std::uint64_t generation = s.generation;
  const auto main = s.main.lock();
  if (!main) return;
  for (;;) {
    if (s.queue.empty()) {
      if (main->play_auto) {
        const auto play_auto = main->play_auto;
        play_auto();
      }
      break;
    }
    const Json item = std::move(s.queue.front());
    s.queue.pop_front();
    if (show(item, main, generation)) break;
    if (s.generation != generation) break;  // a new game took over meanwhile
  }
  refresh_bar(generation);
}

void next_tutorial() {
  auto& s = state();
  s.queue.clear();
  const std::uint64_t generation = s.generation;
  const auto main = s.main.lock();
  if (!main) return;
  if (main->play_auto) {
    const auto play_auto = main->play_auto;
    play_auto();
  }
  refresh_bar(generation);
}

bool tutorial_running() {
  const auto& running = state().tutorial_running;
  return running && running();
}

void set_tutorial_running(std::function<bool()> running) {
  state().tutorial_running = std::move(running);
}

void boost_gem_dialog() {
  const auto main = state().main.lock();
  if (!main || !main->data) return;
  push(Json{{"type", "boost_result"},
            {"award", {{"credits", 0}, {"gems", main->data->player.boost_gem}, {"result", 1}}}});
}

void set_game_type(const std::string& game_type, const std::shared_ptr<GameConfig>& game_config) {
  auto& s = state();
  s.game_type = game_type;
  s.game_config = game_type.empty() ? std::weak_ptr<GameConfig>() : game_config;
}

const std::string& game_type() {
  return state().game_type;
}

std::size_t queue_size() {
  return state().queue.size();
}

std::vector<Json> queue() {
  const auto& q = state().queue;
  return {q.begin(), q.end()};
}

std::shared_ptr<platform::DisplayObject> kept_dialog(std::string_view type) {
  auto& kept = state().kept;
  auto it = kept.find(type);
  return it == kept.end() ? nullptr : it->second.lock();
}

}  // namespace app::util::game_process
