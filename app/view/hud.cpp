/*
 * Builds the header bar and keeps its figures in step with the player record. init lays the pieces
 * out, stores the record and the offset in a state object of the App, and hands util::shop a
 * function that calls update. update redraws the meters and the level and starts a timer step;
 * count_step then moves the credit figure towards the player's credits and schedules further steps
 * until the two agree. The text on screen is the count's memory: shown_number reads it back at
 * each step. The button callbacks and the module-level actions share go_through_transition and
 * open_store.
 */
#include "view/hud.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <any>
#include <charconv>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/scene.hpp"
#include "util/functions.hpp"
#include "util/shop.hpp"
#include "view/dialog_detail.hpp"

namespace app::view::hud {

namespace {

namespace gui = assets::gui;
using util::functions::commaValue;

// Width and height of a meter strip (its sprite frame).
constexpr float kMeterWidth = 125;
constexpr float kMeterHeight = 34;

// Written by init and read by the module-level actions, which have no bar at hand. data is null
// until the first init, so those actions test it before use.
struct ModuleState {
  Data* data = nullptr;  // the record of the last init
  float offset = 0;
  StoreOpener store_opener;
};

ModuleState& state() {
  return App::current().state<ModuleState>();
}

// These kinds get offset 0 and the higher top line in init; any other code is laid out like the
// lobby.
bool is_game_kind(int kind) {
  return kind == Parameter::typeGame || kind == Parameter::typeKeno || kind == Parameter::typeCard;
}

// A figure text whose anchor point is (x, y): ax, ay as the display anchor.
platform::TextPtr figure(const std::string& text, float x, float y, float size, float ax, float ay,
                         platform::Color color) {
  // Built at 0, 0 and moved afterwards, so that x and y place the anchor chosen here.
  auto t = gui::general::text({text, 1, 1}, x, y, 0, 0, parameter().hudFont, size);
  t->anchor_x = ax;
  t->anchor_y = ay;
  t->x = x;
  t->y = y;
  t->set_color(color);
  return t;
}

// Space kept between a button's label and its edges.
constexpr float kLabelPadding = 8;

// Gap kept between a figure and the icon or button next to it.
constexpr float kFigureGap = 2;

// Shows `text` in `t` at its built size, or smaller when that would be wider than `room`.
void set_fitted(platform::Text& t, const std::string& text, float size, float room) {
  // The size is worked out from the built size, not the current one, so a figure that shrank for a
  // long text grows back when a shorter one follows.
  t.set_text(text);
  t.set_size(dialog::detail::fitted_size(text, t.options().font, size, room));
}

// Steps a count-up takes at most (about a minute at one step a frame); a larger gain first
// jumps to within that many steps of the credits.
constexpr std::uint64_t kMaxCountSteps = 3600;

// A whole number with thousands separators and every digit (as a double it would print 1e+14).
std::string comma(std::int64_t value) {
  return util::functions::commaInteger(value);
}

// The credit figure on screen, read back without its separators.
std::int64_t shown_number(const platform::Text& t) {
  std::string digits = util::functions::unCommaValue(t.text());
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // A text that is not a number to its last character, or that exceeds 64 bits, reads as 0; a
  // count-up would then start from 0.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
  return v;
}

// A meter cover as wide as the unfilled part of the strip.
void set_cover(platform::Rect& cover, double percentage) {
  // Clamped so that a percentage outside 0 to 100 cannot give a negative or overlong cover. At 25
  // percent the cover is 125 * 0.75 = 93.75 wide.
  const double filled = std::clamp(percentage, 0.0, 100.0) / 100.0;
  cover.set_width(static_cast<float>(kMeterWidth * (1.0 - filled)));
}

void play_button_sound(const Data& data) {
  if (data.audio.button_press) platform::audio::play(data.audio.button_press);
}

// The parameters a scene change hands on: the record the next scene reads.
std::any scene_params(Data& data) {
  // Holds a Data pointer, not a copy: the receiver must cast to exactly that pointer type, and the
  // record must outlive the scene change.
  return std::any(&data);
}

void go_through_transition(Data& data, const char* next) {
  play_button_sound(data);
  // The target scene travels in the record, while the call below names just the transition scene,
  // so it has to be stored before that call.
  data.scene = SceneRef(next);
  platform::scenes().goto_scene("scene.transition",
                                {platform::SceneEffect::Fade, 200, scene_params(data)});
}

void open_store(Data& data, int kind, const HudPtr& hud) {
  play_button_sound(data);
  auto& opener = state().store_opener;
  // The press sound has already played by now; without an opener the press ends in this log line.
  if (!opener) {
    spdlog::warn("hud: no store dialog to open");
    return;
  }
  opener(data, kind, hud);
}

}  // namespace

// --- the bar ---------------------------------------------------------------------------------

void Hud::update() {
  if (!data) return;
  const auto& player = data->player;
  set_cover(*level_cover, player.levelPercentage);
  set_cover(*gem_cover, player.gemPercentage);
  set_fitted(*level_text, std::to_string(player.level), level_size, level_room);
  // Each update adds a step of its own. If a count is already running, both chains go on side by
  // side and the figure climbs faster.
  start_step();
  // Both values are compared because a level-up can lower the percentage: from level 4 at 90 to
  // level 5 at 10, the level test alone holds. A drop on its own plays nothing and leaves the
  // remembered values as they were.
  if (levelPercentage < player.levelPercentage || level < player.level) {
    level_frame->play();
    level_meter->play();
    levelPercentage = player.levelPercentage;
    level = player.level;
  }
  if (gemPercentage < player.gemPercentage || gems < player.gems) {
    gem_frame->play();
    gem_meter->play();
    gemPercentage = player.gemPercentage;
    gems = player.gems;
  }
}

void Hud::show_figures(const std::string& credits, const std::string& gems_shown) {
  set_fitted(*credit_text, credits, credit_size, credit_room);
  set_fitted(*gem_text, gems_shown, gem_size, gem_room);
}

void Hud::start_step() {
  if (removed()) return;
  // The timer holds the bar weakly, so a waiting step does not keep a discarded bar alive.
  std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(shared_from_this());
  const platform::TimerId id = platform::timer::perform_with_delay(
      parameter().coinSpeed, [weak](const platform::TimerEvent& ev) {
        auto h = weak.lock();
        if (!h) return;
        // The fired timer leaves the list before count_step can add its successor, so chains_
        // holds just the timers still waiting.
        std::erase(h->chains_, ev.source);
        h->count_step();
      });
  chains_.push_back(id);
}

void Hud::stop_chains() {
  for (platform::TimerId id : chains_) platform::timer::cancel(id);
  chains_.clear();
}

void Hud::count_step() {
  if (!data || removed()) return;
  const auto& player = data->player;
  // Credits at or below the shown figure give a gap of 0: this step writes them directly and
  // schedules no other.
  const std::int64_t shown = shown_number(*credit_text);
  const std::int64_t credits = player.credits;
  // The distance still to count, in unsigned arithmetic so that no value can overflow it.
  const std::uint64_t gap =
      credits > shown ? static_cast<std::uint64_t>(credits) - static_cast<std::uint64_t>(shown) : 0;
  const auto step = static_cast<std::uint64_t>(std::max(1, parameter().coinIncrement));
  if (gap > 0) coin->play();
  std::int64_t next = credits;
  // With a step of 5, a gap of 1,000,000 first jumps to 18,000 below the credits (5 * 3600). From
  // 100 to 112 the figure shows 105, 110, 111 and 112, since a rest smaller than the step is
  // counted by ones; one more step then finds no gap and ends the chain.
  if (gap > step * kMaxCountSteps)
    next = credits - static_cast<std::int64_t>(step * kMaxCountSteps);
  else if (gap >= step)
    next = shown + static_cast<std::int64_t>(step);
  else if (gap > 0)
    next = shown + 1;
  if (gap > 0) start_step();
  // Has to come before show_figures, which overwrites the gem text that is read here.
  if (player.gems > shown_number(*gem_text)) gem_icon->play();
  show_figures(comma(next), comma(player.gems));
}

void Hud::update_credit(std::int64_t value) {
  set_fitted(*credit_text, comma(value), credit_size, credit_room);
}

void Hud::hide() {
  // Waiting steps are cancelled first, then the credit figure jumps to its final value. Gems,
  // meters and level are left to the next update.
  stop_chains();
  if (data) update_credit(data->player.credits);
}

void Hud::setEnabled(bool enabled) {
  left_button->button->set_enabled(enabled);
  store_button->button->set_enabled(enabled);
}

void Hud::on_removed() {
  // Cancelled here so that no step stays scheduled for a bar that is off the display.
  stop_chains();
  Group::on_removed();
}

// --- building --------------------------------------------------------------------------------

HudPtr init(int kind, Data& data, std::optional<std::string> title) {
  const Parameter& p = parameter();
  const auto& player = data.player;
  const bool game = is_game_kind(kind);
  state().data = &data;
  // Set before the background is placed, because its y position below reads this value.
  state().offset = game ? 0.f : 80.f;
  util::shop::set_hud_update([](Hud& h) { h.update(); });

  auto bar = std::make_shared<Hud>();
  bar->name = "hud";
  bar->data = &data;
  bar->kind = kind;
  bar->title = title.value_or("");
  const bool ipad = platform::device::model() == "iPad";
  const float top = game ? p.game_t + 5 : p.game_t + (ipad ? 103.f : 88.f);
  bar->top = top;
  // The remembered values start at the player's present ones, so the first update animates just
  // what has risen since the bar was built.
  bar->levelPercentage = player.levelPercentage;
  bar->gemPercentage = player.gemPercentage;
  bar->level = player.level;
  bar->gems = player.gems;

  const platform::Color figure_color =
      bar->title == "flintkeno" ? platform::Color{0, 0, 0, 1} : platform::Color{1, 1, 1, 1};
  const float meter_y = top + 31;

  // Meters: strip, frame and the cover that hides the unfilled part.
  const float gem_x = 470;
  const float level_x = p.game_l / 2 + 250;
  auto cover = [&](float strip_x, double percentage) {
    auto r = gui::hud::meter_overlay_rect(strip_x + kMeterWidth / 2 + 5, meter_y, kMeterWidth,
                                          kMeterHeight + 10);
    set_cover(*r, percentage);
    return r;
  };
  bar->gem_meter = gui::hud::meter_gem_sprite(gem_x, meter_y);
  bar->gem_cover = cover(gem_x, player.gemPercentage);
  bar->level_meter = gui::hud::meter_level_sprite(level_x, meter_y);
  bar->level_cover = cover(level_x, player.levelPercentage);
  bar->background = gui::hud::background_image(p.halfW, 35 + state().offset);
  bar->level_frame = gui::hud::meter_frame_sprite(level_x, meter_y);
  bar->gem_frame = gui::hud::meter_frame_sprite(gem_x, meter_y);

  // Icons and figures.
  const float gem_icon_x = -p.game_l / 4 + 585;
  bar->gem_icon = gui::general::gem_default_sprite(gem_icon_x, meter_y);
  const float coin_x = -p.game_l / 2 + 680;
  bar->coin = gui::general::coin_default_sprite(coin_x, top + 27);
  const float badge_x = p.game_l / 3.5f + 360;
  bar->level_badge = gui::hud::horsehoe_sprite(badge_x, meter_y);
  const float badge_left = badge_x - bar->level_badge->width() / 2;
  const float badge_top = meter_y - bar->level_badge->height() / 2;
  // A level of two or more digits starts 4 points further left, to sit better inside the badge.
  bar->level_text =
      figure(std::to_string(player.level), badge_left + (player.level > 9 ? 20.f : 24.f),
             badge_top + 10, 30, 0, 0, figure_color);
  // Each figure keeps its place and size while it fits its room: the level inside the
  // horseshoe, the gems from the gem icon to the coin, the credits from the coin to Store.
  const float gem_left = std::max(gem_icon_x + 25, gem_icon_x + bar->gem_icon->width() / 2);
  bar->gem_text = figure(comma(player.gems), gem_left, top + 20, 28, 0, 0, figure_color);
  const float credit_x = coin_x + 60;
  // From 1,000,000 credits on, the figure is built at 22 instead of 28, and credit_size below
  // takes that over as its upper limit. The x anchor of 0.5 centres it on credit_x.
  bar->credit_text = figure(comma(player.credits), credit_x, top + 20,
                            player.credits >= 1000000 ? 22.f : 28.f, 0.5f, 0, figure_color);
  const float coin_half = bar->coin->width() / 2;
  const float store_left = p.game_r - 180;
  bar->level_size = 30;
  bar->level_room = badge_left + bar->level_badge->width() - bar->level_text->x - kFigureGap;
  bar->gem_size = 28;
  bar->gem_room = coin_x - coin_half - kFigureGap - gem_left;
  bar->credit_size = bar->credit_text->options().size;
  // The figure is centred, so it can use twice its shorter side. With a coin 40 wide the left side
  // is 60 - 20 = 40; if Store is further away than that, the room is 2 * 40 - 4 = 76.
  bar->credit_room =
      2 * std::min(credit_x - coin_x - coin_half, store_left - credit_x) - 2 * kFigureGap;
  // The figures were created before their rooms were known, so they are fitted once here.
  set_fitted(*bar->level_text, bar->level_text->text(), bar->level_size, bar->level_room);
  bar->show_figures(bar->credit_text->text(), bar->gem_text->text());

  // Buttons.
  std::weak_ptr<Hud> weak = bar;
  const bool japanese = p.language == "japanese";
  const bool lobby = kind == Parameter::typeLobby;
  // The bar owns its buttons, so their callbacks hold it weakly; a strong pointer would form a
  // cycle and the bar would never be freed.
  auto left_action = [weak, lobby](const platform::TouchEvent&) {
    auto h = weak.lock();
    if (!h || !h->data) return;
    go_through_transition(*h->data, lobby ? "scene.profile" : "scene.lobby");
  };
  const float left_top = kind == Parameter::typeProfile ? top - 2 : top;
  if (lobby && japanese)
    bar->left_button = gui::general::japanese_button(text_entry("PROFILE_BUTTON"), "blue", p.game_l,
                                                     left_top, 148, 62, left_action);
  else
    bar->left_button = gui::general::button(text_entry(lobby ? "PROFILE_BUTTON" : "BACK_BUTTON"),
                                            "blue", p.game_l, left_top, 148, 62, left_action);
  auto store_action = [weak](const platform::TouchEvent&) {
    auto h = weak.lock();
    if (!h || !h->data) return;
    open_store(*h->data, h->kind, h);
  };
  bar->store_button =
      japanese ? gui::general::japanese_button(text_entry("STORE_BUTTON"), "green", p.game_r - 180,
                                               top, 148, 62, store_action, 27)
               : gui::general::button(text_entry("STORE_BUTTON"), "green", p.game_r - 180, top, 148,
                                      62, store_action, 27);

  // A label wider than its button shrinks to fit it.
  for (const auto& b : {bar->left_button, bar->store_button}) {
    for (const auto& label : {b->button_text, b->button_shadow}) {
      if (!label) continue;
      const float room = b->button->width() - 2 * kLabelPadding;
      label->set_size(dialog::detail::fitted_size(label->text(), label->options().font,
                                                  label->options().size, room));
    }
  }

  // Insertion order is stacking order: the covers must lie above the strips they hide, with the
  // background, frames and figures over them.
  for (const platform::ObjectPtr& piece : std::initializer_list<platform::ObjectPtr>{
           bar->gem_meter, bar->gem_cover, bar->level_meter, bar->level_cover, bar->background,
           bar->level_frame, bar->gem_frame, bar->gem_icon, bar->coin, bar->level_badge,
           bar->level_text, bar->gem_text, bar->credit_text, bar->left_button, bar->store_button})
    bar->insert(piece);

  // With no current scene the bar comes back uninserted, and the caller has to put it on the
  // display.
  if (platform::Scene* scene = platform::scenes().current_scene()) scene->view().insert(bar);
  return bar;
}

float offset() {
  return state().offset;
}

bool back(const platform::TouchEvent&) {
  if (Data* d = state().data) go_through_transition(*d, "scene.lobby");
  return true;
}

bool profile(const platform::TouchEvent&) {
  if (Data* d = state().data) go_through_transition(*d, "scene.profile");
  return true;
}

bool openStoreDialog(const platform::TouchEvent&) {
  Data* d = state().data;
  // When no bar is running, the opener receives kind 0 and a null bar.
  const HudPtr& bar = app::hudView();
  if (!d) return true;
  open_store(*d, bar ? bar->kind : 0, bar);
  return true;
}

void set_store_opener(StoreOpener opener) {
  state().store_opener = std::move(opener);
}

}  // namespace app::view::hud
