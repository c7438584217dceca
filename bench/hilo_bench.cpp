// Frame cost of the hi-lo double-up during a won count-up over a busy game scene, against
// plain SDL_RenderCopy calls of the same textures in the same run.
//
// BM_HiloCountUp/N   N scene objects under the game; the virtual clock is held at the moment
//                    the amount counts up after a correct guess. Counters: the frame's time,
//                    the plain-copy time and their ratio (target at most 1.2).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"

namespace {

using namespace platform;

// A game scene's worth of pictures under the dialog: stand-in symbols and texts.
void build_scene(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> px(0, 960), py(0, 640);
  Group* layer = stage().scene_layer().get();
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      auto img = display::new_image(layer, "assets/slot/symbol-" + std::to_string(i % 12) + ".png",
                                    96, 96);
      img->x = px(rng), img->y = py(rng);
    } else {
      TextOptions opt;
      opt.text = std::to_string(i * 37);
      opt.font = "GothamBoldCondensed";
      opt.size = 24;
      auto t = display::new_text(layer, opt);
      t->x = px(rng), t->y = py(rng);
    }
  }
}

void BM_HiloCountUp(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  net.route("POST", "/hilo_round", [](const http::RecordedRequest&) {
    return http::Reply::answer(R"({"code":"success","hilo_result":1})");
  });
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  Renderer& r = *renderer;
  stage().clear();
  app::Data data;
  build_scene(static_cast<int>(state.range(0)));
  auto hud = app::view::hud::init(app::Parameter::typeGame, data);
  stage().scene_layer()->insert(hud);
  auto game = app::view::dialog::hilo_play(data, hud, {}, 40000, {});
  runtime().advance(400);  // the first card is dealt
  std::shared_ptr<DisplayObject> question;
  display::walk(*stage().top_layer(), [&](const DisplayObject& o, int) {
    if (o.name == "hilo_question") question = const_cast<DisplayObject&>(o).shared_from_this();
  });
  if (!question) std::abort();
  const Point c = question->local_to_content({0, 0});
  const int id = input().new_touch_id();
  input().touch(TouchPhase::Began, c, id);
  input().touch(TouchPhase::Moved, {c.x, c.y - 40}, id);
  input().touch(TouchPhase::Ended, {c.x, c.y - 40}, id);
  runtime().advance(1420);  // verdict, flip, correct frame: the amount counts up now
  // One pixel of change per frame, so that every frame is drawn in full.
  auto mover = display::new_rect(stage().scene_layer().get(), 100, 2, 2, 2);
  bench_support::time_tree_against_plain(state, r, [&] { mover->x = mover->x == 100 ? 101 : 100; });
  game->remove_self();
  stage().clear();
  http::shutdown();
}
BENCHMARK(BM_HiloCountUp)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
