#pragma once
// The bonus scene entered as the slot scene leaves it: a session record whose `game_result`
// holds a spin with a `bonus_award`, `game_continue` set, the recording audio backend, a game
// server answering `/boost_update`, and a stand-in slot scene that counts its visits.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "engine/korvane-vorlanbox/lib/console.hpp"
#include "engine/korvane-vorlanbox/lib/pack.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

namespace vorlanbox_test {

namespace vb = app::engine::korvane_vorlanbox;
namespace http = platform::http;
namespace audio = platform::audio;
using nlohmann::json;

inline constexpr const char* kResetKey = "boostreset-test-key";
// The reel scene the bonus is registered to go back to.
inline constexpr const char* kSlotSceneName = "engine.korvane-slot.main";

// The slot scene as far as the bonus sees it: a scene of that name.
class SlotStandIn : public platform::Scene {
 public:
  explicit SlotStandIn(int& visits) : visits_(visits) {}
  void create(const platform::SceneEvent&) override { ++visits_; }

 private:
  int& visits_;
};

// 24 distinct multipliers: entry n (1-based) is 10 n.
inline std::vector<std::int64_t> distinct_list() {
  std::vector<std::int64_t> out;
  for (int n = 1; n <= 24; ++n) out.push_back(10 * n);
  return out;
}

class VorlanboxTest : public ::testing::Test, public app_test::AppFixture {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-vorlanbox-test");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(audio::init(audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.boost_reset = kResetKey;
    data = &app().make_data();
    vb::register_scene(kSlotSceneName);
    platform::scenes().register_scene(
        kSlotSceneName, [this] { return std::make_unique<SlotStandIn>(slot_visits); });
    reset_answer(R"({"code":"success","player":{"boost_active":0}})");
  }
  void TearDown() override {
    platform::scenes().drop_all();
    audio::quit();
    platform::files::configure({});
  }

  void reset_answer(std::string body, double delay = 0) {
    net().route("POST", "/boost_update", [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }

  // Sets the spin the slot scene hands over: its award and a win of 500.
  void hand_over(const std::vector<std::int64_t>& list, int index) {
    json award = {{"list", list}, {"index", index}, {"value", 0}, {"win", 0}};
    if (index >= 0 && index < static_cast<int>(list.size()))
      award["value"] = list[static_cast<std::size_t>(index)];
    hand_over(award);
  }
  void hand_over(const json& award) {
    data->game = json{{"index", "pelmora"}, {"id", 7}};
    data->game_result = json{{"win", 500}, {"bet", 25}, {"bonus_award", award}};
    data->game_continue = true;
  }

  // Enters the bonus with the reveal order seeded by `seed` (the shuffle reads the clock).
  void enter(unsigned seed = 1) {
    platform::set_virtual_wall_start(1'800'000'000.0 + seed * 10.0);
    platform::scenes().goto_scene(vb::kSceneName, {platform::SceneEffect::None, 0, std::any(data)});
    frames(1);
  }

  vb::MainObject& main() {
    vb::MainObject* m = vb::running();
    if (!m) throw std::runtime_error("the bonus scene is not running");
    return *m;
  }
  vb::lib::Safe& safe(int n) { return main().vault->safe(n); }
  platform::Point at(int n) { return {safe(n).view->x, safe(n).view->y}; }

  // Presses console pair n (the button shown of the pair).
  void choose(int n) {
    auto& pair = main().console->button_list[static_cast<std::size_t>(n - 1)];
    auto& shown = pair.normal->visible ? pair.normal : pair.highlight;
    tap(*shown->button);
  }
  // Taps the safe at position p of the single-pick list.
  void pick(int p) {
    const int n = main().safe_selection_list.at(static_cast<std::size_t>(p - 1));
    tap(*safe(n).sprite);
  }

  // The glows begun since the log was cleared, by safe number.
  std::vector<int> glowing() {
    std::vector<int> out;
    for (int n = 1; n <= 24; ++n)
      if (safe(n).sprite->sequence() == "glowsafe" && safe(n).sprite->is_playing())
        out.push_back(n);
    return out;
  }
  int sends(const std::string& path) { return static_cast<int>(net().requests_to(path).size()); }
  json award() { return (*data->game_result)["bonus_award"]; }

  app::Data* data = nullptr;
  int slot_visits = 0;

 private:
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace vorlanbox_test
