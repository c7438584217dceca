// Letter-boxing the content area into the window.

#include <algorithm>

#include "platform/display.hpp"

namespace platform {

ContentMetrics compute_letterbox(int window_width, int window_height, float content_width,
                                 float content_height) {
  ContentMetrics m;
  m.content_width = content_width > 0 ? content_width : 960;
  m.content_height = content_height > 0 ? content_height : 640;
  m.window_width = std::max(1, window_width);
  m.window_height = std::max(1, window_height);
  // The whole content area fits; the longer side of the window shows more around it.
  const float sx = m.window_width / m.content_width, sy = m.window_height / m.content_height;
  m.scale = std::min(sx, sy);
  // The side that fits shows the content exactly; the other shows more.
  m.actual_content_width = sx <= sy ? m.content_width : m.window_width / m.scale;
  m.actual_content_height = sx <= sy ? m.window_height / m.scale : m.content_height;
  m.screen_origin_x = -(m.actual_content_width - m.content_width) / 2;
  m.screen_origin_y = -(m.actual_content_height - m.content_height) / 2;
  return m;
}

}  // namespace platform
