// Frame cost of the blackjack table while split hands settle (both hands' cards growing, the
// dealer's cards, the badges' labels sliding in), against plain SDL_RenderCopy calls of the
// same textures in the same run.
//
// BM_SplitHandsSettling   split eights stood out against a dealer who draws to 17, held at
//                         the moment the won badges slide in. Counters: the frame's time, the
//                         plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/nuv-blackjack/lib/dealer.hpp"
#include "engine/nuv-blackjack/lib/player.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace bj = app::engine::nuv_blackjack;

json card(const std::string& who, const std::string& suite, int index) {
  json c = {{"suite", suite}, {"index", index}};
  if (who == "D") {
    c["player"] = "dealer";
  } else {
    c["player"] = "player";
    c["hand_index"] = who == "P1" ? 1 : 0;
  }
  return c;
}

std::string reply(json result) {
  return json{{"code", "success"}, {"blackjack_result", std::move(result)}}.dump();
}

void BM_SplitHandsSettling(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  std::deque<std::string> replies = {
      reply({{"status", "open"},
             {"action", "deal"},
             {"card_list",
              {card("P0", "h", 8), card("D", "s", 10), card("P0", "d", 8), card("D", "c", 6)}},
             {"player_hand_list", {16}},
             {"dealer_hand", 6},
             {"option_split", true}}),
      reply({{"status", "open"},
             {"action", "split"},
             {"card_list", {card("P0", "h", 10), card("P1", "c", 10)}},
             {"player_hand_list", {18, 18}}}),
      reply({{"status", "open"}, {"action", "stand"}, {"player_hand_list", {18, 18}}}),
      reply({{"status", "complete"},
             {"action", "stand"},
             {"card_list", {card("D", "h", 9)}},
             {"player_hand_list", {18, 18}},
             {"dealer_hand", 25},
             {"win", 200},
             {"win_list", {100, 100}},
             {"push_list", {false, false}}}),
  };
  net.route("POST", "/blackjack_play", [&replies](const http::RecordedRequest&) {
    if (replies.empty()) return http::Reply::answer(R"({"code":"error"})");
    std::string body = replies.front();
    replies.pop_front();
    return http::Reply::answer(body).after(50);
  });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data& data = app::App::current().make_data();
  data.player.credits = 100000;
  data.player.lineBetChoices = {1, 2};
  data.game = json{{"id", 11}, {"index", "twentyonestandard"}, {"type", "card"}};
  bj::main::register_scene();
  scenes().register_scene("scene.transition", [] { return std::make_unique<Scene>(); });
  scenes().goto_scene(std::string(bj::main::kSceneName), {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(100);
  bj::main::MainObject* table = bj::main::running();
  if (!table) std::abort();
  table->deal();
  runtime().advance(1500);
  table->split();
  runtime().advance(900);
  table->stand();
  runtime().advance(300);
  table->stand();
  runtime().advance(50 + 1000 + 850 + 40);  // the third dealer card landed, results shown
  // What moves while the hands settle: the badges' labels and every card's size.
  std::vector<ObjectPtr> labels, cards;
  for (const auto& hand : table->player->hand_list) {
    if (hand->textbox) labels.push_back(hand->textbox);
    for (const auto& c : hand->card_list)
      if (c->view) cards.push_back(c->view);
  }
  for (const auto& c : table->dealer->hand->card_list)
    if (c->view) cards.push_back(c->view);
  if (labels.size() != 2) std::abort();
  int tick = 0;
  bench_support::time_tree_against_plain(state, r, [&] {
    const float phase = static_cast<float>(tick++ % 8) / 8;
    for (auto& l : labels) l->x += tick % 2 == 0 ? -1.f : 1.f;
    for (auto& c : cards) c->x_scale = c->y_scale = 1.5f - 0.5f * phase;
  });
  scenes().drop_all();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_SplitHandsSettling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
