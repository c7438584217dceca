// The factory's common machinery: rows into objects, frames, buttons and texts.
#include "assets/gui.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "assets/gui_detail.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "util/functions.hpp"

namespace app::assets::gui {

namespace {

// Only a fixed size uses `s.value`: it breaks out of the switch to the last return, while a screen
// dimension ignores the value.
float resolve(Size s) {
  const Parameter& p = app::parameter();
  switch (s.dim) {
    case Dim::ScreenW:
      return p.screen_w;
    case Dim::ScreenH:
      return p.screen_h;
    case Dim::ContentW:
      // This is `screen_width`, a separate field from the `screen_w` that `ScreenW` reads, so the
      // two dimensions must not be swapped.
      return p.screen_width;
    case Dim::Fixed:
      break;
  }
  return s.value;
}

constexpr std::string_view kKey = "<key>";

}  // namespace

// The key is checked only when the path holds the placeholder; a path without it comes back
// unchanged whatever the key is. Just the first placeholder is replaced, so a row can carry one.
std::optional<std::string> image_path(const ImageRow& row, std::string_view key) {
  std::string path(row.path);
  auto at = path.find(kKey);
  if (at == std::string::npos) return path;
  if (!platform::files::valid_name(key)) return std::nullopt;
  path.replace(at, kKey.size(), key);
  return path;
}

// The path is settled before anything is built, so a refused key yields nullptr and callers of
// keyed rows must test the result.
ImagePtr make_image(const ImageRow& row, std::string_view key, float x, float y) {
  auto path = image_path(row, key);
  if (!path) return nullptr;
  auto img = std::make_shared<platform::Image>(*path, resolve(row.width), resolve(row.height));
  img->x = x;
  img->y = y;
  return img;
}

SpritePtr make_sprite(const SpriteRow& row, float x, float y, int loops) {
  auto sheet = platform::ImageSheet::grid(std::string(row.path), row.frame_width, row.frame_height,
                                          row.frame_count, row.sheet_width, row.sheet_height);
  std::vector<platform::SpriteSequence> seqs;
  for (const auto& s : row.sequences) {
    platform::SpriteSequence q;
    q.name = std::string(s.name);
    q.start = s.start;
    q.count = s.count;
    q.frames.assign(s.frames.begin(), s.frames.end());
    q.time = s.time;
    // A negative argument is raised to 0, which means endless: -3 loops forever, while 2 plays
    // twice. Sequences without the flag ignore the argument and keep the row's own count.
    q.loop_count = s.loop_from_argument ? std::max(loops, 0) : s.loop_count;
    seqs.push_back(std::move(q));
  }
  auto sprite = std::make_shared<platform::Sprite>(std::move(sheet), std::move(seqs));
  sprite->x = x;
  sprite->y = y;
  return sprite;
}

namespace detail {

const ImageRow& image_row(std::string_view sub_table, std::string_view name) {
  const ImageRow* row = find_image(sub_table, name);
  if (!row) std::abort();  // a constructor without its row is a build mistake
  return *row;
}

// As with images, a missing row ends the process, so callers can use the reference without a
// check.
const SpriteRow& sprite_row(std::string_view sub_table, std::string_view name) {
  const SpriteRow* row = find_sprite(sub_table, name);
  if (!row) std::abort();
  return *row;
}

// Two failures end differently here: an unknown row aborts, while a key that is not a valid name
// returns nullptr.
ImagePtr image(std::string_view sub_table, std::string_view name, float x, float y,
               std::string_view key) {
  return make_image(image_row(sub_table, name), key, x, y);
}

SpritePtr sprite(std::string_view sub_table, std::string_view name, float x, float y, int loops) {
  return make_sprite(sprite_row(sub_table, name), x, y, loops);
}

ButtonPtr image_button(std::string default_path, std::string pressed_path, float left, float top,
                       float width, float height) {
  platform::ButtonOptions opt;
  opt.default_file = std::move(default_path);
  opt.over_file = std::move(pressed_path);
  opt.width = width;
  opt.height = height;
  opt.left = left;
  opt.top = top;
  return std::make_shared<Button>(opt);
}

// The face is the stem of both file names: "x" gives "assets/general/x-button-default.png" and
// "assets/general/x-button-pressed.png", so a new face needs both images.
ButtonPtr face_button(const std::string& face, float left, float top, float width, float height) {
  return image_button("assets/general/" + face + "-button-default.png",
                      "assets/general/" + face + "-button-pressed.png", left, top, width, height);
}

// Works for any anchor by adding the distance from the anchor to the middle. With x 100, width 60
// and anchor 0 the centre is 100 + 0.5 * 60 = 130; with anchor 0.5 it is x itself.
platform::Point centre_of(const Button& b) {
  float w = b.content_width(), h = b.content_height();
  return {b.x + (0.5f - b.anchor_x) * w, b.y + (0.5f - b.anchor_y) * h};
}

FramePtr frame(const std::string& path, float x, float y, float width, float height,
               const std::string& close_face, float close_from_right, float close_from_top,
               Handler close) {
  auto f = std::make_shared<Frame>(path, width, height);
  f->x = x;
  f->y = y;
  // Without a handler `button` stays null, so callers must test it before inserting it.
  if (close) {
    // The frame is placed by its centre and the button by its top-left corner, hence the half
    // sizes. The button is a separate object in the same coordinates as the frame, so moving the
    // frame later does not carry the button along.
    f->button = face_button(close_face, x + width / 2 - close_from_right,
                            y - height / 2 + close_from_top, 0, 0);
    f->button->on_release = std::move(close);
  }
  return f;
}

const std::string& language() {
  return app::parameter().language;
}

platform::Color color(Rgb c, float alpha) {
  return {c.r, c.g, c.b, alpha};
}

}  // namespace detail

// --- outlined text -----------------------------------------------------------------

namespace {

// An entry gives only its text here; its scale factors are applied by `text_outline`.
std::string outline_text(const OutlineValue& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto d = std::get_if<double>(&v)) return app::util::functions::number_to_text(*d);
  return std::get<Entry>(v).text;
}

}  // namespace

// A new entry's scale factors are not applied: the group keeps the scale it got when it was made.
void OutlinedText::set(const OutlineValue& value) {
  std::string t = outline_text(value);
  for (auto& o : outline_texts) o->set_text(t);
  // The face comes last because it takes the string by move, and the outline copies still need it
  // before that.
  if (face) face->set_text(std::move(t));
}

void OutlinedText::color(Rgb foreground, Rgb background) {
  for (auto& o : outline_texts) o->set_color(detail::color(background));
  if (face) face->set_color(detail::color(foreground));
}

const std::string& OutlinedText::text() const {
  // The function returns a reference, so the empty result needs storage that outlives the call.
  static const std::string empty;
  return face ? face->text() : empty;
}

namespace general {

TextPtr text(const Entry& entry, float x, float y, float width, float height,
             const std::string& font, float size, platform::TextAlign alignment) {
  auto t = std::make_shared<platform::Text>(
      platform::TextOptions{entry.text, font, size, width, height, alignment});
  t->x = x;
  t->y = y;
  // The scale acts on top of the box: a 200 point wide box with a horizontal factor of 0.8 shows
  // 160 points wide.
  t->x_scale = static_cast<float>(entry.scale_x);
  t->y_scale = static_cast<float>(entry.scale_y);
  return t;
}

ShadowTextPtr text_shadow(const Entry& entry, float x, float y, float width, float height,
                          const std::string& font, float size, Rgb color, Rgb shadow_color) {
  auto g = std::make_shared<ShadowText>();
  // Both copies share these options, so they wrap their lines alike and the shadow matches the
  // text.
  platform::TextOptions opt{entry.text, font, size, width, height, platform::TextAlign::Left};
  g->text_shadow = std::make_shared<platform::Text>(opt);
  g->text_shadow->x = x + 2;
  g->text_shadow->y = y + 2;
  g->text_shadow->set_color(detail::color(shadow_color));
  g->text_default = std::make_shared<platform::Text>(opt);
  g->text_default->x = x;
  g->text_default->y = y;
  g->text_default->set_color(detail::color(color));
  g->insert(g->text_shadow);
  g->insert(g->text_default);
  g->x_scale = static_cast<float>(entry.scale_x);
  g->y_scale = static_cast<float>(entry.scale_y);
  return g;
}

// Builds the outline from eight black copies around a white face. The group itself stands at (x,
// y) and the copies are offset from its origin, so moving or scaling the group keeps the outline
// aligned.
OutlinedTextPtr text_outline(const OutlineValue& value, float x, float y, float width, float height,
                             const std::string& font, float size, float border,
                             platform::TextAlign alignment) {
  auto g = std::make_shared<OutlinedText>();
  g->x = x;
  g->y = y;
  platform::TextOptions opt{outline_text(value), font, size, width, height, alignment};
  const float b = border;
  // Four sides and four corners: a border of 2 puts copies at (-2, 0) and (2, 2), among others.
  // The corner copies therefore lie about 2.8 points away.
  const std::array<platform::Point, 8> offsets = {
      {{-b, 0}, {b, 0}, {0, -b}, {0, b}, {-b, -b}, {b, -b}, {-b, b}, {b, b}}};
  for (auto off : offsets) {
    auto t = std::make_shared<platform::Text>(opt);
    t->x = off.x;
    t->y = off.y;
    t->set_color({0, 0, 0, 1});
    g->insert(t);
    // The list keeps the copies reachable, since `set` and `color` have to change each of them
    // along with the face.
    g->outline_texts.push_back(std::move(t));
  }
  // The face is made and inserted after the copies so that it is drawn over them.
  g->face = std::make_shared<platform::Text>(opt);
  g->face->set_color({1, 1, 1, 1});
  g->insert(g->face);
  // Text and number values carry no scale, so the group then keeps its default one.
  if (auto e = std::get_if<Entry>(&value)) {
    g->x_scale = static_cast<float>(e->scale_x);
    g->y_scale = static_cast<float>(e->scale_y);
  }
  return g;
}

// Any name but "medium" gets the larger size, yet the name still selects the file, so it must
// match an existing image. For "medium" centred at (480, 320) the close button's corner is at 480
// + 328 - 80 = 728 and 320 - 193.5 + 14 = 140.5.
FramePtr dialog_image(const std::string& size_name, float x, float y, Handler close) {
  const bool medium = size_name == "medium";
  return detail::frame("assets/general/dialog-" + size_name + ".png", x, y, medium ? 656 : 814,
                       medium ? 387 : 477, "x", 80, 14, std::move(close));
}

// The extra 10 points are shared by opposite sides, so the frame reaches 5 points past the given
// area on each. At width 600 the close button's left edge is x + 305 - 70 = x + 235.
FramePtr dialog_border_image(float x, float y, float width, float height, Handler close) {
  return detail::frame("assets/general/dialog-large.png", x, y, width + 10, height + 10, "x-blue",
                       70, 4, std::move(close));
}

std::shared_ptr<platform::Rect> background_alpha_rect(float left, float top, float opacity) {
  const Parameter& p = app::parameter();
  auto r = std::make_shared<platform::Rect>(p.screen_w, p.screen_h);
  // Zero anchors make `left` and `top` the corner of the rectangle instead of its centre.
  r->anchor_x = 0;
  r->anchor_y = 0;
  r->x = left;
  r->y = top;
  r->fill = {0, 0, 0, 1};
  // The fill stays opaque and the opacity is set on the object, so a caller can fade the backdrop
  // through `alpha` alone.
  r->alpha = opacity;
  return r;
}

}  // namespace general

}  // namespace app::assets::gui
