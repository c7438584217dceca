// Frame cost of the bingo scene at its busiest, against the same frame's SDL calls made again in
// plain SDL in the same run.
//
// BM_BusiestFrame   a game with all six extra balls bought: 36 balls in the masked tubes, all 13
//                   patterns animating and the four cards' win texts flashing. Plain SDL makes
//                   the frame's recorded calls again and the launcher's masked layer as the
//                   tree makes it. Counters: the frame's time, the plain-SDL time and their
//                   ratio (target at most 1.2).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app.hpp"
#include "app_bench.hpp"
#include "data.hpp"
#include "engine/pimsel-bingo/main.hpp"
#include "plain_mask.hpp"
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
namespace bingo = app::engine::pimsel_bingo::main;

json game_record() {
  json patterns = json::array(), lines = json::array();
  for (int i = 0; i < 13; ++i) {
    json cells = json::array();
    for (int k = 0; k < 15; ++k) cells.push_back((k + i) % 3 == 0 ? 1 : 0);
    patterns.push_back({{"pattern", cells}, {"paytable", 2 + i}});
    lines.push_back({{"spot_mask", 31 << (5 * (i % 3))}});
  }
  return {{"id", 13},
          {"index", "partyhall"},
          {"type", "bingo_latin"},
          {"card_count", 4},
          {"spot_count", 15},
          {"column_count", 4},
          {"draw_count", 30},
          {"draw_extra_count", 6},
          {"pattern_count", 13},
          {"pattern_list", patterns},
          {"payline_list", lines}};
}

// A reply with `balls` drawn: every card enabled and winning, anticipating every pattern it has
// not won.
std::string reply(int balls, bool extraball) {
  json draws = json::array();
  for (int n = 1; n <= balls; ++n) draws.push_back(n);
  json cards = json::array();
  for (int c = 0; c < 4; ++c) {
    json spots = json::array(), index = json::object();
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 5; ++column) {
        const int n = column * 12 + 3 * c + row + 1;
        index[std::to_string(n)] = static_cast<int>(spots.size());
        spots.push_back(n);
      }
    json won = json::array(), anticipated = json::array();
    for (int p = 0; p < 13; ++p) (p % 2 == c % 2 ? won : anticipated).push_back(p);
    cards.push_back({{"enabled", true},
                     {"bet", 62},
                     {"win", balls > 0 ? 500 : 0},
                     {"spot_list", spots},
                     {"spot_index_list", index},
                     {"payline_win_list", balls > 0 ? json{0, 1, 2} : json::array()},
                     {"pattern_win_list", balls > 0 ? won : json::array()},
                     {"pattern_anticipation_list", balls > 0 ? anticipated : json::array()}});
  }
  const json result = {{"card_list", cards},          {"card_count", 4},
                       {"draw_list", draws},          {"draw_count", balls},
                       {"win", balls > 0 ? 2000 : 0}, {"bet", 250},
                       {"extraball", extraball},      {"draw_bet", 10},
                       {"awards", json::array()}};
  return json{{"code", "success"}, {"bingo_result", result}}.dump();
}

// A masked layer drawn with SDL calls only, as bench_support::apply_cover makes it.
struct PlainLayer {
  int w, h;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_Texture* ball = nullptr;
  SDL_Texture* layer = nullptr;
  std::vector<Uint8> cover;
  std::vector<Uint32> pixels;

  PlainLayer(int width, int height) : w(std::max(1, width)), h(std::max(1, height)) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_Surface* t = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(t, nullptr, SDL_MapRGBA(t->format, 60, 120, 220, 255));
    ball = SDL_CreateTextureFromSurface(sdl, t);
    SDL_SetTextureBlendMode(ball, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(t);
    layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    cover.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
    pixels.resize(cover.size());
  }
  ~PlainLayer() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  void frame(const std::vector<SDL_FRect>& balls) {
    const SDL_Rect all{0, 0, w, h};
    SDL_SetRenderTarget(sdl, layer);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderFillRect(sdl, &all);
    for (const SDL_FRect& b : balls) SDL_RenderCopyF(sdl, ball, nullptr, &b);
    SDL_RenderReadPixels(sdl, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    bench_support::apply_cover(pixels, cover);
    SDL_UpdateTexture(layer, &all, pixels.data(), w * 4);
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(sdl, layer, &all, &all);
    SDL_RenderFlush(sdl);
  }
};

void BM_BusiestFrame(benchmark::State& state) {
  auto& net = http::use_in_process_backend();
  int balls = 0;
  net.route("POST", "/bingo_latin_play", [&balls](const http::RecordedRequest& r) {
    const std::string action = json::parse(r.body).value("action", "");
    if (action == "play") balls = 30;
    if (action == "play_extraball") balls += 1;
    return http::Reply::answer(reply(action == "game" ? 0 : balls, action == "play_extraball"));
  });
  net.route_any(
      [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
  audio::init(audio::Backend::Recording);
  auto renderer = Renderer::create_headless(960, 640);
  if (!renderer) std::abort();
  stage().clear();
  app::Data& data = app::App::current().make_data();
  data.player.credits = 1'000'000;
  data.player.lineBetChoices = {1, 2, 5, 10};
  data.game = game_record();
  bingo::register_scene();
  scenes().goto_scene(std::string(bingo::kSceneName), {SceneEffect::None, 0, std::any(&data)});
  runtime().advance(2000);
  bingo::MainObject* main = bingo::running();
  if (!main) std::abort();
  main->set_mode(app::engine::pimsel_bingo::lib::Mode::Play);
  main->play();
  runtime().advance(4000);
  for (int n = 0; n < 6; ++n) {
    main->set_mode(app::engine::pimsel_bingo::lib::Mode::PlayExtraball);
    main->play();
    runtime().advance(600);
  }
  if (main->launcher.ball_list.size() != 36) std::abort();
  // The plain side draws the frame's recorded calls and, as the tree does for the masked
  // launcher, its own masked layer of the launcher's size: the balls copied in, the layer read
  // back, multiplied by the mask's cover and put on the screen.
  const Bounds box = main->launcher.group->content_bounds();
  PlainLayer layer(static_cast<int>(box.width()), static_cast<int>(box.height()));
  std::vector<SDL_FRect> ball_boxes;
  for (const auto& ball : main->launcher.ball_list) {
    const Bounds b = ball->group->content_bounds();
    ball_boxes.push_back({b.x_min - box.x_min, b.y_min - box.y_min, b.width(), b.height()});
  }
  Renderer& r = *renderer;
  r.set_recording(true);
  for (int i = 0; i < 3; ++i) r.draw(stage());  // warm the caches
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    runtime().frames(1);
    r.draw(stage());
    auto t1 = clock::now();
    state.PauseTiming();
    auto t2 = clock::now();
    r.replay_recorded();
    layer.frame(ball_boxes);
    auto t3 = clock::now();
    state.ResumeTiming();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  bench_support::report_pair(state, "frame_us", tree_ns, plain_ns);
  state.counters["copies"] = static_cast<double>(r.recorded_copies());
  r.set_recording(false);
  state.counters["balls"] = static_cast<double>(main->launcher.ball_list.size());
  scenes().drop_all();
  stage().clear();
  audio::quit();
  http::shutdown();
}
BENCHMARK(BM_BusiestFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_app(argc, argv);
}
