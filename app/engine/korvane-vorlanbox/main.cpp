/*
 * Plays the bonus from the award in the session record through to the return to the reel scene.
 * `BonusScene::create` checks the award, prepares the shared configuration and builds a
 * `MainObject`, which then advances in turns: an input opens safes and starts a delayed regroup,
 * and the call made when the safes have arrived allows the next input. `group_selection_list`
 * halves three times, from 24 safes to 3, and then seeds `safe_selection_list` for the single
 * picks. Table positions are looked up in the list of the moment, so a list may only be replaced
 * once its positions have been translated. The scene's timers are tied to `lifetime_`, which ends
 * before the parts they use.
 */
#include "engine/korvane-vorlanbox/main.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app.hpp"
#include "data.hpp"
#include "engine/game_core/packs.hpp"
#include "engine/game_core/scene_host.hpp"
#include "engine/korvane-vorlanbox/bonus_award.hpp"
#include "engine/korvane-vorlanbox/lib/console.hpp"
#include "engine/korvane-vorlanbox/lib/pack.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "engine/korvane-vorlanbox/pelmora/gui.hpp"
#include "engine/slot_core/bonus.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "util/json.hpp"

namespace app::engine::korvane_vorlanbox {

namespace audio = platform::audio;
namespace gui = pelmora::gui;
using Json = nlohmann::json;

namespace {

// The visit running now; set by the main object while it lives.
constexpr auto running_main = &game_core::running_slot<MainObject>;

// A title's part of its pack here: the run's configuration record of its theme.
struct Theme {
  // A function rather than the record itself, so registering a theme does not build its
  // configuration; that waits for the first lookup.
  const std::shared_ptr<pelmora::Config>& (*config)();
};

// The theme folders of this engine, each under the title key its folder names.
constexpr struct {
  std::string_view title;
  Theme theme;
} kThemes[] = {{pelmora::kTitle, {&pelmora::config}}};

// Null when no pack holds this engine's theme for the title; the scene then leaves for the lobby.
std::shared_ptr<pelmora::Config> find_theme(std::string_view title) {
  const Theme* theme = game_core::packs::find<Theme>(title);
  return theme ? theme->config() : nullptr;
}

// Per-language shifts of the instruction's three parts.
struct Shift {
  std::string_view language;
  std::array<float, 3> group_selection, safe_selection;
};
// Added to the x of each part. In German the safe line's centres -120, -15 and 115 become -160,
// -45 and 155.
constexpr Shift kShifts[] = {
    {"english", {0, 0, 0}, {0, 0, 0}},          {"german", {0, 0, 20}, {-40, -30, 40}},
    {"spanish", {-70, -50, 20}, {-80, 5, 65}},  {"portuguese", {-20, 0, 20}, {-40, -5, 35}},
    {"japanese", {-40, 30, 25}, {-30, 53, 53}},
};

// A language without a row gets no shift. Any phase other than GroupSelection reads the safe
// line's values.
std::array<float, 3> shifts(Phase phase) {
  const std::string& language = parameter().language;
  for (const Shift& s : kShifts)
    if (s.language == language)
      return phase == Phase::GroupSelection ? s.group_selection : s.safe_selection;
  return {0, 0, 0};
}

// `x` is the part's centre measured from the middle of the line, before the language's shift.
struct Part {
  const char* id;
  const char* colour;
  float x;
};

// The instruction of a phase: its three parts, their size and the line's y from the centre.
struct Line {
  std::array<Part, 3> parts;
  float size, y;
};
constexpr Line kGroupLine = {{{{"VORLANBOX_INSTRUCTION_BUTTON1", "gold", -120},
                               {"VORLANBOX_INSTRUCTION_BUTTON2", "green", -25},
                               {"VORLANBOX_INSTRUCTION_BUTTON3", "gold", 115}}},
                             32,
                             210};
constexpr Line kSafeLine = {{{{"VORLANBOX_INSTRUCTION_BUTTON1", "gold", -120},
                              {"VORLANBOX_INSTRUCTION_SAFE1", "red", -15},
                              {"VORLANBOX_INSTRUCTION_SAFE2", "gold", 115}}},
                            42,
                            190};
// The width the instruction stays within, centred on the scene, clear of the board's columns.
constexpr float kInstructionRoom = 640;

// The space between two parts of the instruction at `size`.
float part_gap(float size) {
  // Proportional to the size, so the gaps shrink together with the text: 8 at size 32, 10.5 at
  // size 42.
  return size / 4;
}

// Measures by building a text without a parent group. The entry's own horizontal scale is applied
// on top, so the result depends on the language as well as on the font and size.
float drawn_width(const locale::locale_entry& entry, const std::string& font, float size) {
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = font;
  opt.size = size;
  return platform::display::new_text(nullptr, opt)->drawn_width() *
         static_cast<float>(entry.scale_x);
}

// Whether parts centred at `xs` with widths `ws` stay apart and inside the room.
bool parts_fit(const std::array<float, 3>& xs, const std::array<float, 3>& ws, float gap) {
  // Parts are tested left to right, each against the room's edges at -320 and 320 and against its
  // left neighbour. At size 32, a part centred at -120 and 100 wide ends at -70, so the next must
  // not begin before -62.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (xs[i] - ws[i] / 2 < -kInstructionRoom / 2 || xs[i] + ws[i] / 2 > kInstructionRoom / 2)
      return false;
    if (i > 0 && xs[i - 1] + ws[i - 1] / 2 + gap > xs[i] - ws[i] / 2) return false;
  }
  return true;
}

// Both numbers count from 1 and are not checked here, so a 0 would wrap to a huge index.
// `guide_next` and `group_selection_next` keep the round within 1 to 3 and the group within 1 to 4
// before they call it.
const std::vector<int>& step(const pelmora::Config& c, int round, int group) {
  return c.group_selection_step[static_cast<std::size_t>(round - 1)]
                               [static_cast<std::size_t>(group - 1)];
}

// Safe numbers of the positions, through the list of safes in play.
std::vector<int> through(const std::vector<int>& positions, const std::vector<int>& list) {
  // Keeps the order of `positions` and skips those outside the list. With safes 13 to 24 in play,
  // positions 1, 2, 3, 7, 8, 9 give safes 13, 14, 15, 19, 20, 21.
  std::vector<int> out;
  out.reserve(positions.size());
  for (int p : positions)
    if (p >= 1 && p <= static_cast<int>(list.size()))
      out.push_back(list[static_cast<std::size_t>(p - 1)]);
  return out;
}

// The pointer leads into `game_result` itself, so it holds only while that JSON is left unchanged.
// Null means that the result is not an object or has no award object in it.
Json* award_of(Data& data) {
  Json& result = *data.game_result;
  if (!result.is_object()) return nullptr;
  auto it = result.find("bonus_award");
  return it != result.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

MainObject* running() {
  return game_core::running<MainObject>();
}

// [SECTION] creation ------------------------------------------------------------------------

MainObject::MainObject(Data& d, std::shared_ptr<pelmora::Config> c, std::string back_scene,
                       platform::Group& scene_view)
    : data(d), config(std::move(c)), back(std::move(back_scene)), api(&lifetime_) {
  const Json* award = award_of(data);
  const auto read = award ? bonus_award::read(*award) : std::nullopt;
  if (read) {
    bonus_list = read->list;
    // The stored index is shifted by one because `bonus_index` counts from 1; 0 is left to mean
    // that no award was read.
    bonus_index = read->index + 1;
  }
  // Copied, because the list shrinks during play while the configuration record is shared by every
  // visit of the run.
  group_selection_list = config->group_selection_init;
  view = platform::display::new_group(&scene_view);
  view->name = "vorlanbox";
  build();
  // Set after `build`, so `running()` does not hand out this object while its parts are still
  // being made.
  running_main() = this;
}

MainObject::~MainObject() {
  // Cleared only if it still points here, so that a newer main object that has already taken the
  // slot keeps it.
  if (running_main() == this) running_main() = nullptr;
  // Ended before anything is torn down, so that no pending timer or server answer runs against a
  // vault or console that is gone.
  lifetime_.end();
  if (vault)
    for (int n : safe_last_list) vault->safe(n).remove();
  console.reset();
  vault.reset();
  pack.reset();
  view->remove_self();
}

void MainObject::build() {
  const pelmora::Config& c = *config;
  const Parameter& p = parameter();
  // The view's origin is the screen centre, so the objective, instruction and console use
  // coordinates relative to the centre.
  view->x = c.center_x;
  view->y = c.center_y;
  background_image = gui::new_image(
      c, "background", {.width = p.screen_w, .height = p.screen_h, .group = view.get()});
  objective_display(Phase::GroupSelection);
  instruction_display(Phase::GroupSelection);
  // The console is made first so that the board can keep clear of it; it is painted last.
  console = std::make_unique<lib::Console>(*this, -p.game_r / 4 - 40, p.game_b - 415);
  platform::Bounds console_box = console->view->content_bounds();
  // Turns the console's centre-based bounds into the content coordinates the board is laid out in.
  // On a 960 wide screen an edge at -100 becomes 380.
  console_box.x_min += c.center_x;
  console_box.x_max += c.center_x;
  console_box.y_min += c.center_y;
  console_box.y_max += c.center_y;
  pack = std::make_unique<lib::Pack>(*this, c.pack.position_x, c.pack.position_y, console_box);
  // The board and the vault work in content coordinates, so their groups are moved back by the
  // centre to cancel the view's own offset. The order of the inserts below is the paint order:
  // board, safes, console.
  pack->view->x = -c.center_x;
  pack->view->y = -c.center_y;
  view->insert(pack->view);
  vault = std::make_unique<lib::Vault>(*this, c.vault.position_x, c.vault.position_y);
  vault->view->x = -c.center_x;
  vault->view->y = -c.center_y;
  view->insert(vault->view);
  view->insert(console->view);
  if (c.audio.background_default)
    audio::play(c.audio.background_default,
                {.channel = kMusicChannel, .loops = audio::kLoopForever});
}

// [SECTION] objective and instruction ------------------------------------------------------

namespace {
// The widest an objective line is drawn: the room between the board's two columns.
constexpr float kObjectiveWidth = 660;
}  // namespace

void MainObject::objective_display(Phase phase) {
  const pelmora::Config& c = *config;
  // The previous phase's lines go first, so a call replaces them and `Phase::None` just clears
  // them.
  if (objective_widget) objective_widget->remove_self();
  objective_widget.reset();
  if (phase == Phase::None) return;
  objective_widget = platform::display::new_group(view.get());
  objective_widget->name = "objective";
  // A line keeps between the board's two columns, made smaller where a language's is longer.
  const auto add = [&](const char* id, float y, float size) {
    const locale::locale_entry entry = text_entry(id);
    const float w = drawn_width(entry, c.font_default, size);
    // Width is taken as proportional to size: a line measuring 825 at size 37 is drawn at 37 * 660
    // / 825 = 29.6.
    if (w > kObjectiveWidth) size *= kObjectiveWidth / w;
    objective_widget->insert(gui::outline_text(entry, 0, y, size, c.font_default,
                                               platform::TextAlign::Center, "gold", "black"));
  };
  if (phase == Phase::GroupSelection) {
    add("VORLANBOX_OBJECTIVE", -290, 37);
  } else {
    add("VORLANBOX_OBJECTIVE1", -290, 42);
    add("VORLANBOX_OBJECTIVE2", -250, 42);
  }
}

void MainObject::instruction_display(Phase phase) {
  const pelmora::Config& c = *config;
  if (instruction_widget) instruction_widget->remove_self();
  instruction_widget.reset();
  if (phase == Phase::None) return;
  const bool groups = phase == Phase::GroupSelection;
  const Line& line = groups ? kGroupLine : kSafeLine;
  std::array<locale::locale_entry, 3> entries;
  std::array<float, 3> xs{}, ws{};
  const auto shift = shifts(phase);
  float size = line.size;
  const auto measure = [&] {
    for (std::size_t i = 0; i < entries.size(); ++i)
      ws[i] = drawn_width(entries[i], c.font_default, size);
  };
  // The designed positions come first and are kept if they fit; only otherwise are they replaced
  // by the computed row below.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = text_entry(line.parts[i].id);
    xs[i] = line.parts[i].x + shift[i];
  }
  measure();
  // Parts that would meet or leave the room are set as one row, shrunk when it is too wide.
  if (!parts_fit(xs, ws, part_gap(size))) {
    const auto row = [&] { return ws[0] + ws[1] + ws[2] + 2 * part_gap(size); };
    // Glyph widths do not scale exactly with the size: a second step takes up what is left.
    for (int step = 0; step < 2 && row() > kInstructionRoom; ++step) {
      // A row of 800 takes the size from 32 to 25.6. The widths are measured again, because the
      // loop's test and the centres below both depend on them.
      size *= kInstructionRoom / row();
      measure();
    }
    // Starts at the row's left edge and steps by a width and a gap. Each part is drawn around its
    // centre, hence the half width, and the row as a whole is centred on 0.
    float left = -row() / 2;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      xs[i] = left + ws[i] / 2;
      left += ws[i] + part_gap(size);
    }
  }
  instruction_widget = platform::display::new_group(view.get());
  instruction_widget->name = "instruction";
  // The group carries the line's height and the parts sit at 0 inside it, so the growth below
  // scales the line about its own place and not about the screen centre.
  instruction_widget->y = line.y;
  for (std::size_t i = 0; i < entries.size(); ++i)
    instruction_widget->insert(gui::outline_text(entries[i], xs[i], 0, size, c.font_default,
                                                 platform::TextAlign::Center, line.parts[i].colour,
                                                 "black"));
  if (!groups) return;
  // Grows to 1.5 and back; the guide starts once it is back, unless a group was chosen meanwhile.
  platform::TweenParams grow;
  grow.x_scale = grow.y_scale = 1.5f;
  grow.on_complete = [this](platform::DisplayObject& o) {
    platform::TweenParams shrink;
    shrink.x_scale = shrink.y_scale = 1.f;
    shrink.on_complete = [this](platform::DisplayObject&) {
      if (group_index == 0 && guide_index == 0) guide_next();
    };
    platform::transition::to(o.shared_from_this(), shrink);
  };
  platform::transition::to(instruction_widget, grow);
}

// [SECTION] guide ---------------------------------------------------------------------------

void MainObject::guide_next() {
  // A call may come from the timer or from `group_selection_complete`. Dropping any pending step
  // first keeps a single chain of steps running.
  if (guide_timer) platform::timer::cancel(guide_timer);
  guide_timer = 0;
  if (group_index >= pelmora::kRounds) return;
  const int previous = guide_index;
  // Runs 1, 2, 3, 4 and back to 1; the initial 0, which means not yet started, also leads to 1.
  guide_index = guide_index % pelmora::kGroups + 1;
  if (console) {
    if (previous != 0) console->button_default(previous);
    console->button_guide(guide_index);
  }
  // `group_index` counts the rounds already chosen, so the groups on show are those of the round
  // after it.
  vault->group_glow(through(step(*config, group_index + 1, guide_index), group_selection_list));
  guide_timer = platform::timer::perform_with_delay(
      kGuideStepMs,
      [this](const platform::TimerEvent&) {
        // The timer has fired, so its id is forgotten before the next step would try to cancel it.
        guide_timer = 0;
        guide_next();
      },
      1, &lifetime_);
}

// `guide_index` is kept, so the next round's guide goes on from there: stopped at group 2, it
// resumes with 3. The console is tested because it no longer exists during the single picks, when
// leaving the scene can still call this.
void MainObject::guide_cancel() {
  if (guide_index == 0) return;
  if (guide_timer) platform::timer::cancel(guide_timer);
  guide_timer = 0;
  if (console) console->button_default(guide_index);
}

// [SECTION] group rounds --------------------------------------------------------------------

void MainObject::group_selection_next(int n) {
  if (n < 1 || n > pelmora::kGroups || group_index >= pelmora::kRounds) return;
  const pelmora::Config& c = *config;
  if (c.audio.button) audio::play(c.audio.button);
  // Stays disabled until `group_selection_complete`, so a second press cannot start another round
  // while the safes are opening or moving.
  console->disable();
  group_index += 1;
  const int round = group_index;
  guide_cancel();
  // Both halves are read from the same list before it is replaced. If round 1 opened TOP, safes 13
  // to 24 remain; LEFT in round 2 then opens 13, 14, 15, 19, 20, 21 and keeps 16, 17, 18, 22, 23,
  // 24, the positions of its inverse, RIGHT.
  const auto opened = through(step(c, round, n), group_selection_list);
  const auto kept = through(step(c, round, c.group_inverse_select[static_cast<std::size_t>(n - 1)]),
                            group_selection_list);
  vault->animation_listener_clear(opened);
  vault->group_open(opened);
  group_selection_list = kept;
  platform::timer::perform_with_delay(
      kRegroupDelayMs,
      [this, round](const platform::TimerEvent&) {
        // The layout is the one that follows the round just chosen, so `round` is captured. The
        // list is read when the timer fires and by then holds only the kept safes.
        vault->group_organize(group_selection_list,
                              config->group_organization_step[static_cast<std::size_t>(round - 1)]);
      },
      1, &lifetime_);
}

// After rounds 1 and 2 this only reopens the console and restarts the guide. After round 3 it
// turns the scene over to the single picks among the three safes left.
void MainObject::group_selection_complete() {
  if (console) console->enable();
  if (group_index < pelmora::kRounds) {
    guide_next();
    return;
  }
  const pelmora::Config& c = *config;
  const Parameter& p = parameter();
  audio::stop();
  if (c.audio.background_tension)
    audio::play(c.audio.background_tension,
                {.channel = kMusicChannel, .loops = audio::kLoopForever});
  if (background_image) background_image->remove_self();
  background_image =
      gui::new_image(c, "background-dark", {.width = p.screen_w, .height = p.screen_h});
  // Inserted by index because the board and safes are already in the view, and a background added
  // at the end would cover them.
  view->insert(1, background_image);
  objective_display(Phase::SafeSelection);
  instruction_display(Phase::SafeSelection);
  if (console) console->remove();
  // The console is not needed again; the guide's functions test the pointer before they use it.
  console.reset();
  vault->group_buttonize(group_selection_list);
  // A copy in the same order, so that a tapped position names the same safe in both lists.
  safe_selection_list = group_selection_list;
}

// [SECTION] single picks --------------------------------------------------------------------

void MainObject::safe_selection_next(std::optional<int> position) {
  const pelmora::Config& c = *config;
  // Checked before any state changes, so a position outside the list does not use up a pick.
  if (position && (*position < 1 || *position > static_cast<int>(safe_selection_list.size())))
    return;
  if (c.audio.button) audio::play(c.audio.button);
  safe_index += 1;
  // Clears every safe still in the list, not just the tapped one, so one tap counts per pick.
  // `safe_selection_complete` makes the remaining two tappable again.
  vault->tap_listener_clear(safe_selection_list);
  vault->animation_listener_clear(safe_selection_list);
  if (safe_index == 1 && position) {
    // The number is read before the erase shifts the later positions. With 16, 17, 22 in play,
    // position 2 opens 17 and leaves 16, 22.
    const int n = safe_selection_list[static_cast<std::size_t>(*position - 1)];
    vault->safe_open(n, lib::Advance::No);
    safe_selection_list.erase(safe_selection_list.begin() + (*position - 1));
    platform::timer::perform_with_delay(
        kRegroupDelayMs,
        [this](const platform::TimerEvent&) {
          vault->safe_organize(safe_selection_list, config->safe_organization_step[0]);
        },
        1, &lifetime_);
  } else if (safe_index == 2 && position) {
    instruction_display(Phase::None);
    // Copied before the erase, so it holds both safes of the last pick; the destructor removes
    // those two by this list.
    safe_last_list = safe_selection_list;
    const int n = safe_selection_list[static_cast<std::size_t>(*position - 1)];
    vault->safe_open_last(n, lib::Advance::Yes);
    safe_selection_list.erase(safe_selection_list.begin() + (*position - 1));
  } else if (safe_index == 3 && !position && safe_selection_list.size() == 1) {
    vault->safe_win(safe_selection_list.front());
    audio::fade_out(kMusicChannel, kMusicFadeMs);
  }
}

void MainObject::safe_selection_complete() {
  vault->group_buttonize(safe_selection_list);
}

// [SECTION] ending --------------------------------------------------------------------------

void MainObject::selection_complete() {
  if (config->audio.complete) audio::play(config->audio.complete);
  platform::timer::perform_with_delay(
      kEndDelayMs, [this](const platform::TimerEvent&) { complete(); }, 1, &lifetime_);
}

void MainObject::complete() {
  // Whatever the reset's answer (or none after the transport's resends), the award is played:
  // the spin completes rather than leaving the player on a screen with nothing left to do.
  api.boost_reset(
      parameter().device_id, [this](const Json&) { finish(); },
      [this](const util::apiClient::NetworkEvent&) { finish(); });
}

void MainObject::finish() {
  // Completing the bonus twice would start the return twice, so later calls do nothing.
  if (finished_) return;
  finished_ = true;
  slot_core::bonus_complete(data, back, kReturnFadeMs);
}

// [SECTION] scene ---------------------------------------------------------------------------

namespace {

// Owns the main object for one visit. When `create` stops early, `main_` stays empty and `hide`
// has nothing to tear down.
class BonusScene : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    audio::set_volume(1, kMusicChannel);
    data_ = platform::scene_param<Data>(ev.params);
    if (!data_) {
      spdlog::error("vorlanbox: entered without the session record");
      return;
    }
    const std::string title = util::json::get_str(*data_->game, "index");
    config_ = find_theme(title);
    const slot_core::BonusTheme* bonus = slot_core::find_bonus(title);
    if (!config_ || !bonus) {
      // No reel scene hands this title over: there is none to go back to.
      spdlog::error("vorlanbox: no theme for '{}'", title);
      // Dropped so that `hide` does not treat this record as the one the visit installed.
      config_.reset();
      data_->scene = SceneRef("scene.lobby");
      platform::scenes().goto_scene("scene.transition",
                                    {platform::SceneEffect::Fade, kReturnFadeMs, std::any(data_)});
      return;
    }
    const Json* award = award_of(*data_);
    if (!award || !bonus_award::check(*award)) {
      // Nothing can be shown: the spin completes as if the bonus had been played.
      spdlog::error("vorlanbox: no bonus to play for '{}'", title);
      slot_core::bonus_complete(*data_, bonus->back, kReturnFadeMs);
      return;
    }
    config_->nuv = &App::current().parameter();
    config_->data = data_;
    // Set before `audio_init`, which builds its paths from it. The sounds must in turn be loaded
    // before the main object is made, since that starts the music while building.
    config_->game_path = title;
    globals().config = config_;
    config_->audio_init();
    main_ = std::make_unique<MainObject>(*data_, config_, bonus->back, view());
  }

  void hide(const platform::SceneEvent& ev) override {
    // Waits until the scene is fully gone, so the view stays complete during the fade.
    if (ev.phase != platform::ScenePhase::Did) return;
    if (main_) main_->guide_cancel();
    main_.reset();
    // Released only if it is still this visit's record, so that a configuration installed by
    // another scene in the meantime is left in place.
    if (config_ && globals().config == config_) globals().config.reset();
  }

 private:
  Data* data_ = nullptr;
  std::shared_ptr<pelmora::Config> config_;
  std::unique_ptr<MainObject> main_;
};

}  // namespace

void register_scene(const std::string& back) {
  platform::scenes().register_scene(kSceneName, [] { return std::make_unique<BonusScene>(); });
  // Each title gets two entries: its pack, from which `find_theme` reads the configuration, and
  // its bonus, which holds the award check and the scene to return to.
  for (const auto& row : kThemes) {
    game_core::packs::add(row.title, row.theme);
    slot_core::register_bonus(std::string(row.title), {kSceneName, bonus_award::check, back});
  }
}

}  // namespace app::engine::korvane_vorlanbox
