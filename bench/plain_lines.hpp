#pragma once
// The win lines of a scene's display tree as plain SDL draws them: each stroke's points on the
// screen, half its width and its colour at half its alpha.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "plain_window.hpp"
#include "platform/display.hpp"

namespace bench_support {

struct PlainStroke {
  std::vector<SDL_FPoint> points;
  float half_width = 0;
  SDL_Color color{};
};

// The strokes of the lines in the groups under `lines_view`, moved by (dx, dy) to the screen.
inline std::vector<PlainStroke> plain_strokes(const platform::Group& lines_view, float dx,
                                              float dy) {
  auto u8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255); };
  std::vector<PlainStroke> out;
  for (const auto& group : lines_view.children())
    for (const auto& child : std::static_pointer_cast<platform::Group>(group)->children())
      if (auto line = std::dynamic_pointer_cast<platform::Line>(child)) {
        PlainStroke s;
        for (const platform::Point& p : line->points())
          s.points.push_back({p.x + line->x + dx, p.y + line->y + dy});
        s.half_width = line->stroke_width / 2;
        s.color = {u8(line->color.r), u8(line->color.g), u8(line->color.b),
                   u8(line->color.a * 0.5f)};
        out.push_back(std::move(s));
      }
  return out;
}

inline void draw_strokes(PlainWindow& plain, const std::vector<PlainStroke>& strokes) {
  for (const PlainStroke& s : strokes) plain.line(s.points, s.half_width, s.color);
}

}  // namespace bench_support
