// Pictures of the dialogs and banners for review: written only when BRIMVALE_SHOTS_DIR names a
// folder, skipped otherwise.

#include <cstdlib>

#include "dialog_fixture.hpp"
#include "platform/render.hpp"
#include "view/game_event.hpp"

namespace {

using namespace dialog_test;
namespace dialog = app::view::dialog;

// Brings dialogs to chosen moments and saves each as a PNG in dir_. Apart from pressing a button,
// the tests check only that the file was written; the look has to be judged by eye.
class DialogShots : public DialogTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    // An unset and an empty variable both skip. The macro returns from SetUp, so the base fixture
    // is not set up and the test body does not run.
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    DialogTest::SetUp();
    data->player.credits = 125000;
    data->player.gems = 42;
    hud->update_credit(125000);
    // The figures give cards with one, two and three rows: package 1 has credits only, package 2
    // adds boost, package 3 has 180000 credits, 45 boost, 15 gems and the price $17.99.
    for (int n = 1; n <= 4; ++n)
      add_product("package." + std::to_string(n),
                  {{"credit", 20000 * n * n},
                   {"boost", n > 1 ? 15 * n : 0},
                   {"gem", n > 2 ? 5 * n : 0},
                   {"price_view", "$" + std::to_string(2 * n * n - 1) + ".99"}});
    for (int n = 1; n <= 4; ++n)
      add_product("booster." + std::to_string(n),
                  {{"boost", 15 * n}, {"price_view", "$" + std::to_string(n) + ".99"}});
  }
  // Draws the stage as it stands without moving the clock, so the caller advances first.
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  // Run between shots, or the next picture would still show the previous dialog.
  void clear_top() {
    auto top = platform::stage().top_layer();
    while (top->num_children() > 0) top->children().back()->remove_self();
  }
  std::string dir_;
};

TEST_F(DialogShots, Dialogs) {
  dialog::store(*data, "1", &data->player, hud);
  advance(100);
  shot("credit_store");
  clear_top();

  dialog::boost(*data, hud);
  advance(100);
  shot("boost_store");
  clear_top();

  data->game_list = json{
      {"slot", json::array({{{"index", "slot1"}}, {{"index", "slot2"}}, {{"index", "slot3"}}})}};
  data->player.level = 3;
  dialog::level_up(*data, {{"credits", 25000}, {"boost_time", 90}}, data->player, {});
  advance(100);
  shot("level_up");
  clear_top();

  dialog::email_award(*data, hud, {{"credit_award", 1000}, {"gem_award", 5}, {"boost_award", 30}},
                      {});
  // The picture is taken after OK has been pressed, not of the award as it first opens.
  press(text_of("OK_BUTTON"));
  advance(100);
  shot("email_error");
  clear_top();

  answer("/bonus_time", R"({"code":"success","time_total":14400,"time_remaining":3723})");
  auto countdown = dialog::bonus(*data, hud);
  // The countdown is returned rather than found on the top layer, so the test places it and
  // removes it itself. Read as seconds, 3723 is 1 h 2 min 3 s.
  platform::stage().scene_layer()->insert(countdown);
  advance(1100);
  shot("led_clock");
  countdown->remove_self();
}

TEST_F(DialogShots, HiloAndBanners) {
  // A fixed seed keeps anything drawn from this generator the same from run to run.
  app::util::functions::random_generator().seed(3);
  answer("/boost_update", R"({"code":"success","player":{"boost_active":0}})");
  dialog::hilo_intro(*data, hud, 4000, {});
  advance(100);
  shot("hilo_offer");
  clear_top();

  // Counts rounds across both games below: requests one to four win and later ones lose. The four
  // swipes of the first game use up the wins, so the single swipe of the second game loses.
  auto queue = std::make_shared<int>(0);
  net().route("POST", "/hilo_round", [queue](const http::RecordedRequest&) {
    return http::Reply::answer((*queue)++ < 4 ? R"({"code":"success","hilo_result":1})"
                                              : R"({"code":"success","hilo_result":0})");
  });
  // Looks the question up afresh on each call, then waits for the round to play out before the
  // next swipe. Without a question it only waits.
  auto swipe_up = [&] {
    auto q = find_if([](const platform::DisplayObject& d) { return d.name == "hilo_question"; });
    if (q) drag(*q, {0, -40}, 5);
    advance(1700);
  };
  dialog::hilo_play(*data, hud, {}, 4000, {});
  advance(400);
  for (int i = 0; i < 4; ++i) swipe_up();
  advance(500);
  shot("hilo_won");
  clear_top();

  dialog::hilo_play(*data, hud, {}, 4000, {});
  advance(400);
  swipe_up();
  advance(1000);
  shot("hilo_lost");
  clear_top();

  app::view::game_event::dialog(*data, hud, {}, "bigwin", 1250000, std::nullopt);
  advance(700);
  shot("bigwin_mid_count");
  clear_top();

  app::view::game_event::dialog(*data, hud, {}, "freespin_share_end", 48000, 12);
  advance(100);
  shot("share_banner");
  clear_top();
}

}  // namespace
