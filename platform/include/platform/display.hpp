#pragma once
// The display tree: objects, groups, images, sprites, texts, shapes and the stage.
//
// [SECTION] basic types
// [SECTION] DisplayObject
// [SECTION] Group, Container
// [SECTION] Image, ImageSheet, Sprite
// [SECTION] Text, EmbossedText
// [SECTION] Rect, RoundedRect, Circle, Line
// [SECTION] Stage and content metrics
// [SECTION] constructors

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.hpp"

namespace platform {

// [SECTION] basic types -----------------------------------------------------

struct Point {
  float x = 0, y = 0;
};

struct Bounds {
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  float width() const { return x_max - x_min; }
  float height() const { return y_max - y_min; }
  bool contains(Point p) const {
    return p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max;
  }
};

// Colour with components in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color rgb255(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  bool operator==(const Color&) const = default;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Transform operator*(const Transform& o) const;  // this after o
  std::optional<Transform> inverse() const;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class DisplayObject;
class Group;
struct DrawContext;  // the renderer's side, private to the platform
struct DrawCache;    // renderer state an object keeps between frames, private to the platform
struct MaskData;     // a mask's coverage as a renderer keeps it, private to the platform

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  float x = 0, y = 0;              // content coordinates
  float x_start = 0, y_start = 0;  // where the touch began
  int id = 0;                      // one id per finger / mouse press
  double time = 0;
  DisplayObject* target = nullptr;  // the object whose listener runs
};

struct TapEvent {
  float x = 0, y = 0;
  int num_taps = 1;
  DisplayObject* target = nullptr;
};

// Handlers return true when they handled the event; dispatch then stops.
using TouchHandler = std::function<bool(const TouchEvent&)>;
using TapHandler = std::function<bool(const TapEvent&)>;

// [SECTION] DisplayObject ---------------------------------------------------

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject();
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  float x = 0, y = 0;
  float x_scale = 1, y_scale = 1;  // a negative scale mirrors
  float rotation = 0;              // degrees, clockwise
  float alpha = 1;
  bool visible = true;
  float anchor_x = 0.5f, anchor_y = 0.5f;  // 0 left/top, 1 right/bottom
  // Receives touches even while invisible or fully transparent.
  bool hit_test_when_hidden = false;

  std::string name;    // a free label (tests, debugging)
  std::string source;  // what it was made from: asset path, text

  // The object's own size in local units, before its scale.
  virtual float width() const { return width_; }
  virtual float height() const { return height_; }
  virtual void set_width(float w) { width_ = w; }
  virtual void set_height(float h) { height_ = h; }
  // Size on its parent: own size times the absolute scale.
  float content_width() const;
  float content_height() const;

  Group* parent() const { return parent_; }
  // Removed objects stay valid to hold but are no longer drawn or touched.
  bool removed() const { return removed_; }
  // Takes the object out of its parent, cancels its transitions, listeners and animation,
  // and does the same for every descendant. Removing twice does nothing.
  void remove_self();
  void to_front();
  void to_back();

  // The object's own box in local coordinates (anchor applied).
  Bounds local_box() const;
  // Transform from local to parent coordinates.
  Transform local_transform() const;
  // Transform from local to content (stage) coordinates.
  Transform content_transform() const;
  Point local_to_content(Point p) const;
  // Content point into local coordinates; nullopt when a scale is 0.
  std::optional<Point> content_to_local(Point p) const;
  // Bounding box of the object (and descendants) in content coordinates.
  virtual Bounds content_bounds() const;
  // Visible and not removed, and so are all ancestors up to a stage layer.
  bool effectively_visible() const;
  float effective_alpha() const;

  // Listeners. Ids are unique within the platform.
  ListenerId add_touch_listener(TouchHandler fn);
  ListenerId add_tap_listener(TapHandler fn);
  void remove_listener(ListenerId id);
  void clear_listeners();
  bool has_touch_listeners() const { return !touch_listeners_.empty(); }
  bool has_tap_listeners() const { return !tap_listeners_.empty(); }
  // Runs the listeners in the order they were added until one returns true.
  bool dispatch_touch(const TouchEvent& ev);
  bool dispatch_tap(const TapEvent& ev);

  // Whether a local point hits the object's own shape (not its children).
  virtual bool hit_local(Point p) const;
  // Whether this object can take touches itself (groups only pass them to children).
  virtual bool hit_testable_self() const { return true; }
  // Whether its extent is that of its children (plain groups) rather than its own box.
  virtual bool sized_by_children() const { return false; }

  // Draws the object (and children) with the transform and alpha given by the parent.
  virtual void draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const;
  // Draws only the object's own content in local space (the default draws nothing).
  virtual void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const;

  // Kind name for dumps ("group", "image", "text", ...).
  virtual const char* kind() const { return "object"; }
  // One line describing the object (kind, name, source, position, size).
  virtual std::string describe() const;

 protected:
  // Called once when the object is removed (after it left its parent).
  virtual void on_removed();
  float width_ = 0, height_ = 0;

 private:
  friend class Group;
  void mark_removed();
  Group* parent_ = nullptr;
  bool removed_ = false;
  struct Listener {
    ListenerId id;
    TouchHandler touch;
    TapHandler tap;
  };
  std::vector<Listener> touch_listeners_;
  std::vector<Listener> tap_listeners_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

// [SECTION] Group, Container -------------------------------------------------

class Group : public DisplayObject {
 public:
  ~Group() override;
  // Appends a child on top (moving it out of any previous parent).
  void insert(ObjectPtr child);
  // Inserts at a 1-based index (1 = bottom); past the end appends.
  void insert(int index, ObjectPtr child);
  // Takes a child out without removing it (it can be inserted elsewhere).
  void detach(DisplayObject* child);
  int num_children() const { return static_cast<int>(children_.size()); }
  // 0-based access.
  const ObjectPtr& child(int i) const { return children_.at(static_cast<std::size_t>(i)); }
  const std::vector<ObjectPtr>& children() const { return children_; }
  int index_of(const DisplayObject* child) const;  // 0-based, -1 when absent
  void move_to_front(DisplayObject* child);
  void move_to_back(DisplayObject* child);

  float width() const override;
  float height() const override;
  void set_width(float) override {}
  void set_height(float) override {}
  Bounds content_bounds() const override;
  bool hit_local(Point) const override { return false; }
  bool hit_testable_self() const override { return false; }
  bool sized_by_children() const override { return true; }
  void draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const override;
  const char* kind() const override { return "group"; }

  // A mask: the group shows only where the mask image is opaque (its luminance times its
  // alpha); outside the image nothing shows. The mask is centred on the group's origin, moved
  // by mask_x, mask_y and scaled by mask_x_scale, mask_y_scale (the group's local units), and
  // moves, scales and turns with the group. `w` x `h` is the image's size in local units (0:
  // its pixel size). A missing file without a stand-in leaves the group unmasked; an empty
  // path takes the mask off.
  void set_mask(std::string mask_path, float w = 0, float h = 0);
  const std::string& mask() const { return mask_path_; }
  float mask_x = 0, mask_y = 0, mask_x_scale = 1, mask_y_scale = 1;

 protected:
  void on_removed() override;
  // Draws the children through the mask (the group has one).
  void draw_masked(DrawContext& ctx, const Transform& tf, float alpha) const;
  std::vector<ObjectPtr> children_;

 private:
  std::string mask_path_;
  float mask_w_ = 0, mask_h_ = 0;
  mutable const MaskData* mask_data_ = nullptr;  // of the renderer of mask_generation_
  mutable std::uint64_t mask_generation_ = 0;
};

using GroupPtr = std::shared_ptr<Group>;

// A group of a fixed size that clips its children to its box. Its children are placed
// relative to its anchor point like a group's; the box is width x height around the anchor.
class Container : public Group {
 public:
  Container(float w, float h);
  float width() const override { return width_; }
  float height() const override { return height_; }
  void set_width(float w) override { width_ = w; }
  void set_height(float h) override { height_ = h; }
  bool sized_by_children() const override { return false; }
  Bounds content_bounds() const override;
  void draw(DrawContext& ctx, const Transform& parent_tf, float parent_alpha) const override;
  const char* kind() const override { return "container"; }
};

// [SECTION] Image, ImageSheet, Sprite -----------------------------------------

// A frame of a sheet: the rectangle in the sheet's file, and for a trimmed frame the box of
// the untrimmed frame and where the trimmed pixels sit in it.
struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;
  int source_x = 0, source_y = 0;           // offset of the trimmed pixels in the box
  int source_width = 0, source_height = 0;  // untrimmed box; 0 = same as width/height
};

class ImageSheet {
 public:
  // Equal frames numbered row by row from the top left; the sheet's content size (when given)
  // is the size of the whole sheet in the units the frame sizes use.
  static std::shared_ptr<ImageSheet> grid(std::string path, int frame_width, int frame_height,
                                          int num_frames, int sheet_content_width = 0,
                                          int sheet_content_height = 0);
  // Explicit frame rectangles (1-based frame numbers in the order given).
  static std::shared_ptr<ImageSheet> frames(std::string path, std::vector<SheetFrame> frames,
                                            int sheet_content_width = 0,
                                            int sheet_content_height = 0);
  const std::string& path() const { return path_; }
  int num_frames() const { return static_cast<int>(frames_.size()); }
  // 1-based frame; an out-of-range number gives the nearest frame.
  const SheetFrame& frame(int n) const;
  int sheet_content_width() const { return content_w_; }
  int sheet_content_height() const { return content_h_; }
  // Whether the sheet's file could be loaded (a missing file draws placeholder frames).
  bool loaded() const;

 private:
  std::string path_;
  std::vector<SheetFrame> frames_;
  int content_w_ = 0, content_h_ = 0;
  bool loaded_ = false;
  float file_scale_x_ = 1, file_scale_y_ = 1;  // file pixels per frame unit
  friend struct FrameGeometry;
};

using SheetPtr = std::shared_ptr<ImageSheet>;

class Image : public DisplayObject {
 public:
  // A whole image file shown at width x height (0: the file's size, or 100 when missing).
  Image(std::string path, float w = 0, float h = 0);
  // One frame of a sheet, shown at its untrimmed box size unless given.
  Image(SheetPtr sheet, int frame, float w = 0, float h = 0);
  const std::string& path() const { return path_; }
  // Whether the file was found (otherwise a placeholder is drawn).
  bool loaded() const;
  // 1 = unchanged, 0 = black, above 1 brighter.
  void set_brightness(float b) { brightness_ = b; }
  float brightness() const { return brightness_; }
  // Tint multiplied into the pixels.
  void set_fill_color(Color c) { tint_ = c; }
  Color fill_color() const { return tint_; }
  // An image mask: only where the mask's pixels are opaque (its luminance) is drawn. The mask
  // is centred on the object and moved by mask_x, mask_y (local units).
  void set_mask(std::string mask_path);
  float mask_x = 0, mask_y = 0, mask_x_scale = 1, mask_y_scale = 1;
  const std::string& mask() const { return mask_path_; }

  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "image"; }

 private:
  std::string path_;
  SheetPtr sheet_;
  int frame_ = 0;
  float brightness_ = 1;
  Color tint_{};
  std::string mask_path_;
  bool loaded_ = false;
  mutable std::shared_ptr<DrawCache> cache_;
};

using ImagePtr = std::shared_ptr<Image>;

enum class SpriteDirection { Forward, Bounce };

// A named sequence of a sprite: either `start` and `count` frames, or an explicit list of
// 1-based sheet frames (repeats allowed). `time` is one pass in ms (0: one entry per frame);
// `loop_count` 0 loops for ever. Bounce runs forward then back, one pass each way.
struct SpriteSequence {
  std::string name;
  int start = 1;
  int count = 1;
  std::vector<int> frames;  // when not empty, used instead of start/count
  double time = 0;
  int loop_count = 0;
  SpriteDirection direction = SpriteDirection::Forward;
};

enum class SpritePhase { Began, Next, Bounce, Loop, Ended };

struct SpriteEvent {
  SpritePhase phase;
  class Sprite* target;
};

// An animated image. The frame advances with the runtime's frames while playing; a sequence
// that ends rests on its last entry.
class Sprite : public DisplayObject {
 public:
  Sprite(SheetPtr sheet, std::vector<SpriteSequence> sequences);
  ~Sprite() override;
  void play();
  void pause();
  bool is_playing() const { return playing_; }
  // Switches to a named sequence, at its first entry, paused. Unknown names are ignored.
  void set_sequence(const std::string& name);
  const std::string& sequence() const;
  // Sets the 1-based entry within the current sequence.
  void set_frame(int entry);
  int frame() const { return entry_; }  // 1-based entry in the sequence
  int sheet_frame() const;              // the sheet frame shown
  int num_frames() const;               // entries in the current sequence
  double time_scale = 1;

  ListenerId add_sprite_listener(std::function<void(const SpriteEvent&)> fn);
  void remove_sprite_listener(ListenerId id);

  // Advances the animation to the runtime time `now` (called by the display system).
  void update(double now);

  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "sprite"; }
  const SheetPtr& sheet() const { return sheet_; }

 protected:
  void on_removed() override;

 private:
  const SpriteSequence* current() const;
  void emit(SpritePhase phase);
  SheetPtr sheet_;
  std::vector<SpriteSequence> sequences_;
  std::size_t seq_ = 0;
  int entry_ = 1;
  bool playing_ = false;
  double started_ = 0;  // runtime time the current pass began
  int loops_done_ = 0;
  double last_update_ = 0;
  // Shared so a listener being called survives being removed from inside its own call.
  std::vector<std::pair<ListenerId, std::shared_ptr<std::function<void(const SpriteEvent&)>>>>
      listeners_;
  int emitting_ = 0;
  friend struct SpriteClock;
  double entry_ms() const;
  int entry_at(long long step) const;
  long long steps_total() const;
  void advance_to_step(long long step);
  void refresh_size();
  double progress_ = 0;  // scaled ms into the current sequence
  long long step_ = 0;   // entries advanced since the sequence began
  bool ended_ = false;
  std::size_t play_slot_ = static_cast<std::size_t>(-1);  // index in the playing list
  mutable std::shared_ptr<DrawCache> cache_;
};

using SpritePtr = std::shared_ptr<Sprite>;

// [SECTION] Text, EmbossedText ------------------------------------------------

enum class TextAlign { Left, Center, Right };

struct TextOptions {
  std::string text;
  std::string font;  // a font name of the settings table, mapped to a TTF file
  float size = 14;
  float box_width = 0;   // 0: one line, as wide as the text
  float box_height = 0;  // 0: as tall as the wrapped text
  TextAlign align = TextAlign::Left;
};

class Text : public DisplayObject {
 public:
  explicit Text(TextOptions opt);
  const std::string& text() const { return opt_.text; }
  void set_text(std::string t);
  const TextOptions& options() const { return opt_; }
  void set_color(Color c) { color_ = c; }
  Color color() const { return color_; }
  void set_size(float s);
  // Width of the drawn characters (without the box), in local units.
  float drawn_width() const;
  // Lines after wrapping to the box width.
  const std::vector<std::string>& lines() const;

  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "text"; }
  std::string describe() const override;

 protected:
  void relayout();
  TextOptions opt_;
  Color color_{};
  std::vector<std::string> lines_;
  float drawn_width_ = 0;
  std::vector<float> line_widths_;
  float line_height_ = 0;
  std::uint64_t revision_ = 0;  // bumped whenever the laid-out lines change
  mutable std::shared_ptr<DrawCache> cache_;
  void draw_lines(DrawContext& ctx, const Transform& tf, float alpha, Color c, float dy,
                  int slot) const;
};

using TextPtr = std::shared_ptr<Text>;

// A text with a light highlight below and a dark shadow above, as an engraved label.
class EmbossedText : public Text {
 public:
  explicit EmbossedText(TextOptions opt);
  Color highlight{1, 1, 1, 0.6f};
  Color shadow{0, 0, 0, 0.6f};
  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "embossed_text"; }
};

// [SECTION] Rect, RoundedRect, Circle, Line -----------------------------------

class Shape : public DisplayObject {
 public:
  Color fill{1, 1, 1, 1};
  std::optional<Color> stroke;
  float stroke_width = 0;
};

class Rect : public Shape {
 public:
  Rect(float w, float h);
  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "rect"; }
};

class RoundedRect : public Shape {
 public:
  RoundedRect(float w, float h, float radius);
  float radius = 0;
  // A vertical gradient from top to bottom, drawn instead of `fill` when set.
  std::optional<std::pair<Color, Color>> gradient;
  bool hit_local(Point p) const override;
  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "rounded_rect"; }
};

class Circle : public Shape {
 public:
  explicit Circle(float radius);
  float radius() const { return width_ / 2; }
  bool hit_local(Point p) const override;
  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "circle"; }
};

// A polyline through points relative to the object's position (the first point is usually 0,0).
class Line : public DisplayObject {
 public:
  Line(Point from, Point to);
  // Extends the line by one point.
  void append(Point p);
  const std::vector<Point>& points() const { return points_; }
  float stroke_width = 1;
  Color color{1, 1, 1, 1};
  float width() const override;
  float height() const override;
  Bounds content_bounds() const override;
  bool hit_local(Point) const override { return false; }
  void draw_self(DrawContext& ctx, const Transform& tf, float alpha) const override;
  const char* kind() const override { return "line"; }

 private:
  std::vector<Point> points_;
  Point origin_;  // the first point in the parent's coordinates when the line was made
};

// [SECTION] Stage and content metrics ---------------------------------------------

// How the 960 x 640 content area sits in the window (letter-boxed).
struct ContentMetrics {
  float content_width = 960, content_height = 640;
  int window_width = 960, window_height = 640;
  float scale = 1;                                 // window pixels per content unit
  float screen_origin_x = 0, screen_origin_y = 0;  // visible top-left in content units (<= 0)
  float actual_content_width = 960, actual_content_height = 640;  // visible size in content units
};

// Letter-boxes the content area into a window of the given pixel size.
ContentMetrics compute_letterbox(int window_width, int window_height, float content_width = 960,
                                 float content_height = 640);

class Stage {
 public:
  Stage();
  Group& root() { return *root_; }
  // Scenes draw here, overlays above them, the top layer above everything.
  const GroupPtr& scene_layer() const { return scene_layer_; }
  const GroupPtr& overlay_layer() const { return overlay_layer_; }
  const GroupPtr& top_layer() const { return top_layer_; }
  const ContentMetrics& metrics() const { return metrics_; }
  void set_window_size(int w, int h);
  // Empties every layer (tests).
  void clear();

 private:
  GroupPtr root_, scene_layer_, overlay_layer_, top_layer_;
  ContentMetrics metrics_;
};

Stage& stage();

// [SECTION] constructors --------------------------------------------------------
// Each makes an object, inserts it on top of `parent` when one is given, and returns it.

namespace display {
GroupPtr new_group(Group* parent = nullptr);
std::shared_ptr<Container> new_container(Group* parent, float w, float h);
ImagePtr new_image(Group* parent, const std::string& path, float w = 0, float h = 0);
ImagePtr new_image(Group* parent, const SheetPtr& sheet, int frame, float w = 0, float h = 0);
SpritePtr new_sprite(Group* parent, const SheetPtr& sheet, std::vector<SpriteSequence> seqs);
TextPtr new_text(Group* parent, TextOptions opt);
std::shared_ptr<EmbossedText> new_embossed_text(Group* parent, TextOptions opt);
std::shared_ptr<Rect> new_rect(Group* parent, float x, float y, float w, float h);
std::shared_ptr<RoundedRect> new_rounded_rect(Group* parent, float x, float y, float w, float h,
                                              float radius);
std::shared_ptr<Circle> new_circle(Group* parent, float x, float y, float radius);
std::shared_ptr<Line> new_line(Group* parent, Point from, Point to);

// Walks the tree depth-first (parents before children, bottom to top).
void walk(const DisplayObject& root,
          const std::function<void(const DisplayObject&, int depth)>& fn);
// A text dump of the tree, one object per line, indented by depth.
std::string dump(const DisplayObject& root);
}  // namespace display

}  // namespace platform
