/*
 * Makes the display pieces of the video-poker table: backgrounds, buttons, card pictures, tags,
 * lines and texts. Most pictures go through one helper that creates them without a parent, so a
 * piece stays out of the scene until the caller inserts it. File names are put together from a
 * piece's name, or a card's suit and rank, and resolved through the configuration. Two tags share
 * one builder, and the localized texts build on the plain yellow one.
 */
#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"

#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "parameter.hpp"

namespace app::engine::frenn_videopoker::jacksorbetter::gui {

namespace {

constexpr platform::Color kYellow{1, 1, 0, 1};

// The null parent leaves insertion to the caller, who thereby also decides the drawing order.
platform::ImagePtr image(const std::string& path, float x, float y, float w, float h) {
  auto img = platform::display::new_image(nullptr, path, w, h);
  img->x = x;
  img->y = y;
  return img;
}

// Box and text are children of one group, so the caller can move, show or hide the tag as a whole.
// The box is created first and therefore lies behind the text.
platform::GroupPtr tag(float x, float y, platform::Color fill, platform::Color ink,
                       const char* id) {
  auto g = platform::display::new_group();
  g->x = x;
  g->y = y;
  auto box = platform::display::new_rect(g.get(), 0, 0, 77, 30);
  box->fill = fill;
  box->stroke = platform::Color{0, 0, 0, 1};
  box->stroke_width = 3;
  const locale::locale_entry entry = text_entry(id);
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = kFont;
  opt.size = 18;
  auto text = platform::display::new_text(g.get(), opt);
  text->set_color(ink);
  text->x_scale = static_cast<float>(entry.scale_x);
  text->y_scale = static_cast<float>(entry.scale_y);
  // A long word stays inside its box.
  constexpr float kRoom = 71;
  // The room is the box width of 77 less the 3-wide outline on both sides. drawn_width() is taken
  // before scaling, hence the product: a word 100 wide at scale 0.8 measures 80, so its scale
  // becomes 0.8 * 71 / 80 = 0.71 and it fills exactly 71. The height scale stays as the locale
  // gave it.
  if (const float w = text->drawn_width() * text->x_scale; w > kRoom) text->x_scale *= kRoom / w;
  return g;
}

}  // namespace

// The size comes from the running screen parameters, not from the layout values in the
// configuration. Being centred on (0, 0), it covers the screen when its group's origin is the
// screen's centre.
platform::ObjectPtr background(const Config&) {
  const Parameter& p = parameter();
  auto rect = platform::display::new_rect(nullptr, 0, 0, p.screen_w, p.screen_h);
  rect->fill = {11 / 255.f, 3 / 255.f, 69 / 255.f, 1};
  return rect;
}

platform::ImagePtr console_background(const Config& c, float x, float y) {
  return image(c.title_file("console/background-brimvalecasino.png"), x, y, parameter().screen_w,
               98);
}

// The name serves as the widget's id and as the stem of both file names, so a new button needs
// pictures named to match.
platform::ButtonPtr button(const Config& c, const std::string& name, float left, float top,
                           Handler on_release) {
  platform::ButtonOptions opt;
  opt.id = name;
  opt.default_file = c.title_file("console/" + name + "-button-default.png");
  opt.over_file = c.title_file("console/" + name + "-button-pressed.png");
  // bet_max is not in this test and gets the full width of 126.
  const bool narrow = name == "bet_decrease" || name == "bet_increase";
  opt.width = narrow ? 86 : 126;
  opt.height = 86;
  opt.left = left;
  opt.top = top;
  auto b = platform::widget::new_button(nullptr, opt);
  b->on_release = std::move(on_release);
  return b;
}

platform::ImagePtr button_disabled(const Config& c, const std::string& name, float x, float y) {
  // Must agree with the test in button(), or the disabled face would no longer match the size of
  // the button it covers.
  const bool narrow = name == "bet_decrease" || name == "bet_increase";
  return image(c.title_file("console/" + name + "-button-disabled.png"), x, y, narrow ? 86 : 126,
               86);
}

// This picture and the win background come from the common assets folder, so neither needs the
// configuration.
platform::ImagePtr bet_total_background(float x, float y) {
  return image("assets/console/bet_total-background.png", x, y, 97, 69);
}

platform::ImagePtr win_background(float x, float y) {
  return image("assets/console/win-background.png", x, y, 131, 69);
}

// Suit 'h' with rank 12 gives deck/h12.png. The suit is made a string first because adding a char
// to a literal would move the pointer instead of appending.
platform::ImagePtr card_front_image(const Config& c, float, float y, char suit, int rank) {
  return image(c.title_file("deck/" + std::string(1, suit) + std::to_string(rank) + ".png"), 0, y,
               c.card.width, c.card.height);
}

platform::ImagePtr card_back_image(const Config& c, float x, float y) {
  return image(c.title_file("deck/0.png"), x, y, c.card.width, c.card.height);
}

// 15 narrower than the card, the same width Card gives its coloured panels: 135 for a card of 150.
platform::ImagePtr card_shadow_image(const Config& c, float x, float y) {
  return image(c.title_file("deck/shadow_card.png"), x, y, c.card.width - 15, 20);
}

platform::ImagePtr award_image(const Config& c, float x, float y, const std::string& name) {
  return image(c.title_file("awards/award_" + name + ".png"), x, y, 400, 70);
}

platform::GroupPtr held_group(float x, float y) {
  return tag(x, y, {1, 1, 0, 1}, {0, 0, 0, 1}, "JACKSORBETTER_HELD");
}

platform::GroupPtr win_group(float x, float y) {
  return tag(x, y, {1, 0, 0, 1}, {1, 1, 1, 1}, "JACKSORBETTER_WIN");
}

platform::ImagePtr paytable_background_image(const Config& c, float x, float y,
                                             const std::string& name) {
  return image(c.title_file("paytable/" + name + ".png"), x, y, c.paytable.width,
               c.paytable.height);
}

// Unlike the pictures, the line goes straight into its parent, so it lies above what the parent
// already holds. Both ends are in the parent's coordinates.
std::shared_ptr<platform::Line> paytable_line(platform::Group& parent, float x1, float y1, float x2,
                                              float y2) {
  auto line = platform::display::new_line(&parent, {x1, y1}, {x2, y2});
  line->color = {0, 141 / 255.f, 252 / 255.f, 1};
  line->stroke_width = 4;
  return line;
}

// With a null group the text is left without a parent and the caller must insert it.
platform::TextPtr newtext(const std::string& text, float x, float y, float width, float height,
                          const std::string& font, float size, platform::TextAlign align,
                          platform::Group* group) {
  platform::TextOptions opt;
  opt.text = text;
  opt.font = font;
  opt.size = size;
  opt.box_width = width;
  opt.box_height = height;
  opt.align = align;
  auto t = platform::display::new_text(group, opt);
  t->x = x;
  t->y = y;
  t->set_color(kYellow);
  return t;
}

platform::TextPtr newtextawards(const locale::locale_entry& entry, float x, float y, float width,
                                float height, const std::string& font, float size,
                                platform::TextAlign align, platform::Group* group) {
  auto t = newtext(entry.text, x, y, width, height, font, size, align, group);
  // The factors scale the finished text object; font size and box stay as passed.
  t->x_scale = static_cast<float>(entry.scale_x);
  t->y_scale = static_cast<float>(entry.scale_y);
  return t;
}

}  // namespace app::engine::frenn_videopoker::jacksorbetter::gui
