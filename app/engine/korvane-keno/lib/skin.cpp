/*
 * Makes the pictures, sprites, buttons and small groups that the other modules place, so file
 * names and sizes stay in one place. Each maker takes the running configuration, resolves its file
 * through `Config::file`, and returns a new object that the caller inserts into a group; the
 * console's two display backgrounds use app resource paths instead. What differs between titles
 * comes from the skin table, and a sheet the title lacks becomes an empty sprite. Nothing is kept
 * here between calls.
 */
#include "engine/korvane-keno/lib/skin.hpp"

#include <cstdio>

#include "parameter.hpp"

namespace app::engine::korvane_keno::skin {

namespace {

namespace gui = assets::gui;
using platform::display::new_image;

// Replaces the first "%d" only: "ball-%d.png" with 2 becomes "ball-2.png". A name without the mark
// comes back unchanged, so a title may use one picture for both numbers.
std::string numbered(const std::string& pattern, int n) {
  const auto at = pattern.find("%d");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + std::to_string(n) + pattern.substr(at + 2);
}

platform::ImagePtr image_at(const std::string& path, float x, float y, float w, float h) {
  auto img = new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

// The LED backgrounds of the console come from the app's resources.
platform::ObjectPtr resource_image(const std::string& path, float x, float y, float w, float h) {
  return image_at(path, x, y, w, h);
}

struct DisabledSize {
  const char* name;
  float w, h;
};
// Despite the name, these sizes serve both the live buttons and their disabled pictures. A new
// console button needs a row here, or its live form gets no size from this table.
constexpr DisabledSize kDisabled[] = {
    {"card_clear", 67, 67}, {"card_shuffle", 67, 67}, {"play", 126, 86},        {"auto", 126, 86},
    {"bet_max", 126, 86},   {"bet_increase", 86, 86}, {"bet_decrease", 86, 86},
};

}  // namespace

// Only ever narrows, and only across: an object 120 wide fitted to 100 has its x scale multiplied
// by 100 / 120, while its height stays. The test for a width of 0 or less also keeps the division
// valid.
void fit_width(platform::DisplayObject& object, float width) {
  const float drawn = object.width();
  if (drawn <= width || drawn <= 0) return;
  // A group's parts narrow about their own centres, so the whole stays where it was.
  if (auto* group = dynamic_cast<platform::Group*>(&object)) {
    for (const auto& child : group->children()) child->x_scale *= width / drawn;
    return;
  }
  object.x_scale *= width / drawn;
}

// Maps the place in the draw to the number used in file names: the 20th ball gives 2, any other
// gives 1.
int special_number(int index) {
  return index == 20 ? 2 : 1;
}

platform::ImagePtr picture(const Config& c, const Picture& p, float x, float y) {
  return image_at(c.file(p.file), x, y, p.w, p.h);
}

// Builds the sheet and one sequence per row entry. `special` matters only when the file name holds
// "%d".
platform::SpritePtr sprite(const Config& c, const SheetRow& row, float x, float y, int special) {
  auto sheet = platform::ImageSheet::grid(c.file(numbered(row.file, special)), row.frame_w,
                                          row.frame_h, row.frames, row.sheet_w, row.sheet_h);
  std::vector<platform::SpriteSequence> seqs;
  for (const SheetSequence& s : row.sequences) {
    platform::SpriteSequence q;
    q.name = s.name;
    // Frames count from 1, so start and count together span the whole sheet; a list in `frames`
    // takes their place when it is not empty.
    q.start = 1;
    q.count = row.frames;
    q.frames = s.frames;
    q.time = s.time;
    q.loop_count = s.loops;
    seqs.push_back(q);
  }
  auto sp = platform::display::new_sprite(nullptr, sheet, std::move(seqs));
  sp->x = x;
  // A positive `dy` raises the sprite: y = 100 with dy = 10 puts it at 90.
  sp->y = y - row.dy;
  sp->x_scale = sp->y_scale = row.scale;
  return sp;
}

// Callers get a sprite object either way and need no separate path for a title without this sheet.
platform::SpritePtr sprite_or_empty(const Config& c, const std::optional<SheetRow>& row, float x,
                                    float y) {
  return row ? sprite(c, *row, x, y) : gui::general::sprite_empty(x, y);
}

// [SECTION] console

platform::ObjectPtr bet_total_background(float x, float y) {
  return resource_image("assets/console/bet_total-background.png", x, y, 97, 69);
}

platform::ObjectPtr win_background(float x, float y) {
  return resource_image("assets/console/win-background.png", x, y, 131, 69);
}

// Placed by its left top corner, unlike the pictures here, which are placed by x and y. The name
// picks the files as well as the size, so "play" loads console/play-button-default.png and its
// pressed form.
platform::ButtonPtr console_button(const Config& c, const std::string& name, float left, float top,
                                   Handler on_release, Handler on_press) {
  platform::ButtonOptions opt;
  opt.id = name;
  opt.default_file = c.file("console/" + name + "-button-default.png");
  opt.over_file = c.file("console/" + name + "-button-pressed.png");
  for (const DisabledSize& d : kDisabled)
    if (name == d.name) {
      opt.width = d.w;
      opt.height = d.h;
    }
  opt.left = left;
  opt.top = top;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  // Most buttons act on release alone; the press handler is set only when one is given.
  if (on_press) b->on_press = std::move(on_press);
  return b;
}

platform::ImagePtr console_button_disabled(const Config& c, const std::string& name, float x,
                                           float y) {
  // A name missing from the table keeps this 86 x 86 size.
  float w = 86, h = 86;
  for (const DisabledSize& d : kDisabled)
    if (name == d.name) {
      w = d.w;
      h = d.h;
    }
  return image_at(c.file("console/" + name + "-button-disabled.png"), x, y, w, h);
}

// [SECTION] scene

platform::ImagePtr keno_background_image(const Config& c, float x, float y) {
  // Sized to the current screen, not to the picture's own measure.
  const Parameter& p = parameter();
  return image_at(c.file("background.png"), x, y, p.screen_w, p.screen_h);
}

platform::ImagePtr keno_logo_image(const Config& c, float x, float y) {
  return picture(c, c.t->skin.logo, x, y);
}

platform::SpritePtr keno_special_sprite(const Config& c, float x, float y) {
  return sprite_or_empty(c, c.t->skin.special_sprite, x, y);
}

platform::SpritePtr keno_win_alert_sprite(const Config& c, float x, float y) {
  return sprite_or_empty(c, c.t->skin.win_alert_sprite, x, y);
}

platform::ImagePtr pan_top(const Config& c, float x, float y) {
  return image_at(c.file("pan-top.png"), x, y, 202, 102);
}

platform::ImagePtr pan_bottom(const Config& c, float x, float y) {
  return image_at(c.file("pan-bottom.png"), x, y, 202, 102);
}

// [SECTION] card and spots

MessageWidget card_message_widget(const Config& c, float x, float y) {
  // The box sits at the group's origin, so texts added to the group later are placed relative to
  // it.
  MessageWidget w;
  w.view = platform::display::new_group();
  w.view->x = x;
  w.view->y = y;
  w.image = image_at(c.file("card/message-box.png"), 0, 0, 552, 44);
  w.view->insert(w.image);
  return w;
}

platform::GroupPtr card_split_indicator_widget(const Config& c, const std::string& text_id, float x,
                                               float y) {
  const Skin& s = c.t->skin;
  auto g = platform::display::new_group();
  g->x = x;
  g->y = y;
  auto header =
      gui::general::text_shadow(text_entry(text_id), s.split_header.x, s.split_header.y,
                                s.split_header_width, 0, c.t->font_card, s.split_header_size);
  // The name lets the heading be found again among the group's children.
  header->name = "header";
  g->insert(header);
  return g;
}

platform::ButtonPtr spot_default_button(const Config& c, Handler on_release) {
  platform::ButtonOptions opt;
  opt.default_file = c.file("card/spot-default.png");
  opt.width = opt.height = 54;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  return b;
}

// Has the same 54 x 54 size as the default button, so showing one in place of the other leaves the
// spot's extent unchanged.
platform::ButtonPtr spot_selected_button(const Config& c, Handler on_release) {
  platform::ButtonOptions opt;
  opt.default_file = c.file("card/spot-selected.png");
  opt.width = opt.height = 54;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  return b;
}

platform::ImagePtr spot_miss_image(const Config& c, float x, float y) {
  return picture(c, c.t->skin.spot_miss, x, y);
}

// [SECTION] ticket

platform::ImagePtr ticket_image(const Config& c, float x, float y) {
  return picture(c, c.t->skin.ticket, x, y);
}

// The count is padded to two digits: 7 loads ticket/pick-07.png and 10 loads ticket/pick-10.png.
// The buffer has ample room for counts up to 10.
platform::ImagePtr pick_int_image(const Config& c, int count, float x, float y) {
  char name[32];
  std::snprintf(name, sizeof name, "ticket/pick-%02d.png", count);
  return image_at(c.file(name), x, y, 48, 44);
}

platform::ImagePtr pick_text_image(const Config& c, float x, float y) {
  return image_at(c.file("ticket/pick-text.png"), x, y, 179, 53);
}

platform::SpritePtr pick_marker_sprite(const Config& c, float x, float y) {
  return sprite(c, c.t->skin.pick_marker, x, y);
}

// Builds the panel with its labels and values, and returns the value texts as well so that the
// prizes can be changed later without searching the group.
SplitPanel ticket_card_split(const Config& c, float x, float y) {
  const Skin& s = c.t->skin;
  const Title::Ticket& t = c.t->ticket;
  SplitPanel p;
  p.view = platform::display::new_group();
  p.view->x = x;
  p.view->y = y;
  p.view->insert(image_at(c.file("ticket/ticket-split.png"), 0, 0, 162, 124));
  p.view->insert(gui::general::text_shadow(text_entry("KENO_TOPBOTTOM"), 0, -40, 0, 0,
                                           "GothamBoldCondensed", t.pick_font + 6,
                                           t.header_color.foreground, t.header_color.background));
  const float rows[3] = {-5, 20, 45};
  for (int r = 0; r < 3; ++r) {
    // The title chooses the order from top to bottom, so the row number says nothing about the
    // ball count.
    const int balls = s.split_labels[static_cast<std::size_t>(r)];
    p.view->insert(gui::general::text_shadow(text_entry("KENO_CATCH_" + std::to_string(balls)),
                                             s.split_label_x, rows[r], 100, 0, c.t->font_ticket,
                                             s.split_label_size));
    auto value = gui::general::text_shadow({"0", 1, 1}, 90, rows[r], 100, 0, c.t->font_ticket,
                                           s.split_value_size);
    value->name = "split_" + std::to_string(balls);
    p.view->insert(value);
    // Values are filed by ball count, not by row: 18 goes to 0, 19 to 1 and 20 to 2. In the
    // default order the top row, 20, therefore fills the last entry. A label outside 18 to 20
    // would index past the array.
    p.values[static_cast<std::size_t>(balls - 18)] = value;
  }
  return p;
}

// [SECTION] launcher and balls

Device launcher_device(const Config& c, float x, float y) {
  // The order matters: the plain machine fills the first member of `Device` and the special one
  // the second.
  return {sprite_or_empty(c, c.t->skin.launcher_default, x, y),
          sprite_or_empty(c, c.t->skin.launcher_special, x, y)};
}

platform::ImagePtr ball_default_image(const Config& c, float x, float y) {
  return picture(c, c.t->skin.ball_default, x, y);
}

platform::ImagePtr ball_match_image(const Config& c, float x, float y) {
  return picture(c, c.t->skin.ball_match, x, y);
}

platform::SpritePtr ball_match_decoration_sprite(const Config& c, float x, float y) {
  return sprite(c, c.t->skin.ball_match_decoration, x, y);
}

// `index` is the ball's place in the draw, not the number on it; place 20 loads the picture
// numbered 2.
platform::ImagePtr ball_special_image(const Config& c, int index, float x, float y) {
  const Picture& p = c.t->skin.ball_special;
  return image_at(c.file(numbered(p.file, special_number(index))), x, y, p.w, p.h);
}

platform::SpritePtr ball_special_match_decoration_sprite(const Config& c, int index, float x,
                                                         float y) {
  // Uses the same number as the ball's picture, so the decoration and the ball come from the same
  // set.
  return sprite(c, c.t->skin.ball_special_decoration, x, y, special_number(index));
}

// Fire and explosion are optional in the skin, so a title without them gets an empty sprite here.
platform::SpritePtr ball_fire_sprite(const Config& c, float x, float y) {
  return sprite_or_empty(c, c.t->skin.ball_fire, x, y);
}

platform::SpritePtr ball_explode_sprite(const Config& c, float x, float y) {
  return sprite_or_empty(c, c.t->skin.ball_explode, x, y);
}

}  // namespace app::engine::korvane_keno::skin
