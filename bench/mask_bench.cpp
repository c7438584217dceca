// Five masked spinning reels drawn headless through the display tree, against the same draw
// calls made with plain SDL (offscreen layer, symbol copies, the mask multiplied in, the layer
// put onto the screen) on a renderer of its own, in one run.
//
// BM_MaskedReels  counters give both frame times and their ratio.

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.hpp"
#include "plain_mask.hpp"
#include "platform/display.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"

namespace {

using namespace platform;

constexpr int kReels = 5, kSymbols = 4, kCell = 64, kSymbolSize = 140;
// The 5 pixel rim on each side leaves 140 x 420 open, which is one symbol wide and three symbols
// high.
constexpr int kMaskW = 150, kMaskH = 430;  // a 140 x 420 window with a transparent rim
// 23 shares no factor with the 560 pixel span in symbol_y, so a reel's positions repeat only after
// 560 frames.
constexpr float kStep = 23;                // symbol travel per frame

const std::string kSheet = "/tmp/brimvale_mask_bench_sheet.png";
const std::string kMask = "/tmp/brimvale_mask_bench_mask.png";

// The art: a 640 x 64 strip of ten coloured cells, and the reel window's mask.
void make_art() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10 * kCell, kCell, 32, SDL_PIXELFORMAT_RGBA32);
  for (int i = 0; i < 10; ++i) {
    // The 4 pixel inset leaves a 56 x 56 opaque square inside each cell, with a transparent border
    // around it.
    SDL_Rect cell{i * kCell + 4, 4, kCell - 8, kCell - 8};
    SDL_FillRect(s, &cell, SDL_MapRGBA(s->format, 40 + 20 * i, 200 - 15 * i, 90, 255));
  }
  IMG_SavePNG(s, kSheet.c_str());
  SDL_FreeSurface(s);
  SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, kMaskW, kMaskH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(m, nullptr, SDL_MapRGBA(m->format, 0, 0, 0, 0));
  SDL_Rect open{5, 5, kMaskW - 10, kMaskH - 10};
  SDL_FillRect(m, &open, SDL_MapRGBA(m->format, 255, 255, 255, 255));
  IMG_SavePNG(m, kMask.c_str());
  SDL_FreeSurface(m);
}

// Reel centres stand at 160, 320, 480, 640 and 800, so the 150 pixel wide masks stay 10 pixels
// apart.
float reel_x(int k) {
  return 160.f + static_cast<float>(k) * 160.f;
}

// Symbol j of a reel at frame f: its centre's offset from the reel's centre, wrapping.
float symbol_y(int j, long f) {
  // The span is 560. For j = 0, frame 24 travels 552 and gives an offset of 342; frame 25 travels
  // 575, wraps to 15 and gives -195.
  const float span = kSymbolSize * kSymbols;
  float y = std::fmod(static_cast<float>(j) * kSymbolSize + static_cast<float>(f) * kStep, span);
  return y - span / 2 + kSymbolSize / 2.f;
}

// The same frames drawn with SDL calls only.
struct PlainReels {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_Texture* sheet = nullptr;
  SDL_Texture* layer = nullptr;
  // The mask's alpha, one byte per pixel in row order, so that index i means the same pixel here
  // and in the read-back buffer.
  std::vector<Uint8> cover;
  std::vector<Uint32> pixels;

  // Loads the two PNG files, so make_art must have written them first.
  PlainReels() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = SDL_CreateSoftwareRenderer(surface);
    sheet = IMG_LoadTexture(sdl, kSheet.c_str());
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    layer = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 960, 640);
    SDL_Surface* m = IMG_Load(kMask.c_str());
    // A fixed byte order puts alpha in the fourth byte of each pixel, whatever format the loader
    // chose.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(m, SDL_PIXELFORMAT_RGBA32, 0);
    cover.resize(static_cast<std::size_t>(kMaskW) * kMaskH);
    for (int y = 0; y < kMaskH; ++y)
      for (int x = 0; x < kMaskW; ++x) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        cover[static_cast<std::size_t>(y) * kMaskW + x] = p[3];
      }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(m);
    pixels.resize(static_cast<std::size_t>(kMaskW) * kMaskH);
  }
  ~PlainReels() {
    // Destroying the renderer also frees its textures. It goes before the surface because it draws
    // into that surface's pixels.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }

  void frame(long f) {
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (int k = 0; k < kReels; ++k) {
      const SDL_Rect box{static_cast<int>(reel_x(k)) - kMaskW / 2, 320 - kMaskH / 2, kMaskW,
                         kMaskH};
      const SDL_Rect all{0, 0, kMaskW, kMaskH};
      SDL_SetRenderTarget(sdl, layer);
      SDL_RenderSetClipRect(sdl, &all);
      // All reels share one layer. Without blending, the transparent fill overwrites the previous
      // reel's pixels; blended, it would leave them there.
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
      SDL_RenderFillRect(sdl, &all);
      for (int j = 0; j < kSymbols; ++j) {
        // Reel 2, symbol 3 gives 11 % 10 = 1, the cell at x = 64.
        SDL_Rect src{((k * kSymbols + j) % 10) * kCell, 0, kCell, kCell};
        // Layer coordinates, with the reel's centre at (75, 215). An offset of -210 puts the
        // symbol's top at -65, and the clip cuts off what lies outside.
        SDL_FRect dst{kMaskW / 2.f - kSymbolSize / 2.f,
                      kMaskH / 2.f + symbol_y(j, f) - kSymbolSize / 2.f, kSymbolSize, kSymbolSize};
        SDL_SetTextureColorMod(sheet, 255, 255, 255);
        SDL_SetTextureAlphaMod(sheet, 255);
        SDL_RenderCopyF(sdl, sheet, &src, &dst);
      }
      // This reads the current target, so it must come before the switch back to the screen.
      // Blending over a cleared layer left premultiplied colour, the form apply_cover takes.
      SDL_RenderReadPixels(sdl, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kMaskW * 4);
      bench_support::apply_cover(pixels, cover);
      SDL_UpdateTexture(layer, &all, pixels.data(), kMaskW * 4);
      SDL_SetRenderTarget(sdl, nullptr);
      // apply_cover returned straight colour, which this blend mode multiplies by alpha during the
      // copy.
      SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(sdl, layer, &all, &box);
    }
    // Carries out any drawing still queued, so its cost falls inside the caller's timed span.
    SDL_RenderFlush(sdl);
  }
};

void BM_MaskedReels(benchmark::State& state) {
  runtime().use_virtual_clock();
  make_art();
  auto r = Renderer::create_headless(960, 640);
  if (!r) std::abort();
  stage().clear();
  auto sheet = ImageSheet::grid(kSheet, kCell, kCell, 10);
  // Filled reel by reel, four symbols each, so i % kSymbols in the loop below gives back the
  // symbol's place in its reel.
  std::vector<ImagePtr> symbols;
  for (int k = 0; k < kReels; ++k) {
    auto reel = display::new_group(stage().scene_layer().get());
    reel->x = reel_x(k), reel->y = 320;
    reel->set_mask(kMask);
    // Frame numbers start at 1 here, while the plain side counts cells from 0; both pick the same
    // picture.
    for (int j = 0; j < kSymbols; ++j)
      symbols.push_back(display::new_image(reel.get(), sheet, 1 + (k * kSymbols + j) % 10,
                                           kSymbolSize, kSymbolSize));
  }
  PlainReels plain;
  using clock = std::chrono::steady_clock;
  double tree_ns = 0, plain_ns = 0;
  long f = 0;
  for (auto _ : state) {
    ++f;
    // t1 ends the tree's share, moving the symbols included, and starts the plain one. Both sides
    // draw the same f.
    auto t0 = clock::now();
    for (std::size_t i = 0; i < symbols.size(); ++i)
      symbols[i]->y = symbol_y(static_cast<int>(i % kSymbols), f);
    r->draw(stage());
    auto t1 = clock::now();
    plain.frame(f);
    auto t2 = clock::now();
    tree_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plain_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  bench_support::report_pair(state, "tree_frame_us", tree_ns, plain_ns);
  stage().clear();
}
BENCHMARK(BM_MaskedReels)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run(argc, argv, platform::Clock::Virtual);
}
