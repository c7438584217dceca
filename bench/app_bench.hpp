#pragma once
// The benchmark programs of app screens: one Platform and one App around the whole run, or an
// App of its own with an engine's scene entered on the in-process network; and the game
// records those scenes are entered with.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "bench_main.hpp"
#include "data.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace bench_support {

// Runs the program's benchmarks inside one Platform on the virtual clock and one App.
inline int run_app(int argc, char** argv) {
  platform::Platform platform({platform::Clock::Virtual});
  app::App app;
  return run_benchmarks(argc, argv);
}

// Times every iteration of `state`: `step`, then one frame of the stage drawn through the
// display tree; then, outside the timing, `gather` (what plain SDL is to draw, when given);
// then `plain`, the same frame's drawing in plain SDL. Reports both as `report_pair` does.
inline void time_tree_beside_plain(benchmark::State& state, platform::Renderer& r,
                                   const std::function<void()>& step,
                                   const std::function<void()>& gather,
                                   const std::function<void()>& plain) {
  for (int i = 0; i < 3; ++i) r.draw(platform::stage());  // the art is painted once
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    step();
    r.draw(platform::stage());
    auto t1 = clock::now();
    if (gather) {
      state.PauseTiming();
      gather();
      state.ResumeTiming();
    }
    auto t2 = clock::now();
    plain();
    auto t3 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  report_pair(state, "frame_us", tree_ns, plain_ns);
}

// A five-reel slot record: `lines` lines through `rows` rows (line n stands on row
// (n + k) % rows of reel k) and strips of 30 whose entry i on reel k shows symbol
// (i * 5 + k) % (the symbols' count).
inline nlohmann::json slot_record(int id, const std::string& index, int lines, int rows,
                                  nlohmann::json symbols) {
  using nlohmann::json;
  const int count = static_cast<int>(symbols.size());
  json strips = json::array();
  for (int k = 0; k < 5; ++k) {
    json s = json::array();
    for (int i = 0; i < 30; ++i) s.push_back((i * 5 + k) % count);
    strips.push_back(s);
  }
  json paylines = json::array();
  for (int n = 0; n < lines; ++n) {
    json l = json::array();
    for (int k = 0; k < 5; ++k) l.push_back(((n + k) % rows) * 5 + k);
    paylines.push_back(l);
  }
  return {{"id", id},
          {"index", index},
          {"type", "slot"},
          {"line_count", lines},
          {"reel_column_count", 5},
          {"reel_row_count", rows},
          {"reel_list", strips},
          {"payline_list", paylines},
          {"symbol_list", std::move(symbols)}};
}

// bayrunner's record: 25 lines, its symbols under the names the title's art table draws.
inline nlohmann::json bayrunner_record() {
  nlohmann::json syms = nlohmann::json::array();
  for (const auto& t : app::engine::korvane_slot::generic_5x5::title_art())
    if (t.title == "bayrunner")
      for (const auto& art : t.symbols) syms.push_back({{"id", art.name}, {"display", art.name}});
  return slot_record(7, "bayrunner", 25, 3, syms);
}

// flintkeno's record: 80 spots over two cards, 2 to 10 picks, 20 balls of which the last two
// are special, and a pay table rising with the hits.
inline nlohmann::json keno_record() {
  using nlohmann::json;
  json table = json::array({json::array({0})});
  for (int p = 2; p <= 10; ++p) {
    json row = json::array();
    for (int h = 1; h <= p; ++h) row.push_back(h * 2);
    table.push_back(row);
  }
  json split = json::array();
  for (int i = 1; i <= 20; ++i) split.push_back(i >= 18 ? 50 * (i - 17) : 0);
  return {{"id", 9},
          {"index", "flintkeno"},
          {"type", "keno"},
          {"spot_count", 80},
          {"card_split", 40},
          {"pick_min", 2},
          {"pick_max", 10},
          {"ball_count", 20},
          {"special_list", {{{"index", 19}}, {{"index", 20}}}},
          {"paytable", table},
          {"paytable_split", split}};
}

// What an engine's scene is entered with.
struct SceneEntry {
  nlohmann::json game;
  std::vector<std::int64_t> bet_choices = {1, 2, 5, 10};
  double opening_ms = 3000;  // the opening count-up and the session request are over
  // Runs once the app and the network are made, before the scene is entered: its routes (a
  // request no route takes is answered "success") and settings.
  std::function<void(app::App&, platform::http::InProcessBackend&)> prepare;
};

// An App of its own with an engine's scene entered on the in-process network, a player with a
// million credits; the engine's main object is `main`. Everything goes with it.
template <class Main>
struct EngineScene {
  EngineScene(const SceneEntry& entry, void (*register_scene)(), std::string_view scene,
              Main* (*running)()) {
    namespace http = platform::http;
    auto& net = http::use_in_process_backend();
    net.route_any(
        [](const http::RecordedRequest&) { return http::Reply::answer(R"({"code":"success"})"); });
    platform::audio::init(platform::audio::Backend::Recording);
    platform::stage().clear();
    app.emplace();
    if (entry.prepare) entry.prepare(*app, net);
    app::Data& data = app->make_data();
    data.player.credits = 1'000'000;
    data.player.lineBetChoices = entry.bet_choices;
    data.game = entry.game;
    register_scene();
    platform::scenes().goto_scene(std::string(scene),
                                  {platform::SceneEffect::None, 0, std::any(&data)});
    platform::runtime().advance(entry.opening_ms);
    main = running();
    if (!main) std::abort();
  }
  ~EngineScene() {
    platform::scenes().drop_all();
    app.reset();
    platform::stage().clear();
    platform::audio::quit();
    platform::http::shutdown();
  }
  EngineScene(const EngineScene&) = delete;
  EngineScene& operator=(const EngineScene&) = delete;

  std::optional<app::App> app;
  Main* main = nullptr;
};

}  // namespace bench_support
