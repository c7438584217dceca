/*
 * Runs the player's screen as a frame that is built once, in create, with one area whose contents
 * are swapped as tabs are tapped. A tab tap goes through open_tab, which empties the area and
 * calls that tab's builder; the competition builder first asks the server and fills the area when
 * the answer comes. The session record carries the player, the sounds, the timers and the next
 * scene's name, and it outlives the scene, so hide has to undo what a visit left there. Without a
 * record, create, show and hide do nothing.
 */
#include "scene/profile.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/scene.hpp"
#include "platform/system_services.hpp"
#include "scene/common.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/achievement.hpp"
#include "view/award.hpp"
#include "view/boost.hpp"
#include "view/competition.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/friend.hpp"
#include "view/hud.hpp"
#include "view/tutorial.hpp"

namespace app::scene::profile {

namespace {

using Json = nlohmann::json;
namespace gui = assets::gui;
namespace uj = util::json;
using view::dialog::detail::plain;
using view::dialog::detail::text;

constexpr float kTabWidth = 170, kTabHeight = 62, kTabGap = 16;
constexpr float kTabTop = 572;      // the tab row's top edge
constexpr float kIpadDrop = 80;     // the row sits this much lower on an iPad
constexpr float kLoadingDrop = 60;  // the loading indicator below the screen centre
constexpr float kAchievementDrop = 50;
constexpr platform::Color kWhite{1, 1, 1, 1};

// Tells a tab handler whether it should click: taps pass Play, while the default tab that show
// opens by itself passes Silent.
enum class Sound { Play, Silent };

class ProfileScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    data_ = data_param(ev);
    if (!data_) return;
    Data& d = *data_;
    const Parameter& p = parameter();
    d.scene = SceneRef(Parameter::typeProfile);
    view::boost::init(d);
    auto bar = view::hud::init(Parameter::typeProfile, d);
    hud_ = bar;
    App::current().set_hudView(bar);

    view().insert(gui::profile::background_image(p.halfW, p.halfH));
    auto logo = gui::general::logo_sprite(p.game_l + 300, p.game_t + 45);
    logo->play();
    view().insert(logo);

    auto tabs = platform::display::new_group(&view());
    tabs->name = "profile_tabs";
    const bool ipad = platform::device::model() == "iPad";
    const float top = kTabTop + (ipad ? kIpadDrop : 0.f);
    // Centres the row: four tabs and three gaps take 4 * 170 + 3 * 16 = 728, so the first starts
    // 364 left of the screen centre and the others follow at -178, 8 and 194, the last ending at
    // 364.
    const float left0 = p.halfW - (4 * kTabWidth + 3 * kTabGap) / 2;
    struct Tab {
      const char* label;
      void (ProfileScene::*handler)(Sound);
    };
    const Tab row[] = {{"PROFILE_COMPETITION", &ProfileScene::onCompetitionRelease},
                       {"PROFILE_FRIEND", &ProfileScene::onFriendsRelease},
                       {"PROFILE_ACHIEVEMENT", &ProfileScene::onAchievementsRelease},
                       {"PROFILE_ABOUT", &ProfileScene::onAboutRelease}};
    float left = left0;
    for (const Tab& tab : row) {
      // Copied out because the touch callback runs long after create has returned, when the row
      // array and the loop's reference into it are gone.
      auto handler = tab.handler;
      tabs->insert(
          gui::general::button(text_entry(tab.label), "blue", left, top, kTabWidth, kTabHeight,
                               lifetime().guard([this, handler](const platform::TouchEvent&) {
                                 (this->*handler)(Sound::Play);
                               }),
                               20));
      left += kTabWidth + kTabGap;
    }

    // Created before the bar and the countdown are inserted, so those two come later in the view's
    // child order than a panel built at any time during the visit.
    panel_area_ = platform::display::new_group(&view());
    panel_area_->name = "panel_area";
    view().insert(bar);
    auto countdown = view::dialog::bonus(d, bar);
    bonus_ = countdown;
    view().insert(countdown);
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    Data& d = *data_;
    if (d.audio.casino_ambiance)
      d.audio.casino_ambiance_channel =
          platform::audio::play(d.audio.casino_ambiance, {.loops = platform::audio::kLoopForever});
    platform::input().add_key_listener(
        [this](const platform::KeyEvent& key) {
          // Both phases of the back key are reported as handled, but leaving happens on Down, so
          // one press and release navigates once.
          if (key.name != "back") return false;
          if (key.phase == platform::KeyPhase::Down) back();
          return true;
        },
        &lifetime());
    // An empty name matches no tab, which makes the open_tab call below build its panel instead of
    // treating the tab as already shown.
    tab_.clear();
    if (d.profile_load == "friend")
      onFriendsRelease(Sound::Play);
    else
      onCompetitionRelease(Sound::Silent);
    // The requested tab is good for one visit; left in the record, it would open Friends again
    // next time.
    d.profile_load.clear();
    // The tutorial switches to Achievements after another tab was opened. If that was Competition,
    // its request is still out; the answer is stored but builds no panel, because tab_ has changed
    // by then.
    if (view::tutorial::running() && view::tutorial::module().achievement_click)
      onAchievementsRelease(Sound::Play);
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    Data& d = *data_;
    // The text field and its keyboard focus are released first, while the panel that holds them is
    // still in place.
    remove();
    // The panels' dialogs close with the visit.
    lifetime().end();
    // These timer ids are kept in the session record, so they don't end with the scene and must be
    // cancelled by hand. 0 stands for no timer, and resetting to it keeps a later cancel from
    // hitting a stale id.
    if (d.bonus_timer) platform::timer::cancel(d.bonus_timer);
    d.bonus_timer = 0;
    if (d.competition_timer) platform::timer::cancel(d.competition_timer);
    d.competition_timer = 0;
    if (d.audio.casino_ambiance_channel > 0) platform::audio::stop(d.audio.casino_ambiance_channel);
    d.audio.casino_ambiance_channel = 0;
    auto bar = hud_.lock();
    if (bar) bar->hide();
    // The app-wide bar is cleared only if it is still this scene's. A scene that has installed its
    // own bar by the time this phase arrives keeps it.
    if (bar && app::hudView() == bar) App::current().set_hudView(nullptr);
  }

 public:
  // The welcome-code panel: a code field whose code goes to `/welcome_reward` upper-cased, and
  // the award's blocks once the server grants it. Nothing in the app opens it.
  void setPromotion() {
    const Parameter& p = parameter();
    auto panel = platform::display::new_group();
    panel->name = "welcome_panel";
    // The panel's origin is the screen centre, so the positions of its pieces below are offsets
    // from there. It is added without emptying the area, next to the current tab's panel, and goes
    // when resetPanel next runs.
    panel->x = p.halfW;
    panel->y = p.halfH;
    auto backdrop = platform::display::new_rect(panel.get(), 0, 0, p.screen_w - 55, p.screen_h);
    backdrop->fill = {0, 0, 0, 0.75f};
    backdrop->visible = false;
    backdrop->add_touch_listener(util::functions::noop);
    promotion_ = {};
    promotion_.panel = panel;
    promotion_.backdrop = backdrop;
    panel->insert(text(text_entry("WELCOMEREWARD_TITLE"), 0, -170, 0, 0, p.hudFont, 40, kWhite));
    promotion_.description = text(text_entry("WELCOMEREWARD_DESCRIPTION"), 0, -100, 600, 100,
                                  p.thinFont, 30, {0.9f, 0.9f, 0.9f, 1});
    panel->insert(promotion_.description);
    promotion_.frame = gui::widget::code_textfield_image(0, -10);
    panel->insert(promotion_.frame);
    auto field = platform::native::new_text_field(panel.get(), 0, -10, 210, 40);
    field->name = "welcome_code_field";
    field->set_font(p.thinFont, 30);
    field->set_has_background(false);
    field->return_key = platform::ReturnKey::Done;
    field->on_input =
        lifetime().guard([this](const platform::TextInputEvent& ev) { promotion_editing(ev); });
    promotion_.field = field;
    promotion_.error = plain("", 0, 35, 500, 40, p.thinFont, 26, {1, 0.25f, 0.25f, 1});
    promotion_.error->name = "error_line";
    panel->insert(promotion_.error);
    promotion_.enter =
        gui::general::button(text_entry("ENTER_BUTTON"), "green", -74, 70, 148, 62,
                             lifetime().guard([this](const platform::TouchEvent&) { redeem(); }));
    panel->insert(promotion_.enter);
    panel_area_->insert(panel);
  }

 private:
  // The welcome-code panel's pieces while it is built.
  struct Promotion {
    // The pointers keep the pieces alive after they leave the display. A null panel therefore
    // means it was never built, while one taken down by a tab change is still set and has to be
    // recognised by removed().
    platform::GroupPtr panel;
    std::shared_ptr<platform::Rect> backdrop;
    platform::TextPtr description, error;
    platform::ImagePtr frame;
    platform::TextFieldPtr field;
    gui::LabelledButtonPtr enter;
  };

  void show_bars(bool shown) {
    if (auto bar = hud_.lock()) bar->visible = shown;
    if (auto countdown = bonus_.lock()) countdown->visible = shown;
  }

  void promotion_editing(const platform::TextInputEvent& ev) {
    auto& panel = promotion_.panel;
    if (!panel) return;
    // The panel's height on screen doubles as the editing state. With a halfH of 320 it rests at
    // 320 and Began lifts it to 120; Ended lowers it and brings the bars back when it finds it at
    // 120. The exact float comparisons hold because both sides come from the same expression, so
    // change the 200 in both places together.
    const float rest = parameter().halfH;
    switch (ev.phase) {
      case platform::TextInputPhase::Began:
        panel->y = rest - 200;
        promotion_.backdrop->set_height(parameter().screen_h + 240);
        promotion_.backdrop->visible = true;
        show_bars(false);
        if (promotion_.field) promotion_.field->set_text_color({0.9f, 0.9f, 0.9f, 1});
        break;
      case platform::TextInputPhase::Editing:
        if (panel->y == rest) panel->y = rest - 100;
        break;
      case platform::TextInputPhase::Ended:
        if (panel->y == rest - 200) {
          panel->y = rest;
          promotion_.backdrop->visible = false;
          show_bars(true);
        }
        break;
      case platform::TextInputPhase::Submitted:
        // Done on the keyboard just closes it; the code is sent by the enter button alone.
        platform::set_keyboard_focus(nullptr);
        break;
    }
  }

  // Forgets the welcome-code panel's text field.
  bool remove() {
    // Focus is given up only when this field holds it, so another field's focus is left alone.
    // Clearing the pointer makes repeated calls harmless, which the tab builders and hide rely on:
    // they call this whether or not a field exists.
    if (promotion_.field) {
      if (platform::keyboard_focus() == promotion_.field.get())
        platform::set_keyboard_focus(nullptr);
      promotion_.field->remove_self();
      promotion_.field.reset();
    }
    return true;
  }

  void redeem() {
    if (promotion_.field && platform::keyboard_focus() == promotion_.field.get())
      platform::set_keyboard_focus(nullptr);
    button_sound();
    promotion_.error->set_text(text_entry("EMPTY_TEXT").text);
    const std::string code = promotion_.field ? promotion_.field->text() : "";
    if (code.empty()) {
      promotion_.error->set_text(text_entry("WELCOMEREWARD_CODEEMPTY").text);
      return;
    }
    // Works on a copy and changes just the ASCII letters a to z, so "ab1-x" is sent as "AB1-X";
    // digits, signs and the bytes of non-ASCII characters pass unchanged, whatever the locale.
    std::string upper = code;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    api_.welcome_reward(parameter().device_id, upper,
                        [this](const Json& reply) { redeem_response(reply); });
  }

  void redeem_response(const Json& reply) {
    // The player may have changed tabs while the request was out, which takes the panel down;
    // there is then nowhere to show the result.
    if (!promotion_.panel || promotion_.panel->removed()) return;
    const Json& award = uj::field(reply, "welcome_award");
    // Success needs both an award object and a usable player. On refusal the same field can carry
    // a code instead: "1001" selects ERROR1, and anything else, including a good award with an
    // unusable player, gives ERROR0. The form stays up, so the player can try again.
    if (!award.is_object() || !util::player::usable(uj::field(reply, "player"))) {
      promotion_.error->set_text(text_entry(uj::as_str(award, "") == "1001"
                                                ? "WELCOMEREWARD_ERROR1"
                                                : "WELCOMEREWARD_ERROR0")
                                     .text);
      return;
    }
    redeem_display(award);
    // The player has to be updated before the bar, which would otherwise redraw from the old
    // record.
    data_->player.update(uj::field(reply, "player"));
    if (auto bar = hud_.lock()) bar->update();
  }

  // The success text and one block per award above 0: boost, coins, gems, side by side.
  void redeem_display(const Json& award) {
    const Parameter& p = parameter();
    auto& panel = *promotion_.panel;
    panel.insert(text(text_entry("WELCOMEREWARD_SUCCESS"), 0, -60, p.screen_w - 100, 0, p.hudFont,
                      36, kWhite));
    for (const platform::ObjectPtr& piece : std::initializer_list<platform::ObjectPtr>{
             promotion_.description, promotion_.frame, promotion_.enter, promotion_.error})
      if (piece) piece->remove_self();
    // The field is not in the list above because it may hold the keyboard focus, which has to be
    // released before it goes.
    remove();
    const std::int64_t boost = uj::get_int(award, "boost_award", 0);
    const std::int64_t coins = uj::get_int(award, "credit_award", 0);
    const std::int64_t gems = uj::get_int(award, "gem_award", 0);
    // Each comparison counts as 0 or 1. The total must be known before the first block is placed,
    // since every position depends on it; an award with nothing above 0 leaves the success text
    // alone.
    const int blocks = (boost > 0) + (coins > 0) + (gems > 0);
    int column = 0;
    auto block = [&](const std::string& name, const platform::ObjectPtr& icon,
                     const std::string& amount, const char* caption) {
      // Spreads the blocks evenly around the centre, 210 apart: one sits at 0, two at -105 and
      // 105, three at -210, 0 and 210. The shared column counter advances with each call, so an
      // absent award leaves no gap.
      const float x = (static_cast<float>(column++) - (blocks - 1) / 2.f) * 210.f;
      auto group = platform::display::new_group(&panel);
      group->name = name;
      group->x = x;
      group->y = 45;
      group->insert(icon);
      group->insert(plain(amount, 0, 80, 0, 0, p.hudFont, 40, kWhite));
      group->insert(text(text_entry(caption), 0, 120, 200, 0, p.hudFont, 34, kWhite));
    };
    if (boost > 0) {
      auto meter = gui::boost::gem_meter_sprite(0, 0);
      meter->x_scale = 0.8f;
      meter->y_scale = 0.7f;
      meter->play();
      block("boost_block", meter, view::award::boost_duration_text(boost), "BOOST_TITLE");
    }
    if (coins > 0) {
      auto coin = gui::general::coin_large_sprite(0, 0, 0);
      coin->x_scale = coin->y_scale = 0.7f;
      coin->play();
      block("coin_block", coin, util::functions::commaInteger(coins), "PROMOTION_COINS");
    }
    if (gems > 0) {
      auto gem = gui::general::gem_large_sprite(0, 0);
      gem->x_scale = gem->y_scale = 0.7f;
      gem->play();
      block("gem_block", gem, util::functions::commaInteger(gems), "REWARD_CURRENCY");
    }
  }

  void back() {
    Data* d = data_;
    // The transition scene is given the record and takes the destination from this field, so it
    // must be set before the change of scene.
    d->scene = SceneRef("scene.lobby");
    platform::scenes().goto_scene("scene.transition",
                                  {platform::SceneEffect::Fade, 200, std::any(d)});
  }

  void button_sound() const {
    if (data_->audio.button_press) platform::audio::play(data_->audio.button_press);
  }

  // Plays the sound, and builds the tab's panel only when the tab changes.
  void open_tab(const char* name, Sound sound, void (ProfileScene::*build)()) {
    if (sound == Sound::Play) button_sound();
    // Tapping the tab already shown still clicks but keeps its panel, so it doesn't send another
    // competition request, for example.
    if (tab_ != name) {
      resetPanel();
      (this->*build)();
    }
    tab_ = name;
  }
  void onCompetitionRelease(Sound sound) {
    open_tab("competition", sound, &ProfileScene::setCompetition);
  }
  void onFriendsRelease(Sound sound) { open_tab("friend", sound, &ProfileScene::setFriend); }
  void onAchievementsRelease(Sound sound) {
    open_tab("achievement", sound, &ProfileScene::setAchievement);
  }
  void onAboutRelease(Sound sound) { open_tab("about", sound, &ProfileScene::setAbout); }

  // Stops the competition countdown and empties the panel area.
  void resetPanel() {
    Data& d = *data_;
    if (d.competition_timer) platform::timer::cancel(d.competition_timer);
    d.competition_timer = 0;
    // Each removal shrinks the group, so the loop takes the last child until none is left;
    // counting upwards would skip children as the rest move down.
    while (panel_area_->num_children() > 0)
      panel_area_->child(panel_area_->num_children() - 1)->remove_self();
  }

  void put(const platform::ObjectPtr& panel, float x, float y) {
    if (!panel) return;
    panel->x = x;
    panel->y = y;
    panel_area_->insert(panel);
  }

  void setCompetition() {
    remove();
    const Parameter& p = parameter();
    auto loading = gui::general::loading_sprite(p.halfW, p.halfH + kLoadingDrop);
    loading->name = "competition_loading";
    panel_area_->insert(loading);
    // Held weakly because the panel area owns the indicator, and a tab change may remove it before
    // the answer comes.
    loading_ = loading;
    // Leaving Competition and coming back while request 1 is out sends request 2. Answer 1 then
    // refreshes the stored data but leaves the indicator and the panel to answer 2.
    const int request = ++competition_request_;
    api_.competition_result(
        p.device_id, [this, request](const Json& reply) { competition_answered(request, reply); });
  }

  // Every answer of this visit is kept; only the newest request builds, and only while its
  // tab is shown.
  void competition_answered(int request, const Json& reply) {
    Data& d = *data_;
    // Keeps two fields of the reply. The nested braces make a JSON object, not an array, because
    // each inner pair starts with a string.
    d.competition =
        Json{{"player", uj::field(reply, "player")}, {"list", uj::field(reply, "list")}};
    if (request != competition_request_) return;
    if (auto loading = loading_.lock()) loading->remove_self();
    // The number doesn't change when another tab is opened, as setCompetition alone raises it, so
    // the newest answer can still arrive on the wrong tab and needs this second check.
    if (tab_ != "competition") return;
    auto panel = view::competition::list(d);
    if (!panel) return;
    if (panel_area_->removed()) {
      panel->remove_self();
      return;
    }
    put(panel, parameter().halfW, parameter().halfH);
  }

  void setFriend() {
    remove();
    put(view::friend_::list(
            *data_, [this] { friend_reload(); }, &lifetime()),
        parameter().halfW, parameter().halfH);
  }
  void friend_reload() {
    // Rebuilds directly, since open_tab would see that the tab hasn't changed and skip it. The old
    // list has to go first, because put adds to the area without clearing it.
    resetPanel();
    setFriend();
  }

  void setAchievement() {
    remove();
    put(view::achievement::list(
            *data_, [this] { achievement_reload(); }, &lifetime()),
        parameter().halfW, parameter().halfH + kAchievementDrop);
  }
  void achievement_reload() {
    if (auto bar = hud_.lock()) bar->update();
    resetPanel();
    setAchievement();
  }

  void setAbout() {
    remove();
    const Parameter& p = parameter();
    auto about = platform::display::new_group();
    about->name = "about_panel";
    about->insert(text(text_entry("ABOUT_TITLE"), 0, -140, 0, 0, p.hudFont, 44, kWhite));
    about->insert(text(text_entry("ABOUT_DESCRIPTION"), 0, -50, p.screen_w - 60, 0, p.thinFont, 26,
                       {0.9f, 0.9f, 0.9f, 1}));
    // The button's callback captures the record and not the scene, as it needs nothing but the
    // click sound from it.
    Data* d = data_;
    about->insert(gui::general::button(
        text_entry("TERMS_AND_CONDITIONS"), "pixel", -200, 80, 400, 50,
        [d](const platform::TouchEvent&) {
          if (d->audio.button_press) platform::audio::play(d->audio.button_press);
          platform::system_services().open_url(text_entry("PRIVACY_LINK").text);
        },
        24));
    // Ends 10 short of the right screen edge: with a screen_w of 960 the 220 wide line is centred
    // at 360 and spans 250 to 470, while the edge is at 480.
    about->insert(plain(text_entry("VERSION").text + p.version, p.screen_w / 2 - 120, 200, 220, 0,
                        p.thinFont, 20, kWhite, platform::TextAlign::Right));
    put(about, p.halfW, p.halfH);
  }

  // The session record, not owned; null when the scene was entered without one.
  Data* data_ = nullptr;
  std::weak_ptr<view::hud::Hud> hud_;
  std::weak_ptr<platform::DisplayObject> bonus_;  // the daily-bonus countdown
  Promotion promotion_;
  platform::GroupPtr panel_area_;
  std::string tab_;  // "competition", "friend", "achievement", "about"; "" before the first
  std::weak_ptr<platform::DisplayObject> loading_;
  // Number of the newest competition request; answers carrying a lower one are out of date.
  int competition_request_ = 0;
  // Tied to the scene's lifetime, which hide ends.
  util::apiClient::Client api_{&lifetime()};
};

}  // namespace

bool setPromotion() {
  // The cast gives null both when no scene is running and when the running one is of another type,
  // so either case returns false.
  auto* scene = dynamic_cast<ProfileScene*>(platform::scenes().current_scene());
  if (!scene) return false;
  scene->setPromotion();
  return true;
}

void register_scene() {
  platform::scenes().register_scene("scene.profile",
                                    [] { return std::make_unique<ProfileScene>(); });
}

}  // namespace app::scene::profile
