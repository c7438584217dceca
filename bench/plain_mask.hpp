#pragma once
// The plain-SDL side of a masked layer: the layer read back from the GPU (premultiplied
// ARGB) becomes straight colour with its alpha scaled by the mask's cover, as the renderer's
// masking makes it (an opaque pixel without a division, as there).

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench_support {

inline void apply_cover(std::vector<Uint32>& pixels, const std::vector<Uint8>& cover) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Uint32 p = pixels[i];
    const unsigned a = p >> 24, c = cover[i];
    if (a == 0 || c == 0) {
      pixels[i] = 0;
      continue;
    }
    if (a == 255) {  // opaque: no division
      pixels[i] = (c << 24) | (p & 0xFFFFFFu);
      continue;
    }
    const unsigned r = std::min(255u, ((p >> 16) & 0xFF) * 255 / a);
    const unsigned g = std::min(255u, ((p >> 8) & 0xFF) * 255 / a);
    const unsigned b = std::min(255u, (p & 0xFF) * 255 / a);
    pixels[i] = ((a * c / 255) << 24) | (r << 16) | (g << 8) | b;
  }
}

}  // namespace bench_support
