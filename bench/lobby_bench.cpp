// Frame cost of the lobby's game list and featured gift-card strip, against plain
// SDL_RenderCopy calls of the same textures in the same run.
//
// BM_LobbyList/N   a slot list of N games (every kind of tile) over the lobby background, with a
//                  strip of 12 featured cards. Counters: the frame's time, the plain-copy time
//                  and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/widgets.hpp"
#include "view/game.hpp"
#include "view/hud.hpp"
#include "view/reward.hpp"

namespace {

using namespace platform;
using nlohmann::json;

json games(int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i) {
    json g{{"index", "title" + std::to_string(i)},
           {"version", "1.0"},
           {"level_required", i % 4 == 3 ? 99 : 1},
           {"enabled", {{"mobile", true}}},
           {"display", {{"mobile", i % 4 != 2}}}};
    list.push_back(g);
  }
  return list;
}

json cards(int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i)
    list.push_back({{"id", i},
                    {"sku", "sku" + std::to_string(i)},
                    {"name", "Card " + std::to_string(i)},
                    {"logo", "card" + std::to_string(i % 5) + ".png"},
                    {"description", "A card"},
                    {"cost", 100 + i},
                    {"value", 10},
                    {"category", "misc"},
                    {"featured", true}});
  return list;
}

void BM_LobbyList(benchmark::State& state) {
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data data;
  data.player.level = 10;
  data.player.level_game_requirement = 1;
  data.game_list = json{{"slot", games(static_cast<int>(state.range(0)))}};
  data.reward_list = cards(12);
  data.category_index = "slot";
  Group* layer = stage().scene_layer().get();
  layer->insert(app::assets::gui::lobby::background_image(480, 320));
  auto hud = app::view::hud::init(app::Parameter::typeLobby, data);
  layer->insert(app::view::game::init(data));
  layer->insert(hud);
  app::view::reward::init(data, hud);
  if (auto strip = app::view::reward::featured_view()) layer->insert(strip);
  runtime().advance(100);
  // One pixel of change per frame, so that every frame is drawn in full.
  auto mover = display::new_rect(layer, 100, 2, 2, 2);
  bench_support::time_tree_against_plain(state, r, [&] { mover->x = mover->x == 100 ? 101 : 100; });
  app::view::reward::unload();
  stage().clear();
}
BENCHMARK(BM_LobbyList)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
