/*
 * Runs the blackjack scene against scripted server replies and gives tests short ways to drive and
 * read it. A test queues results built by hand, enters the scene, presses buttons and advances the
 * clock until the reply and its animations have run, then reads the table, the console or the
 * recorded requests. Replies are used in the order queued, and a play request with none left gets
 * an error code, which is how tests make a request fail. The accessors dereference the running
 * table, so they need enter first and are invalid once the scene is left.
 */
#pragma once
// The blackjack table over the in-process network: a player with credits, the table's game
// record, and `/blackjack_play` answered from a queue of replies built from short card names.

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "app/app_fixture.hpp"
#include "data.hpp"
#include "engine/nuv-blackjack/lib/console.hpp"
#include "engine/nuv-blackjack/lib/dealer.hpp"
#include "engine/nuv-blackjack/lib/player.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/scene.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/game_process.hpp"
#include "view/dialog.hpp"

namespace blackjack_test {

using nlohmann::json;
namespace http = platform::http;
namespace gp = app::util::game_process;
namespace bj = app::engine::nuv_blackjack;
using bj::lib::ButtonName;

// "P0:h10" a player card of hand 0, "D:s9" a dealer card.
inline json card(const std::string& text) {
  // The colon parts owner from face, and the face is one suit letter followed by the number.
  // "P0:h10" gives owner P0, suite h and index 10. A text without digits after the letter makes
  // stoi throw.
  const auto colon = text.find(':');
  const std::string who = text.substr(0, colon), face = text.substr(colon + 1);
  json c = {{"suite", face.substr(0, 1)}, {"index", std::stoi(face.substr(1))}};
  if (who == "D") {
    // A dealer card carries no hand_index, since that numbers the player's hands after a split.
    c["player"] = "dealer";
  } else {
    c["player"] = "player";
    c["hand_index"] = std::stoi(who.substr(1));
  }
  return c;
}

// A `blackjack_result` with the given cards and fields.
inline json hand(const std::string& action, const std::vector<std::string>& cards,
                 json fields = json::object()) {
  json list = json::array();
  for (const auto& c : cards) list.push_back(card(c));
  json r = {{"status", "open"}, {"action", action}, {"card_list", list}, {"win", 0}};
  // Fields are laid over the defaults last, so a test can add a key or replace one, as when status
  // becomes complete.
  for (auto& [k, v] : fields.items()) r[k] = v;
  return r;
}

// Without credits the player record is left out altogether, so the reply says nothing about the
// balance.
inline std::string answer(const json& result, std::optional<std::int64_t> credits = {}) {
  json reply = {{"code", "success"}, {"blackjack_result", result}};
  if (credits) reply["player"] = {{"credits", *credits}};
  return reply.dump();
}

// Each test starts with 1000 credits and a single bet step, so the stake is 25 unless the test
// widens the choices before enter.
class BlackjackTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("bv-blackjack");
    test_support::use_folders_in(folder_->path());
    app::parameter().url = "http://127.0.0.1:9";
    app::parameter().device_id = "dev-bj";
    data = &app().make_data();
    data->player.credits = 1000;
    data->player.lineBetChoices = {1};
    data->game = json{{"id", 11}, {"index", "twentyonestandard"}, {"type", "card"}};
    app::view::dialog::load();
    for (const char* name : {"level_up", "gem_result", "view.game_event", "hilo"})
      gp::register_opener(name, [this, name = std::string(name)](const gp::Request& r) {
        // Openers record what was asked for and close at once, so the queue moves on without a
        // dialog in the way. A request's kind is preferred to the opener's name, which is how
        // "bigwin" appears in the list.
        shown.push_back(r.kind.empty() ? name : r.kind);
        r.close();
        return gp::Opened(true);
      });
    bj::main::register_scene();
    platform::scenes().register_scene("scene.transition",
                                      [] { return std::make_unique<platform::Scene>(); });
    net().route("POST", "/session/start", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success","id_session":5})");
    });
    // Replies are taken when a request is made, so a test can go on queueing after SetUp.
    net().route("POST", "/blackjack_play", test_support::queued_replies(replies, [] {
                  return http::Reply::answer(R"({"code":"error"})");
                }));
    // Other paths get a bare success, so side requests do not disturb a test about play requests.
    net().route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  }
  void TearDown() override {
    platform::scenes().drop_all();
    platform::files::configure({});
  }

  void enter() {
    // The scene is handed the pointer itself, so test and table share one record and a test can
    // change the credits in the middle of a hand.
    platform::scenes().goto_scene(std::string(bj::main::kSceneName),
                                  {platform::SceneEffect::None, 0, std::any(data)});
    advance(50);
    ASSERT_TRUE(table()) << dump();
  }
  bj::main::MainObject* table() const { return bj::main::running(); }
  bj::lib::Console& console() const { return *table()->console; }
  platform::Button& button(ButtonName n) const { return console().button(n); }
  // Whether the button shows and responds.
  bool live(ButtonName n) const { return button(n).visible && button(n).enabled(); }
  void press(ButtonName n) { tap(button(n)); }
  // The delay is counted from the press. Its default is the 100 that opens many of the waits in
  // the tests.
  void queue(const json& result, std::optional<std::int64_t> credits = {}, double ms = 100) {
    replies.push_back(http::Reply::answer(answer(result, credits)).after(ms));
  }
  void queue_raw(const std::string& body, double ms = 100) {
    replies.push_back(http::Reply::answer(body).after(ms));
  }
  std::size_t plays() { return net().requests_to("/blackjack_play").size(); }
  // Counts from 0 in the order sent, and throws if fewer requests were made.
  json play(std::size_t i) { return json::parse(net().requests_to("/blackjack_play").at(i).body); }
  // The x of each card picture of a hand.
  static std::vector<float> xs(const bj::lib::Hand& h) {
    std::vector<float> out;
    // The value -9999 marks a card that is in the hand but has no picture yet.
    for (const auto& c : h.card_list) out.push_back(c->view ? c->view->x : -9999);
    return out;
  }
  bj::lib::Hand& player_hand(std::size_t k) const { return *table()->player->hand_list.at(k); }
  bj::lib::Hand& dealer_hand() const { return *table()->dealer->hand; }
  // The y of each chip in the stack, bottom first, and its denominations.
  static std::vector<std::pair<std::string, float>> chips(const platform::Group& stack) {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& c : stack.children()) {
      const std::string src = c->source;
      const auto at = src.rfind("chip-");
      // Cuts the denomination out of the picture name: 5 characters of "chip-" in front and 4 of
      // extension behind make the 9, so "chip-25.png" leaves "25".
      out.push_back({src.substr(at + 5, src.size() - at - 9), c->y});
    }
    return out;
  }

  app::Data* data = nullptr;
  std::deque<http::Reply> replies;
  std::vector<std::string> shown;
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace blackjack_test
