// Image sheets: frames cut from one file, on a grid or as explicit (possibly trimmed) rects.

#include <algorithm>
#include <cmath>

#include "core/render_internal.hpp"

namespace platform {

namespace {

// File pixels per frame unit along each axis, from the sheet's content size.
void measure_file(const std::string& path, int content_w, int content_h, bool& loaded, float& sx,
                  float& sy) {
  const ImageInfo& info = image_info(path);
  loaded = info.exists;
  // A file 1024 wide for a content width of 512 gives 2. Without a content size, or without the
  // file, the scale stays 1 and frame units count as file pixels.
  sx = (loaded && content_w > 0) ? static_cast<float>(info.w) / content_w : 1.f;
  sy = (loaded && content_h > 0) ? static_cast<float>(info.h) / content_h : 1.f;
}

}  // namespace

// Frames are numbered along the rows, left to right and then down. The grid is laid out even when
// the file is missing, from the content size or the frame count.
std::shared_ptr<ImageSheet> ImageSheet::grid(std::string path, int frame_width, int frame_height,
                                             int num_frames, int sheet_content_width,
                                             int sheet_content_height) {
  auto sheet = std::make_shared<ImageSheet>();
  sheet->path_ = std::move(path);
  sheet->content_w_ = std::max(0, sheet_content_width);
  sheet->content_h_ = std::max(0, sheet_content_height);
  measure_file(sheet->path_, sheet->content_w_, sheet->content_h_, sheet->loaded_,
               sheet->file_scale_x_, sheet->file_scale_y_);
  // At least 1, since both are divisors below.
  int fw = std::max(1, frame_width), fh = std::max(1, frame_height);
  // The sheet's width in frame units decides how many frames a row holds.
  int sheet_w = sheet->content_w_;
  int sheet_h = sheet->content_h_;
  if (sheet->loaded_) {
    const ImageInfo& info = image_info(sheet->path_);
    if (sheet_w <= 0) sheet_w = info.w;
    if (sheet_h <= 0) sheet_h = info.h;
  }
  // With no known width the frames form a single row.
  int cols = sheet_w > 0 ? std::max(1, sheet_w / fw) : std::max(1, num_frames);
  int rows = sheet_h > 0 ? std::max(1, sheet_h / fh) : 1;
  // A given count wins over what the grid holds. A 256 by 128 sheet of 64 by 64 frames has 4
  // columns and 2 rows, so 8 frames, and k = 5 lies at 64, 64.
  int n = num_frames > 0 ? num_frames : cols * rows;
  sheet->frames_.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    SheetFrame f;
    f.x = (k % cols) * fw;
    f.y = (k / cols) * fh;
    f.width = fw;
    f.height = fh;
    sheet->frames_.push_back(f);
  }
  return sheet;
}

// The rectangles are taken as given, with no check against the file's size.
std::shared_ptr<ImageSheet> ImageSheet::frames(std::string path, std::vector<SheetFrame> frames,
                                               int sheet_content_width, int sheet_content_height) {
  auto sheet = std::make_shared<ImageSheet>();
  sheet->path_ = std::move(path);
  sheet->frames_ = std::move(frames);
  sheet->content_w_ = std::max(0, sheet_content_width);
  sheet->content_h_ = std::max(0, sheet_content_height);
  measure_file(sheet->path_, sheet->content_w_, sheet->content_h_, sheet->loaded_,
               sheet->file_scale_x_, sheet->file_scale_y_);
  return sheet;
}

// Frame numbers start at 1 and are clamped, so 0 gives the first frame and a number past the end
// the last. The reference points into the sheet, or to a static empty frame when there are none.
const SheetFrame& ImageSheet::frame(int n) const {
  static const SheetFrame kNone{};
  if (frames_.empty()) return kNone;
  int i = std::clamp(n, 1, num_frames()) - 1;
  return frames_[static_cast<std::size_t>(i)];
}

bool ImageSheet::loaded() const {
  return loaded_;
}

FramePlacement FrameGeometry::place(const ImageSheet& sheet, int frame, const Bounds& box) {
  const SheetFrame& f = sheet.frame(frame);
  FramePlacement p;
  p.src = {static_cast<int>(std::lround(f.x * sheet.file_scale_x_)),
           static_cast<int>(std::lround(f.y * sheet.file_scale_y_)),
           static_cast<int>(std::lround(f.width * sheet.file_scale_x_)),
           static_cast<int>(std::lround(f.height * sheet.file_scale_y_))};
  // The trimmed pixels sit at source_x, source_y inside the untrimmed box, which is
  // stretched over the object's box.
  float sw = static_cast<float>(f.source_width > 0 ? f.source_width : f.width);
  float sh = static_cast<float>(f.source_height > 0 ? f.source_height : f.height);
  // Box units per frame unit. For a 60 wide piece at source_x 20 of a 100 wide original, in a box
  // 50 wide, kx is 0.5 and the piece covers 10 to 40 from the box's left edge.
  float kx = sw > 0 ? box.width() / sw : 1.f;
  float ky = sh > 0 ? box.height() / sh : 1.f;
  p.x0 = box.x_min + f.source_x * kx;
  p.y0 = box.y_min + f.source_y * ky;
  p.x1 = p.x0 + f.width * kx;
  p.y1 = p.y0 + f.height * ky;
  return p;
}

}  // namespace platform
