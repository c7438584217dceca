// Text and EmbossedText: lines laid out with SDL_ttf, wrapped to a box, aligned in it.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/render_internal.hpp"

namespace platform {

namespace {

// The whole point size the layout measures with; widths are scaled to the exact size.
int layout_points(float size) {
  // A size of 12.4 is measured at 12 points and the widths are then scaled by 12.4 / 12; a size of
  // 0.5 or less still gets one point.
  return std::clamp(static_cast<int>(std::lround(size)), 1, kMaxFontPixels);
}

// Holds the font name by reference, so it must not outlive the string it was made from.
struct Measure {
  const std::string& font;
  int pt;
  float k;
  float operator()(const std::string& s) const { return measure_line(font, pt, s) * k; }
};

// Breaks a word wider than the box between characters; the rest stays in `line`.
void break_word(const std::string& word, float max_w, const Measure& width_of,
                std::vector<std::string>& out, std::string& line) {
  // Moves by whole code points so that no UTF-8 sequence is split. A character wider than the box
  // still gets a line, since an empty line takes it without a check; otherwise the loop would put
  // out empty lines.
  std::size_t i = 0;
  while (i < word.size()) {
    std::size_t start = i;
    next_code_point(word, i);
    std::string candidate = line + word.substr(start, i - start);
    if (!line.empty() && width_of(candidate) > max_w) {
      out.push_back(std::move(line));
      line = word.substr(start, i - start);
    } else {
      line = std::move(candidate);
    }
  }
}

// Greedy word wrap of one paragraph to `max_w`.
void wrap(const std::string& para, float max_w, const Measure& width_of,
          std::vector<std::string>& out) {
  std::string line;
  std::size_t i = 0;
  // The bound includes the end of the string, so an empty paragraph makes one pass and yields one
  // empty line. Spaces inside a line survive as empty words ("a  b" keeps both), while leading
  // ones vanish because an empty line takes the next word without a space.
  while (i <= para.size()) {
    std::size_t j = para.find(' ', i);
    if (j == std::string::npos) j = para.size();
    std::string word = para.substr(i, j - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    if (width_of(candidate) <= max_w) {
      line = std::move(candidate);
    } else {
      if (!line.empty()) out.push_back(std::move(line));
      // A moved-from string has no promised content, so it is cleared before reuse.
      line.clear();
      if (width_of(word) <= max_w)
        line = std::move(word);
      else
        break_word(word, max_w, width_of, out, line);
    }
    i = j + 1;
  }
  out.push_back(std::move(line));
}

}  // namespace

Text::Text(TextOptions opt) : opt_(std::move(opt)) {
  source = opt_.text;
  relayout();
}

void Text::set_text(std::string t) {
  // Unchanged text returns early, which keeps the revision and with it the cached textures.
  if (t == opt_.text) return;
  opt_.text = std::move(t);
  source = opt_.text;
  relayout();
}

void Text::set_size(float s) {
  if (s == opt_.size) return;
  opt_.size = s;
  relayout();
}

float Text::drawn_width() const {
  return drawn_width_;
}

const std::vector<std::string>& Text::lines() const {
  return lines_;
}

void Text::relayout() {
  // The new revision tells draw_lines that its cached line textures are out of date.
  ++revision_;
  lines_.clear();
  line_widths_.clear();
  // The same lower limit as in draw_lines, so that the measured and the drawn size agree.
  const float size = std::max(opt_.size, 0.5f);
  const int pt = layout_points(size);
  const Measure width_of{opt_.font, pt, size / static_cast<float>(pt)};
  line_height_ = line_skip(opt_.font, pt) * width_of.k;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = opt_.text.find('\n', start);
    std::string para = opt_.text.substr(start, nl == std::string::npos ? nl : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (opt_.box_width > 0)
      wrap(para, opt_.box_width, width_of, lines_);
    else
      lines_.push_back(std::move(para));
    if (nl == std::string::npos) break;
    // Text that ends in a line break gets a last empty line: "a\n" gives two lines.
    start = nl + 1;
  }
  drawn_width_ = 0;
  for (const auto& l : lines_) {
    line_widths_.push_back(width_of(l));
    drawn_width_ = std::max(drawn_width_, line_widths_.back());
  }
  // A box side that is set wins even when the text is larger; otherwise the object takes the size
  // of its text.
  width_ = opt_.box_width > 0 ? opt_.box_width : drawn_width_;
  height_ = opt_.box_height > 0
                ? opt_.box_height
                : line_height_ * static_cast<float>(std::max<std::size_t>(1, lines_.size()));
}

// Draws every line in one colour, moved down by `dy`. Each slot keeps textures for one colour, so
// passes in different colours need different slots or they would rebuild each other's textures on
// every draw.
void Text::draw_lines(DrawContext& ctx, const Transform& tf, float alpha, Color col, float dy,
                      int slot) const {
  if (!cache_) cache_ = std::make_shared<DrawCache>();
  DrawCache::TextSlot& ts = cache_->text[static_cast<std::size_t>(slot)];
  const float size = std::max(opt_.size, 0.5f);
  // Textures are made at screen resolution: size 12 at a pixel scale of 2 gives 24 pixels, drawn
  // at 0.5 local units each.
  const int px =
      std::clamp(static_cast<int>(std::lround(size * ctx.pixel_scale)), 1, kMaxFontPixels);
  // Opacity is left out of the textures and applied when drawing, so a fade does not make them
  // anew.
  const Color rgb{col.r, col.g, col.b, 1};
  if (ts.generation != ctx.generation || ts.revision != revision_ || ts.px != px ||
      !(ts.color == rgb)) {
    ts.lines.resize(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // An empty line keeps its null entry, so the index still gives the right row below.
      ts.lines[i].tex =
          lines_[i].empty() ? nullptr : ctx.state->text_texture(lines_[i], opt_.font, px, rgb);
    }
    ts.generation = ctx.generation;
    ts.revision = revision_;
    ts.px = px;
    ts.color = rgb;
  }
  const Bounds box = local_box();
  const float k = size / static_cast<float>(px);  // local units per texture pixel
  const Color mod{1, 1, 1, col.a * alpha};
  for (std::size_t i = 0; i < ts.lines.size(); ++i) {
    const CachedTexture* t = ts.lines[i].tex.get();
    if (!t || !t->tex) continue;
    float lw = t->w * k, lh = t->h * k;
    float x0 = box.x_min;
    if (opt_.align == TextAlign::Center)
      x0 = box.x_min + (box.width() - lw) / 2;
    else if (opt_.align == TextAlign::Right)
      x0 = box.x_max - lw;
    float y0 = box.y_min + line_height_ * static_cast<float>(i) + dy;
    SDL_Rect src{0, 0, t->w, t->h};
    draw_texture(ctx, t->tex, src, x0, y0, x0 + lw, y0 + lh, tf, mod);
  }
}

void Text::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  draw_lines(ctx, tf, alpha, color_, 0, 0);
}

std::string Text::describe() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, " size %.1f", opt_.size);
  return DisplayObject::describe() + " font " + (opt_.font.empty() ? "default" : opt_.font) + buf;
}

EmbossedText::EmbossedText(TextOptions opt) : Text(std::move(opt)) {}

// The order matters: shadow and highlight go first, one unit to either side, and the text itself
// covers them.
void EmbossedText::draw_self(DrawContext& ctx, const Transform& tf, float alpha) const {
  draw_lines(ctx, tf, alpha, shadow, -1, 2);
  draw_lines(ctx, tf, alpha, highlight, 1, 1);
  draw_lines(ctx, tf, alpha, color_, 0, 0);
}

}  // namespace platform
