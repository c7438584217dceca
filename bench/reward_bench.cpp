// Frame cost of the gift-card category dialog, its grid full of cards, over a lobby's worth of
// pictures with the header bar and the featured strip, against plain SDL_RenderCopy calls of
// the same textures in the same run.
//
// BM_RewardCategoryDialog/N   N lobby objects under the dialog. Counters: the frame's time,
//                             the plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"
#include "view/hud.hpp"
#include "view/reward.hpp"

namespace {

using namespace platform;
using nlohmann::json;

// The lobby under the dialog: its background, game tiles and their captions.
void build_lobby(int n) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> px(0, 960), py(0, 640);
  Group* layer = stage().scene_layer().get();
  display::new_image(layer, "assets/lobby/background.png", 960, 640)->x = 480;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      auto img = display::new_image(
          layer, "assets/game_list/game" + std::to_string(i % 9) + "-default.png", 190, 142);
      img->x = px(rng), img->y = py(rng);
    } else {
      TextOptions opt;
      opt.text = "GAME " + std::to_string(i);
      opt.font = "GothamBoldCondensed";
      opt.size = 20;
      auto t = display::new_text(layer, opt);
      t->x = px(rng), t->y = py(rng);
    }
  }
}

json catalogue() {
  json list = json::array();
  for (int i = 1; i <= 8; ++i)
    list.push_back({{"id", i},
                    {"sku", "sku" + std::to_string(i)},
                    {"name", "Gift card " + std::to_string(i)},
                    {"logo", "rewards/card-" + std::to_string(i) + ".png"},
                    {"description", "A gift card."},
                    {"cost", 400 * i},
                    {"value", 10 * i},
                    {"value_view", "$" + std::to_string(10 * i)},
                    {"category", i % 5},
                    {"featured", i % 2 == 0}});
  return list;
}

void BM_RewardCategoryDialog(benchmark::State& state) {
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data& data = app::App::current().make_data();
  data.reward_list = catalogue();
  build_lobby(static_cast<int>(state.range(0)));
  auto hud = app::view::hud::init(app::Parameter::typeLobby, data);
  stage().scene_layer()->insert(hud);
  app::view::reward::unload();
  app::view::reward::init(data, hud);
  stage().scene_layer()->insert(app::view::reward::featured_view());
  auto dialog = app::view::reward::category_view();
  runtime().advance(100);
  // One pixel of change per frame, so that every frame is drawn in full.
  auto mover = display::new_rect(stage().scene_layer().get(), 100, 2, 2, 2);
  bench_support::time_tree_against_plain(state, r, [&] { mover->x = mover->x == 100 ? 101 : 100; });
  dialog->remove_self();
  if (auto grid = app::view::reward::view_scroller()) grid->remove_self();
  app::view::reward::unload();
  stage().clear();
}
BENCHMARK(BM_RewardCategoryDialog)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
