// Frame cost of the video-poker table while the five dealt cards turn over above the pay table,
// against plain SDL_RenderCopy calls of the same textures in the same run.
//
// BM_FiveFlipsOverThePayTable   a dealt hand of jacks with its five faces turning 200 ms apart
//                               and the evaluation's banner and pay-table line; each iteration
//                               steps the virtual clock by one frame through that second and a
//                               half, then starts the deal's steps again. Counters: the frame's
//                               time, the plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/hand.hpp"
#include "engine/frenn-videopoker/main.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace {

using namespace platform;
namespace vp = app::engine::frenn_videopoker;
using nlohmann::json;

json cards() {
  json out = json::array();
  for (const auto& [suite, index] : {std::pair{"h", 3}, {"c", 11}, {"d", 5}, {"s", 11}, {"c", 9}})
    out.push_back({{"suite", suite}, {"index", index}});
  return out;
}

void BM_FiveFlipsOverThePayTable(benchmark::State& state) {
  http::InProcessBackend& net = http::use_in_process_backend();
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data& data = app::App::current().make_data();
  data.player.credits = 1'000'000'000;
  data.game = json{{"index", "jacksorbetter"}, {"id", 12}, {"type", "card"}};
  const std::string deal_reply = json{
      {"code", "success"},
      {"jacksorbetter_result",
       {{"status", "deal"},
        {"initial_hand", cards()},
        {"initial_hand_evaluation", 1},
        {"win", 0}}}}.dump();
  net.route("POST", "/jacksorbetter_play",
            [&](const http::RecordedRequest&) { return http::Reply::answer(deal_reply); });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  vp::register_scene();
  scenes().goto_scene(std::string(vp::kSceneName), {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(100);
  vp::MainObject* main = vp::running();
  if (!main) std::abort();
  const auto deal = [&] {
    main->deal();
    runtime().advance(0);
  };
  deal();
  constexpr int kFramesPerHand = 90;  // 1.5 s: the flips, the evaluation and a little after
  int frame = 0;
  bench_support::time_tree_against_plain(state, r, [&] {
    if (++frame == kFramesPerHand) {
      frame = 0;
      deal();
    }
    runtime().frames(1);
  });
  scenes().drop_all();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_FiveFlipsOverThePayTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
