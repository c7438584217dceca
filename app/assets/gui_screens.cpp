// The factory's screen sub-tables: hud, store, bonus, lobby, tutorial, game_list, reward,
// notification, profile, achievement, competition, friend.
#include <cmath>
#include <filesystem>
#include <tuple>

#include "assets/gui.hpp"
#include "assets/gui_detail.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/render.hpp"

namespace app::assets::gui {

namespace {

// Builds the dialogs, buttons, texts and images of the screen sub-tables. Most dialogs pass
// through large or medium to general::dialog_image. Buttons are made first and given their
// handlers afterwards, and composite pieces are groups whose texts are placed around the centre of
// the finished button. Where a caller's name is checked before it becomes part of a path, a
// failing one gives nullptr or, for the reward card, a default image. Sizes that depend on a text
// are worked out after the text exists, because its width or height has to be measured first.
FramePtr large(float x, float y, Handler close) {
  return general::dialog_image("large", x, y, std::move(close));
}
FramePtr medium(float x, float y, Handler close) {
  return general::dialog_image("medium", x, y, std::move(close));
}

// Asks about the path as the platform resolves it. With the error code passed in, a failed lookup
// counts as no file instead of throwing.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::resolve_resource_path(path), ec);
}

// A button drawn as its label alone, centred at (x, y).
ButtonPtr text_button(const Entry& entry, float x, float y, float width, float height,
                      const std::string& font, float size, Handler on_release) {
  // No image files are set, so the label is all there is to see; width and height still give the
  // button its size.
  platform::ButtonOptions opt;
  opt.label = entry.text;
  opt.font = font;
  opt.font_size = size;
  opt.label_color = {1, 1, 1, 1};
  // The same white as the normal colour, so the label looks no different while pressed.
  opt.label_over_color = platform::Color{1, 1, 1, 1};
  opt.width = width;
  opt.height = height;
  opt.x = x;
  opt.y = y;
  auto b = std::make_shared<Button>(opt);
  b->on_release = std::move(on_release);
  return b;
}

// A game-list tile of two files, top-left at (left, top), with its handlers.
TilePtr tile(std::string default_path, std::string pressed_path, float left, float top,
             Handler on_event, Handler execute) {
  platform::ButtonOptions opt;
  opt.default_file = std::move(default_path);
  opt.over_file = std::move(pressed_path);
  // Placed by its corner and given no width or height, unlike the text buttons, which are placed
  // by x and y with a set size.
  opt.left = left;
  opt.top = top;
  auto t = std::make_shared<Tile>(opt);
  // A tile gets on_event and execute in place of the on_release that the other buttons here use.
  // Both are only stored at this point.
  t->on_event = std::move(on_event);
  t->execute = std::move(execute);
  return t;
}

}  // namespace

// --- hud ------------------------------------------------------------------------------

namespace hud {
std::shared_ptr<platform::Rect> meter_overlay_rect(float x, float y, float width, float height) {
  auto r = std::make_shared<platform::Rect>(width, height);
  // With this anchor x is the rectangle's right edge and y its middle: at x 300 a width of 100
  // covers 200 to 300. A change of width therefore moves the left edge and leaves the right one
  // where it is.
  r->anchor_x = 1;
  r->anchor_y = 0.5f;
  r->x = x;
  r->y = y;
  r->fill = {0, 0, 0, 1};
  return r;
}
}  // namespace hud

// --- store, bonus, lobby -----------------------------------------------------------------

namespace store {
FramePtr dialog_image(float x, float y, Handler close) {
  return large(x, y, std::move(close));
}
}  // namespace store

namespace bonus {
FramePtr dialog_image(float x, float y, Handler close) {
  return large(x, y, std::move(close));
}
}  // namespace bonus

namespace lobby {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}
platform::GroupPtr loading_widget(float x, float y) {
  auto g = std::make_shared<platform::Group>();
  g->x = x;
  g->y = y;
  // The position is relative to the group, so the text stands 220 above the point given by the
  // caller. The box is 600 wide, with a height of 0 that sets no limit.
  auto t = general::text(app::text_entry("LOADING_MARKETING"), 0, -220, 600, 0,
                         app::parameter().boldFont, 44, platform::TextAlign::Center);
  t->set_color({0.8f, 0.8f, 0.4f, 1});
  g->insert(t);
  return g;
}
}  // namespace lobby

// --- tutorial ----------------------------------------------------------------------------

namespace tutorial {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}

// Stretches the background to the given size. custom_box relies on being able to change the height
// afterwards.
ImagePtr box(float x, float y, float width, float height) {
  auto img =
      std::make_shared<platform::Image>("assets/tutorial/text-background.png", width, height);
  img->x = x;
  img->y = y;
  return img;
}

platform::GroupPtr custom_box(const Entry& entry, float x, float y, float width, float height,
                              bool show_skip, bool show_continue, Handler on_skip,
                              Handler on_continue) {
  auto g = std::make_shared<platform::Group>();
  g->x = x;
  g->y = y;
  // The height passed in is provisional: both branches below replace it once the text has been
  // measured, so the caller's value does not decide the final size.
  auto frame = box(x, y, width, height);
  g->insert(frame);
  // The entry's scales are not applied to the step text.
  auto text = std::make_shared<platform::Text>(platform::TextOptions{
      entry.text, app::parameter().thinFont, 36, width - 60, 0, platform::TextAlign::Left});
  // The text wraps at 60 less than the frame's width, which leaves 30 on either side: 440 of 500.
  text->x = x;
  text->y = y;
  g->insert(text);
  if (show_skip || show_continue) {
    // With a button showing, the frame gets 50 more than the text and the text moves up 15 to
    // clear the button row. A text 100 high gives a frame of 150 and runs from 65 above the middle
    // to 35 below it.
    frame->set_height(text->height() + 50);
    text->y -= 15;
  } else {
    // Without buttons the text stays in the middle, with 15 above it and 15 below.
    frame->set_height(text->height() + 30);
  }
  const bool german = detail::language() == "german";
  // Has to come after set_height, since it measures from the frame's final bottom edge. For a
  // frame 150 high the buttons are centred 55 below its middle.
  const float button_y = y + frame->height() / 2 - 20;
  const std::string& font = app::parameter().thinFont;
  if (show_skip) {
    // German moves both buttons inwards, to 150 left and 160 right of the middle instead of 170
    // each way, so their centres are 310 apart instead of 340.
    g->insert(text_button(app::text_entry("TUTORIAL_SKIP"), x - (german ? 150 : 170), button_y, 140,
                          50, font, 26, std::move(on_skip)));
  }
  // The two flags are independent, so either button can appear alone. The handler of a button that
  // is not shown is dropped with the call.
  if (show_continue) {
    g->insert(text_button(app::text_entry("TUTORIAL_CONTINUE"), x + (german ? 160 : 170), button_y,
                          140, 50, font, 26, std::move(on_continue)));
  }
  return g;
}

// The name is passed as the key for the row's path, so one row serves different backgrounds.
ImagePtr background(const std::string& name, float x, float y) {
  return detail::image("tutorial", "background", x, y, name);
}

MeadowConsoleButtonPtr meadow_console_button(const std::string& image, float left, float top,
                                             float width, float height, const Entry& upper,
                                             const Entry& lower, Handler on_release) {
  // Checked before anything is built, because the name goes into both file paths. The caller has
  // to expect nullptr.
  if (!platform::files::valid_name(image)) return nullptr;
  auto g = std::make_shared<MeadowConsoleButton>();
  g->button = detail::image_button("assets/tutorial/" + image + "-button-default.png",
                                   "assets/tutorial/" + image + "-button-pressed.png", left, top,
                                   width, height);
  g->button->on_release = std::move(on_release);
  g->insert(g->button);
  const auto c = detail::centre_of(*g->button);
  const std::string& font = app::parameter().meadowFont;
  const platform::Color grey{0.25f, 0.25f, 0.25f, 1}, yellow{1, 1, 0, 1};
  // Each call inserts its text into the group at once, so the order of the four calls below is
  // also the order in the group, with each shadow ahead of its own text. The box is as wide as the
  // button and half as high.
  auto make = [&](const Entry& e, float dy, float size, platform::Color col) {
    auto t =
        general::text(e, c.x, c.y + dy, width, height / 2, font, size, platform::TextAlign::Center);
    t->set_color(col);
    g->insert(t);
    return t;
  };
  // The offsets are fixed distances from the button's centre and do not follow its height: each
  // text lies 4 above its shadow and the lower pair 30 below the upper one. A button of a very
  // different height needs other numbers.
  g->button_up_shadow = make(upper, 0, 24, grey);
  g->button_up_text = make(upper, -4, 24, yellow);
  g->button_down_shadow = make(lower, 30, 15, grey);
  g->button_down_text = make(lower, 26, 15, yellow);
  return g;
}

// Uses the same file naming as meadow_console_button, but keeps the images' natural size and adds
// no texts.
ButtonPtr console_button(const std::string& image, float left, float top, Handler on_release) {
  if (!platform::files::valid_name(image)) return nullptr;
  auto b =
      detail::image_button("assets/tutorial/" + image + "-button-default.png",
                           "assets/tutorial/" + image + "-button-pressed.png", left, top, 0, 0);
  b->on_release = std::move(on_release);
  return b;
}

ButtonPtr highlight_button(float left, float top, const std::string& default_path,
                           const std::string& pressed_path, Handler on_press, Handler on_release) {
  // The arguments are paths below the assets folder without their extension, so they are held to
  // valid_logo_name instead of the valid_name used for single names. Both must pass; with one bad
  // path no button is made.
  if (!platform::files::valid_logo_name(default_path) ||
      !platform::files::valid_logo_name(pressed_path))
    return nullptr;
  auto b = detail::image_button("assets/" + default_path + ".png",
                                "assets/" + pressed_path + ".png", left, top, 0, 0);
  b->on_press = std::move(on_press);
  b->on_release = std::move(on_release);
  return b;
}

ButtonPtr skip_button(float x, float y, Handler on_release) {
  // Only German moves the button, 40 to the right.
  const float dx = detail::language() == "german" ? 40 : 0;
  return text_button(app::text_entry("TUTORIAL_SKIP"), x + dx, y, 140, 70,
                     app::parameter().thinFont, 26, std::move(on_release));
}

ButtonPtr continue_button(float x, float y, Handler on_release) {
  const std::string& lang = detail::language();
  // For an x of 500 the button is centred at 485 in Portuguese, at 490 in German and at 500 in any
  // other language.
  const float dx = lang == "portuguese" ? -15 : lang == "german" ? -10 : 0;
  return text_button(app::text_entry("TUTORIAL_CONTINUE"), x + dx, y, 140, 70,
                     app::parameter().thinFont, 26, std::move(on_release));
}
}  // namespace tutorial

// --- game_list -----------------------------------------------------------------------------

namespace game_list {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}

ButtonPtr tutorial_button(const std::string& image, float left, float top, Handler on_release) {
  if (!platform::files::valid_name(image)) return nullptr;
  auto b = detail::image_button("assets/game_list/" + image + "-default.png",
                                "assets/game_list/" + image + "-pressed.png", left, top, 0, 0);
  b->on_release = std::move(on_release);
  // The anchor becomes the bottom-right corner, and it is set after the button has been created
  // from left and top. Keep this in mind when lining it up with buttons that keep their first
  // anchor.
  b->set_anchor(1, 1);
  return b;
}

TilePtr category_button(const std::string& name, float left, float top, Handler on_event,
                        Handler execute) {
  // A failed check returns before either handler is moved into a tile, so both are dropped with
  // the call.
  if (!platform::files::valid_name(name)) return nullptr;
  auto t = tile("assets/game_list/" + name + "-button-default.png",
                "assets/game_list/" + name + "-button-pressed.png", left, top, std::move(on_event),
                std::move(execute));
  // Of the tiles here this is the only one whose anchor is changed; the back, available and locked
  // tiles keep the one they were made with.
  t->set_anchor(1, 1);
  return t;
}

// Both paths are fixed, so there is no name to check and the result is not null.
TilePtr back_button(float left, float top, Handler on_event, Handler execute) {
  return tile("assets/game_list/back-button-default.png",
              "assets/game_list/back-button-pressed.png", left, top, std::move(on_event),
              std::move(execute));
}

TilePtr available_button(const std::string& index, float left, float top, Handler on_event,
                         Handler execute) {
  if (!platform::files::valid_name(index)) return nullptr;
  return tile("assets/game_list/" + index + "-default.png",
              "assets/game_list/" + index + "-pressed.png", left, top, std::move(on_event),
              std::move(execute));
}

TilePtr locked_button(const std::string& index, float left, float top, Handler on_event,
                      Handler execute) {
  if (!platform::files::valid_name(index)) return nullptr;
  return tile("assets/game_list/" + index + "-locked.png",
              "assets/game_list/" + index + "-pressed.png", left, top, std::move(on_event),
              std::move(execute));
}

// The index is the key of the row, so one row covers the images of different games. The same holds
// for the two constructors below.
ImagePtr locked_image(const std::string& index, float x, float y) {
  return detail::image("game_list", "locked_image", x, y, index);
}
ImagePtr comingsoon_image(const std::string& index, float x, float y) {
  return detail::image("game_list", "comingsoon_image", x, y, index);
}
ImagePtr logo_image(const std::string& index, float x, float y) {
  return detail::image("game_list", "logo_image", x, y, index);
}
}  // namespace game_list

// --- reward ----------------------------------------------------------------------------------

namespace reward {
CategoryButtonPtr category_button(const std::string& category_id, const Entry& entry,
                                  const std::string& face, float left, float top,
                                  Handler on_release) {
  auto g = std::make_shared<CategoryButton>();
  g->button = detail::face_button(face, left, top, 0, 0);
  // The category's id travels on the inner button, not on the group that is returned.
  g->button->id = category_id;
  g->button->on_release = std::move(on_release);
  // Scaled before the centre is taken and the room is worked out; the room further down reads this
  // scale.
  g->button->x_scale = 0.7f;
  g->button->y_scale = 0.7f;
  g->insert(g->button);
  const auto c = detail::centre_of(*g->button);
  g->button_text = general::text(entry, c.x, c.y, 0, 0, app::parameter().boldFont, 24,
                                 platform::TextAlign::Center);
  g->button_text->set_color({0, 0, 0, 1});
  // A long category name is made smaller to keep to its button.
  const float room = g->button->content_width() * g->button->x_scale - 12;
  // Multiplied by the text's own scale so that it can be compared with the room, which includes
  // the button's scale.
  const float w = g->button_text->drawn_width() * std::abs(g->button_text->x_scale);
  // A button 200 wide leaves 200 * 0.7 - 12 = 128, so a name 160 wide at size 24 goes down to 24 *
  // 128 / 160 = 19.2. Shorter names keep 24.
  if (w > room && w > 0) g->button_text->set_size(24 * room / w);
  g->insert(g->button_text);
  return g;
}

// Calls detail::frame directly so that it can set its own size and close position: the close
// button starts 820 from the left edge and 14 below the top.
FramePtr category_dialog_image(float x, float y, Handler close) {
  return detail::frame("assets/general/dialog-large.png", x, y, 900, 550, "x", 80, 14,
                       std::move(close));
}

LabelledButtonPtr redeem_button(const Entry& entry, const std::string& face, float left, float top,
                                float width, float height, Handler on_release, float size) {
  // general::button has already fitted the text size to the width and height when it returns,
  // using its own label placement.
  auto g = general::button(entry, face, left, top, width, height, std::move(on_release), size);
  // The labels sit 18 (shadow) and 16 (label) points below the centre instead of 15 and 11.
  g->button_shadow->y += 3;
  // The two labels move by different amounts, so the label ends up 2 above its shadow instead of
  // 4. The text size is not worked out again for the lower position.
  g->button_text->y += 5;
  return g;
}

platform::GroupPtr category_noitem_background(float x, float y) {
  auto g = std::make_shared<platform::Group>();
  // Made first because its width limits the two lines added below.
  auto background = category_item_background(x, y);
  g->insert(background);
  // Given by name here, while the category button above takes its font from parameter().
  const std::string font = "systemFontBold";
  // Each line keeps to the card, made smaller where a language's is longer.
  const float room = background->content_width() - 24;
  // Each tuple holds a text id, the line's offset from the card's centre and the height of its
  // box. The ids are lookup keys, so their spelling has to stay as it is in the texts.
  for (const auto& [id, dy, h] : {std::tuple{"REWARD_DEFAUT_CARD1", -10.f, 50.f},
                                  std::tuple{"REWARD_DEFAUT_CARD2", 25.f, 60.f}}) {
    auto line = general::text(app::text_entry(id), x, y + dy, 340, h, font, 24,
                              platform::TextAlign::Center);
    const float w = line->drawn_width() * std::abs(line->x_scale);
    if (w > room && w > 0) line->set_size(24 * room / w);
    g->insert(line);
  }
  return g;
}

FramePtr dialog_image(float x, float y, Handler close) {
  return large(x, y, std::move(close));
}

ButtonPtr detail_button(float left, float top, Handler on_release) {
  auto b = detail::image_button("assets/reward/detail-text.png", "", left, top, 98, 30);
  b->on_release = std::move(on_release);
  return b;
}

// Always gives an image: a name that fails the check or has no file shows the default card
// instead. The name includes its extension, unlike the paths given to highlight_button.
ImagePtr card_image(const std::string& file, float x, float y) {
  std::string path = "assets/reward/rewards/reward-all-default.png";
  if (platform::files::valid_logo_name(file) && file_exists("assets/reward/" + file))
    path = "assets/reward/" + file;
  // Every card is drawn at 114 by 76, whatever the size of its file.
  auto img = std::make_shared<platform::Image>(path, 114, 76);
  img->x = x;
  img->y = y;
  return img;
}
}  // namespace reward

// --- notification, profile, achievement, competition, friend ------------------------------

namespace notification {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}
}  // namespace notification

namespace profile {}  // namespace profile

namespace achievement {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}
ImagePtr badge_image(const std::string& badge, float x, float y) {
  // The row must exist in the tables. The badge fills the key in its path, first for the test and
  // then again in make_image.
  const auto& row = detail::image_row("achievement", "badge_image");
  // A missing file is painted by the stand-in painter; only a name unfit for a path gives none.
  if (!image_path(row, badge)) return nullptr;
  return make_image(row, badge, x, y);
}
}  // namespace achievement

namespace competition {
// The place is turned into text to serve as the key, 3 becoming "3". No range is checked here.
ImagePtr award_list_image(int place, float x, float y) {
  return detail::image("competition", "award_list_image", x, y, std::to_string(place));
}
// Uses the place as its key in the same way, but reads a row of its own.
ImagePtr award_notification_image(int place, float x, float y) {
  return detail::image("competition", "award_notification_image", x, y, std::to_string(place));
}
}  // namespace competition

namespace friend_ {
FramePtr dialog_image(float x, float y, Handler close) {
  return medium(x, y, std::move(close));
}
// Placed by x and y at a set size of 80 by 80, so it fills its own options instead of using
// detail::image_button, which places by the top-left corner.
ButtonPtr add_button(float x, float y, Handler on_release) {
  platform::ButtonOptions opt;
  opt.default_file = "assets/friend/add-button-default.png";
  opt.over_file = "assets/friend/add-button-pressed.png";
  opt.width = 80;
  opt.height = 80;
  opt.x = x;
  opt.y = y;
  auto b = std::make_shared<Button>(opt);
  b->on_release = std::move(on_release);
  return b;
}
}  // namespace friend_

}  // namespace app::assets::gui
