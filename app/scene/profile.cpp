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
#include "util/json.hpp"
#include "view/achievement.hpp"
#include "view/boost.hpp"
#include "view/competition.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/friend.hpp"
#include "view/hud.hpp"

namespace app::scene::profile {

namespace {

using Json = nlohmann::json;
namespace gui = assets::gui;
namespace uj = util::json;
using view::dialog::detail::plain;
using view::dialog::detail::text;

constexpr float kTabWidth = 170, kTabHeight = 62, kTabGap = 16;
constexpr float kTabTop = 518;      // the tab row's top edge
constexpr float kIpadDrop = 80;     // the row sits this much lower on an iPad
constexpr float kLoadingDrop = 60;  // the loading indicator below the screen centre
constexpr float kAchievementDrop = 50;
constexpr platform::Color kWhite{1, 1, 1, 1};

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
      auto handler = tab.handler;
      tabs->insert(
          gui::general::button(text_entry(tab.label), "blue", left, top, kTabWidth, kTabHeight,
                               lifetime().guard([this, handler](const platform::TouchEvent&) {
                                 (this->*handler)(Sound::Play);
                               }),
                               26));
      left += kTabWidth + kTabGap;
    }

    panel_area_ = platform::display::new_group(&view());
    panel_area_->name = "panel_area";
    view().insert(bar);
    view().insert(view::dialog::bonus(d, bar));
  }

  void show(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    Data& d = *data_;
    if (d.audio.casino_ambiance)
      d.audio.casino_ambiance_channel =
          platform::audio::play(d.audio.casino_ambiance, {.loops = platform::audio::kLoopForever});
    platform::input().add_key_listener(
        [this](const platform::KeyEvent& key) {
          if (key.name != "back") return false;
          if (key.phase == platform::KeyPhase::Down) back();
          return true;
        },
        &lifetime());
    tab_.clear();
    if (d.profile_load == "friend")
      onFriendsRelease(Sound::Play);
    else
      onCompetitionRelease(Sound::Silent);
    d.profile_load.clear();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !data_) return;
    Data& d = *data_;
    // The panels' dialogs close with the visit.
    lifetime().end();
    if (d.bonus_timer) platform::timer::cancel(d.bonus_timer);
    d.bonus_timer = 0;
    if (d.competition_timer) platform::timer::cancel(d.competition_timer);
    d.competition_timer = 0;
    if (d.audio.casino_ambiance_channel > 0) platform::audio::stop(d.audio.casino_ambiance_channel);
    d.audio.casino_ambiance_channel = 0;
    auto bar = hud_.lock();
    if (bar) bar->hide();
    if (bar && app::hudView() == bar) App::current().set_hudView(nullptr);
  }

 private:
  void back() {
    Data* d = data_;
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
    const Parameter& p = parameter();
    auto loading = gui::general::loading_sprite(p.halfW, p.halfH + kLoadingDrop);
    loading->name = "competition_loading";
    panel_area_->insert(loading);
    loading_ = loading;
    const int request = ++competition_request_;
    api_.competition_result(
        p.device_id, [this, request](const Json& reply) { competition_answered(request, reply); });
  }

  // Every answer of this visit is kept; only the newest request builds, and only while its
  // tab is shown.
  void competition_answered(int request, const Json& reply) {
    Data& d = *data_;
    d.competition =
        Json{{"player", uj::field(reply, "player")}, {"list", uj::field(reply, "list")}};
    if (request != competition_request_) return;
    if (auto loading = loading_.lock()) loading->remove_self();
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
    put(view::friend_::list(
            *data_, [this] { friend_reload(); }, &lifetime()),
        parameter().halfW, parameter().halfH);
  }
  void friend_reload() {
    resetPanel();
    setFriend();
  }

  void setAchievement() {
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
    const Parameter& p = parameter();
    auto about = platform::display::new_group();
    about->name = "about_panel";
    about->insert(text(text_entry("ABOUT_TITLE"), 0, -180, 0, 0, p.hudFont, 44, kWhite));
    about->insert(text(text_entry("ABOUT_DESCRIPTION"), 0, -40, p.screen_w - 60, 0, p.thinFont, 26,
                       {0.9f, 0.9f, 0.9f, 1}));
    Data* d = data_;
    about->insert(gui::general::button(
        text_entry("TERMS_AND_CONDITIONS"), "pixel", -200, 80, 400, 50,
        [d](const platform::TouchEvent&) {
          if (d->audio.button_press) platform::audio::play(d->audio.button_press);
          platform::system_services().open_url(text_entry("PRIVACY_LINK").text);
        },
        24));
    about->insert(plain(text_entry("VERSION").text + p.version, p.screen_w / 2 - 120, 150, 220, 0,
                        p.thinFont, 20, kWhite, platform::TextAlign::Right));
    put(about, p.halfW, p.halfH);
  }

  Data* data_ = nullptr;
  std::weak_ptr<view::hud::Hud> hud_;
  platform::GroupPtr panel_area_;
  std::string tab_;  // "competition", "friend", "achievement", "about"; "" before the first
  std::weak_ptr<platform::DisplayObject> loading_;
  int competition_request_ = 0;
  util::apiClient::Client api_{&lifetime()};
};

}  // namespace

void register_scene() {
  platform::scenes().register_scene("scene.profile",
                                    [] { return std::make_unique<ProfileScene>(); });
}

}  // namespace app::scene::profile
