// Frame cost of the profile's competition panel with a full leaderboard and a running
// countdown, against plain SDL_RenderCopy calls of the same textures in the same run.
//
// BM_CompetitionPanel/N   the panel with N leaderboard rows over the profile background, the
//                         countdown ticking. Counters: the frame's time, the plain-copy time
//                         and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "view/competition.hpp"
#include "view/hud.hpp"

namespace {

using namespace platform;
using nlohmann::json;

void BM_CompetitionPanel(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  net.route("POST", "/competition_time", [](const http::RecordedRequest&) {
    return http::Reply::answer(R"({"code":"success","time_remaining":90061})");
  });
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data data;
  data.player.credits = 123456;
  const auto& p = app::parameter();
  stage().scene_layer()->insert(app::assets::gui::profile::background_image(p.halfW, p.halfH));
  auto hud = app::view::hud::init(app::Parameter::typeProfile, data);
  stage().scene_layer()->insert(hud);
  json list = json::array();
  for (int i = 0; i < state.range(0); ++i)
    list.push_back(
        {{"username", "Player " + std::to_string(i + 1)}, {"credit_played", 9000000 - i * 1234}});
  data.competition = json{{"player", {{"credit_played", 4567890}}}, {"list", list}};
  auto panel = app::view::competition::list(data);
  if (!panel) std::abort();
  panel->x = p.halfW;
  panel->y = p.halfH;
  stage().scene_layer()->insert(panel);
  runtime().advance(1100);  // the countdown shows its digits
  // Each frame is one countdown tick: a new time display.
  bench_support::time_tree_against_plain(state, r, [] { runtime().advance(1000); });
  panel->remove_self();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_CompetitionPanel)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
