// Frame cost of the case-picking bonus while twelve safes open at once over the board and the
// console, against plain SDL_RenderCopy calls of the same textures in the same run.
//
// BM_TwelveSafesOpening   the first round's half chosen, the twelve opened safes stepping
//                         through their opening frames. Counters: the frame's time, the
//                         plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/korvane-vorlanbox/lib/vault.hpp"
#include "engine/korvane-vorlanbox/main.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace {

using namespace platform;
namespace vb = app::engine::korvane_vorlanbox;

void BM_TwelveSafesOpening(benchmark::State& state) {
  http::use_in_process_backend();
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data& data = app::App::current().make_data();
  nlohmann::json list = nlohmann::json::array();
  for (int n = 1; n <= 24; ++n) list.push_back(n * 5);
  data.game = nlohmann::json{{"index", "pelmora"}, {"id", 7}};
  data.game_result = nlohmann::json{{"bonus_award", {{"list", list}, {"index", 3}}}};
  data.game_continue = true;
  vb::register_scene("engine.korvane-slot.main");
  scenes().goto_scene(vb::kSceneName, {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(1020);  // the glide is over, the guide has started
  vb::MainObject* main = vb::running();
  if (!main) std::abort();
  main->group_selection_next(2);  // TOP: safes 1 to 12 open
  runtime().advance(500);
  std::vector<SpritePtr> opening;
  for (int n = 1; n <= 12; ++n) opening.push_back(main->vault->safe(n).sprite->current());
  int frame = 0;
  bench_support::time_tree_against_plain(state, r, [&] {
    frame = frame % 37 + 1;
    for (auto& s : opening) s->set_frame(frame);
  });
  scenes().drop_all();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_TwelveSafesOpening)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
