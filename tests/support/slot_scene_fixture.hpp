#pragma once
// A reel scene over the in-process network, whatever its engine: a session record with a player
// and one of the engine's titles, the scene registered, the queue's dialogs and banners replaced
// by recorders that close 100 ms after they open, and the engine's play request answered from a
// list the test fills. An engine's fixture names its scene, its play path, its record and its
// idle reply in a `SlotSceneSetup` and adds only its own readings.
//
//   class DrovelTest : public test_support::CoreConsoleSlotTest<MainObject> {
//    protected:
//     DrovelTest() : CoreConsoleSlotTest(kSetup) {}
//   };

#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "engine/slot_core/console.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace test_support {

inline constexpr double kRecordedCloseMs = 100;  // how long a recorded dialog stays open

// A five-reel strip set: entry i of reel k shows symbol (i * step + k) % symbols.
inline nlohmann::json reel_strips(int length, int step, int symbols) {
  nlohmann::json strips = nlohmann::json::array();
  for (int k = 0; k < 5; ++k) {
    nlohmann::json s = nlohmann::json::array();
    for (int i = 0; i < length; ++i) s.push_back((i * step + k) % symbols);
    strips.push_back(s);
  }
  return strips;
}

// `count` lines through a window of `rows` rows: line n stands on row (n + k) % rows of reel k.
inline nlohmann::json window_lines(int count, int rows) {
  nlohmann::json lines = nlohmann::json::array();
  for (int n = 0; n < count; ++n) {
    nlohmann::json l = nlohmann::json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % rows) * 5 + k);
    lines.push_back(l);
  }
  return lines;
}

// A spin's `results` over `cells` window cells: no session unless given, the player's credits
// as given; a win stands on line 0 (the three cells from its second) with cell 5 lit.
inline nlohmann::json spin_results(std::int64_t credits, int session, std::int64_t win,
                                   std::int64_t bet, int cells) {
  nlohmann::json zeros = nlohmann::json::array();
  for (int i = 0; i < cells; ++i) zeros.push_back(0);
  nlohmann::json r = {{"reel_spin", {1, 2, 3, 4, 5}},
                      {"win", win},
                      {"bet", bet},
                      {"awards", nlohmann::json::array()},
                      {"freespin_session", session},
                      {"freespin_award", session == 2 || session == 3 ? 5 : 0},
                      {"freespin_index", session == 0 ? 0 : 3},
                      {"freespin_win", session == 4 ? 900 : 0},
                      {"payline_win_list", nlohmann::json::object()},
                      {"payline_win_reel", zeros},
                      {"scatter_win_reel", zeros},
                      {"scatter_win", 0},
                      {"player", {{"credits", credits}}}};
  if (win > 0) {
    r["payline_win_list"] = {{"0", {win, 2, 3}}};
    r["payline_win_reel"][5] = 1;
  }
  return r;
}

// The successful reply that carries `results`.
inline std::string spin_reply(const nlohmann::json& results) {
  return nlohmann::json{{"code", "success"}, {"results", results}}.dump();
}

// The sounds played so far, by file name.
inline std::vector<std::string> sounds_played() {
  std::vector<std::string> out;
  for (const auto& r : platform::audio::log())
    if (r.call == "play") out.push_back(r.sound.substr(r.sound.rfind('/') + 1));
  return out;
}

// What a reel engine's fixture is made of.
template <class Main>
struct SlotSceneSetup {
  const char* scene;       // the engine's main scene
  const char* folder;      // the test folder's name
  const char* device_id;   // the settings' device id
  const char* play_path;   // the engine's play request
  const char* game_event;  // the opener of its game-event banner
  void (*register_scene)();
  Main* (*running)();
  nlohmann::json (*game_record)();
  // The reply's results when the test queued none: a plain spin at these credits.
  nlohmann::json (*idle_results)(std::int64_t credits);
};

template <class Main>
class SlotSceneTest : public app_test::AppTest {
 protected:
  explicit SlotSceneTest(const SlotSceneSetup<Main>& setup) : setup_(setup) {}

  void SetUp() override {
    namespace http = platform::http;
    namespace gp = app::util::game_process;
    folder_.emplace(setup_.folder);
    use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = setup_.device_id;
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.level = 3;
    data->player.facebook_reward = 1;  // the end banner without its share variant
    data->player.lineBetChoices = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    data->game = setup_.game_record();
    app::view::dialog::load();
    // The engine first: a banner opener it registers gives way to the recorder.
    setup_.register_scene();
    for (const char* name :
         {setup_.game_event, "level_up", "gem_result", "hilo", "boost_result", "email_award"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        shown_at.push_back(now());
        auto close = r.close;
        platform::timer::perform_with_delay(kRecordedCloseMs, [close](const auto&) { close(); });
        return gp::Opened(true);
      });
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    net().route("POST", setup_.play_path, queued_replies(replies, [this] {
                  return http::Reply::answer(spin_reply(setup_.idle_results(data->player.credits)));
                }));
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  // Enters the scene with the session record as it stands.
  void enter() {
    platform::scenes().goto_scene(setup_.scene, {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(slot()) << dump();
  }
  Main* slot() const { return setup_.running(); }

  void answer(const nlohmann::json& r) {
    replies.push_back(platform::http::Reply::answer(spin_reply(r)));
  }
  virtual void tap_spin() = 0;
  // A spin from the console to its completion and 2.5 s of queue.
  void spin_to_end() {
    tap_spin();
    advance(2500);
  }
  std::size_t spins_sent() { return net().requests_to(setup_.play_path).size(); }
  nlohmann::json spin_body(std::size_t i) {
    return nlohmann::json::parse(net().requests_to(setup_.play_path).at(i).body);
  }

  app::Data* data = nullptr;
  std::deque<platform::http::Reply> replies;
  std::vector<std::string> shown_items;
  std::vector<double> shown_at;
  std::optional<TestFolder> folder_;

 private:
  SlotSceneSetup<Main> setup_;
};

// The same for an engine on the shared reel console.
template <class Main>
class CoreConsoleSlotTest : public SlotSceneTest<Main> {
 protected:
  using SlotSceneTest<Main>::SlotSceneTest;

  app::engine::slot_core::Console& console() const { return *this->slot()->console; }
  void tap_spin() override { this->tap(*console().play_button); }
  // Holds the spin button until automatic play starts, then lets go: one spin, AUTO on.
  void hold_spin() {
    const int touch = this->press(*console().play_button);
    this->advance(1000);
    this->release(touch);
  }
  bool locked() const { return !console().play_button->enabled(); }
  bool bar_enabled() const { return this->slot()->hud_view->store_button->button->enabled(); }
};

}  // namespace test_support
