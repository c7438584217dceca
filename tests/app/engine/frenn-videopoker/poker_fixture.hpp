/*
 * Gives the scene tests a playable table whose server, sound and dialogs the test controls and
 * reads back. The free functions write the server's JSON; answer() and answer_raw() put it in
 * `replies`, and the play route draws on that list when a button press sends a request. enter()
 * starts the scene on the shared `data` record and has to come before main(), console(), hand() or
 * card() are used, since they look up the running scene. A hand then goes through dealt(), taps on
 * cards, a queued answer and draw(), and the list-returning helpers report what is visible.
 */
#pragma once
// The video-poker scene over the in-process network: a session record with a player and the
// jacksorbetter game record, the scene registered, the queue's dialogs replaced by recorders,
// the recording audio backend, and `/jacksorbetter_play` answered from a list the test fills.

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/console.hpp"
#include "engine/frenn-videopoker/lib/hand.hpp"
#include "engine/frenn-videopoker/lib/paytable.hpp"
#include "engine/frenn-videopoker/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "support/led_digits.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace poker_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace vp = app::engine::frenn_videopoker;
using test_support::shown;

inline constexpr double kReplyMs = 10;  // every scripted reply comes this long after its request
inline constexpr double kFrame = 17;    // a transition's end shows on the next frame

// "h3 c11 ..." as the server's card list.
inline json cards(const std::string& text) {
  json out = json::array();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    // The substring may run on into later cards, because std::stoi stops at the space: in "h3 c11
    // d5 s11" the card at 7 ends at 9, so substr(8, 9) is "5 s11" and reads as 5.
    out.push_back({{"suite", text.substr(at, 1)}, {"index", std::stoi(text.substr(at + 1, end))}});
    at = end + 1;
  }
  return out;
}

inline json deal_result(const std::string& hand, int rank = 0, std::int64_t win = 0) {
  return {{"status", "deal"},
          {"initial_hand", cards(hand)},
          {"initial_hand_evaluation", rank},
          {"win", win}};
}

inline json draw_result(const std::string& hand, int rank = 0, json winners = json::array(),
                        std::int64_t win = 0, json awards = json::array()) {
  return {{"status", "draw"},
          {"final_hand", cards(hand)},
          {"final_hand_evaluation", rank},
          {"draw_winners_position", std::move(winners)},
          {"win", win},
          {"awards", std::move(awards)}};
}

inline std::string reply(const json& result, std::int64_t credits) {
  return json{
      {"code", "success"}, {"jacksorbetter_result", result}, {"player", {{"credits", credits}}}}
      .dump();
}

inline std::vector<std::string> sounds_played() {
  std::vector<std::string> out;
  // A sound without a folder keeps its whole name, since npos + 1 wraps to 0.
  for (const auto& r : platform::audio::log())
    if (r.call == "play") out.push_back(r.sound.substr(r.sound.find_last_of('/') + 1));
  return out;
}

class VideoPokerTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-poker-scene");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(platform::audio::init(platform::audio::Backend::Recording));
    auto& p = app::parameter();
    p.url = "http://127.0.0.1:9";
    p.device_id = "dev-poker";
    data = &app().make_data();
    data->player.credits = 10000;
    data->player.level = 3;
    data->game = json{{"id", 12}, {"index", "jacksorbetter"}, {"type", "card"}};
    app::view::dialog::load();
    for (const char* name : {"view.game_event", "level_up", "gem_result", "hilo", "boost_result"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        // The kind is recorded when there is one, which is how "bigwin" gets into the list
        // although no opener has that name. Closing at once lets the queue go on to its next item.
        shown_items.push_back(r.kind.empty() ? name : r.kind);
        r.close();
        return gp::Opened(true);
      });
    vp::register_scene();
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":77})");
    });
    // With `replies` empty a play gets the error reply, so a test that forgets to queue an answer
    // sees the failure path.
    net().route("POST", "/jacksorbetter_play", test_support::queued_replies(replies, [] {
                  return http::Reply::answer(R"({"code":"error"})").after(kReplyMs);
                }));
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    platform::scenes().drop_all();
    platform::audio::quit();
    platform::files::configure({});
  }

  void enter() {
    platform::scenes().goto_scene(std::string(vp::kSceneName),
                                  {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    // A failed ASSERT returns from enter() alone, not from the test that called it. main() is null
    // when the scene is not running.
    ASSERT_TRUE(main()) << dump();
  }
  vp::MainObject* main() const { return vp::running(); }
  vp::lib::Console& console() const { return *main()->console; }
  vp::lib::Hand& hand() const { return *main()->hand; }
  vp::lib::Card& card(int k) const { return *hand().card(k); }

  void answer(const json& result, std::int64_t credits) {
    replies.push_back(http::Reply::answer(reply(result, credits)).after(kReplyMs));
  }
  void answer_raw(std::string body) {
    replies.push_back(http::Reply::answer(std::move(body)).after(kReplyMs));
  }
  // Lets the request under way be answered: the clock then stands at its reply.
  void until_answered() {
    // Steps of one millisecond stop the clock at the reply itself, so later advance() calls count
    // from there. The limit of 1000 steps ends the loop if a reply does not come.
    for (int i = 0; i < 1000 && http::in_flight() > 0; ++i) advance(1);
  }
  // Presses DEAL, or DRAW, and lets its reply arrive.
  void deal() {
    tap(*console().deal_button);
    until_answered();
  }
  void draw() {
    tap(*console().draw_button);
    until_answered();
  }
  // A deal of `hand` answered and laid out, ready for holds.
  void dealt(const std::string& cards_text, int rank = 0) {
    // The balance is worked out before DEAL is pressed: 10000 - 100 gives 9900, the same figure
    // the client reaches by taking the stake itself.
    answer(deal_result(cards_text, rank), data->player.credits - main()->bet_value);
    deal();
    advance(vp::kEvaluationMs + kFrame);
  }
  bool ready() const {
    return console().deal_button->visible && console().deal_button->enabled() &&
           console().bet_increase_button->enabled() && bar_enabled();
  }
  bool bar_enabled() const { return main()->hud_view->store_button->button->enabled(); }
  std::size_t plays_sent() { return net().requests_to("/jacksorbetter_play").size(); }
  json play_body(std::size_t i) {
    // Plays are counted from 0 across the whole test, so after one deal the first draw is 1. A
    // missing play makes at() throw.
    return json::parse(net().requests_to("/jacksorbetter_play").at(i).body);
  }
  std::vector<int> winner_marks() const {
    std::vector<int> out;
    for (int k = 1; k <= 5; ++k)
      if (hand().card(k)->win_rect->visible) out.push_back(k);
    return out;
  }
  std::vector<int> faces_up() const {
    std::vector<int> out;
    for (int k = 1; k <= 5; ++k)
      if (hand().card(k)->face_up()) out.push_back(k);
    return out;
  }
  std::vector<int> lines_shown() const {
    std::vector<int> out;
    // Rows count from 1 at the top of the list. The tests pair rank 1 with row 9, rank 6 with row
    // 4 and rank 7 with row 3, that is, 10 minus the rank.
    for (int r = 1; r <= 9; ++r)
      if (main()->paytable->winline_list[static_cast<std::size_t>(r - 1)]->visible)
        out.push_back(r);
    return out;
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown_items;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace poker_test
