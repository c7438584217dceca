// Frame cost of the busiest keno frame: flintkeno's draw with every one of its 20 balls built
// (19 landed or flying, the last special ball leaving) while the creature breathes fire over
// the card, against the same draw calls made again in plain SDL in the same run.
//
// BM_FlintFireDraw   the frame held at the fire-ball's flight, its sprites stepping through
//                    their frames. Counters: the frame's time, the plain-SDL time and their
//                    ratio (target at most 1.2), and the copies of a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/korvane-keno/main.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace {

using namespace platform;
using nlohmann::json;
namespace keno = app::engine::korvane_keno;

// Picks 1 to 10; the draw hits 1 to 8 on balls 1 to 6 and on the special balls 19 and 20.
json play_reply() {
  json balls = json::array();
  const int hits_at[] = {1, 2, 3, 4, 5, 6, 19, 20};
  int hit = 1, miss = 41;
  for (int pos = 1; pos <= 20; ++pos) {
    const bool is_hit = std::find(std::begin(hits_at), std::end(hits_at), pos) != std::end(hits_at);
    balls.push_back({{"index", is_hit ? hit++ : miss++}, {"matched", is_hit}});
  }
  return {{"code", "success"},
          {"keno_result",
           {{"ball_list", balls},
            {"win", 250},
            {"bet", 25},
            {"match_count", 8},
            {"special_win", false},
            {"special_multiplier", 3},
            {"awards", json::array()}}},
          {"player", {{"credits", 1'000'000}}}};
}

void BM_FlintFireDraw(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  const std::string reply = play_reply().dump();
  net.route("POST", "/keno_play",
            [reply](const http::RecordedRequest&) { return http::Reply::answer(reply); });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  audio::init(audio::Backend::Recording);
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  stage().clear();
  app::Data& data = app::App::current().make_data();
  data.player.credits = 1'000'000;
  data.player.lineBetChoices = {1};
  data.game = bench_support::keno_record();
  keno::register_scene();
  scenes().goto_scene(std::string(keno::kSceneName), {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(800);  // the opening quick pick is over
  keno::KenoMain* main = keno::running();
  if (!main) std::abort();
  main->card_clear();
  for (int n = 1; n <= 10; ++n) main->card->spot_add(n, false);
  main->play();
  runtime().advance(50);  // the reply: every ball is built
  // Ball 20 leaves 18 x 200 + 1000 + 200 ms after the launch; its fire-ball flies 350 ms.
  runtime().advance(18 * 200 + 1000 + 200 + 120);
  std::vector<SpritePtr> sprites;
  display::walk(*main->view->parent(), [&](const DisplayObject& o, int) {
    if (auto* s = dynamic_cast<const Sprite*>(&o); s && s->effectively_visible())
      sprites.push_back(std::static_pointer_cast<Sprite>(
          std::const_pointer_cast<DisplayObject>(o.shared_from_this())));
  });
  int frame = 0;
  bench_support::time_tree_against_plain(state, *renderer, [&] {
    frame += 1;
    for (auto& s : sprites) s->set_frame(frame % std::max(1, s->num_frames()) + 1);
  });
  state.counters["balls"] = static_cast<double>(main->launcher->ball_list.size());
  state.counters["sprites"] = static_cast<double>(sprites.size());
  scenes().drop_all();
  stage().clear();
  audio::quit();
  http::shutdown();
}
BENCHMARK(BM_FlintFireDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
