// The GUI asset factory: one table row per constructor (what it returns, from which files, at
// which size and place, with which sheet and sequences), then the behaviour of the composites.
//
// [SECTION] expectations
// [SECTION] the table
// [SECTION] keys named by data
// [SECTION] frames
// [SECTION] texts
// [SECTION] buttons
// [SECTION] tutorial boxes and language offsets
// [SECTION] animation
#include "assets/gui.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "platform/transition.hpp"
#include "platform/widgets.hpp"

namespace {

namespace gui = app::assets::gui;
using platform::ObjectPtr;

// The four position values all differ, so a constructor that swaps x with y, or takes a corner for
// a centre, puts its piece where the checks notice it.
constexpr float X = 100, Y = 200;       // centre arguments
constexpr float L = 10, T = 20;         // left, top arguments
// The fields are the text, its x scale and its y scale. With both scales at 1 the measured
// positions need no correction for scaling.
const gui::Entry kEntry{"PLAY", 1, 1};  // a computed text entry
// Does nothing when called, yet is not empty. The difference matters: a dialog frame makes its
// close button only when it gets a handler, so the table passes this one to have the button made
// and its files checked.
const gui::Handler kNone = [](const platform::TouchEvent&) {};

class GuiTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    // With the virtual clock a test moves time itself through advance(), so the animation checks
    // can look at exact moments without waiting.
    platform::runtime().use_virtual_clock();
    platform::stage().clear();
  }
  void TearDown() override {
    platform::stage().clear();
    // Clearing the stage cannot reach a piece that was made but never inserted, as the table's
    // pieces are, so transitions are cancelled on their own. One left running would also spoil the
    // count of zero that LoadingImagePulsesUntilRemoved expects.
    platform::transition::cancel_all();
  }
};

// [SECTION] expectations -----------------------------------------------------------------------

struct Seq {
  std::string name;
  std::vector<int> frames;  // sheet frames of the entries
  // Milliseconds for one whole pass, not for one frame: the large coin shares 800 among its 5
  // frames, 160 each.
  double time;
  // The number of passes; 0 plays without end.
  int loops;
};

// Counts up from `first`: range(1, 5) gives 1, 2, 3, 4, 5. A count of zero or less gives an empty
// list.
std::vector<int> range(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

// The size of one frame, the number of frames, then the size of the whole sheet. The large coin
// has 5 frames of 90 by 110 side by side, which makes a sheet of 450 by 110.
struct Sheet {
  int frame_w, frame_h, frames, sheet_w, sheet_h;
  std::vector<Seq> seqs;
};

// Says which point of the piece has to lie at the expected px, py. BottomRightAt works from L and
// T directly and ignores px and py, and None leaves the position unchecked.
enum class Place { Centre, TopLeft, BottomRightAt, None };

// What one constructor call must give. The kind and the list of files are checked for every row; a
// size of -1, Place::None or an empty `sheet` switches off the check it belongs to.
struct Expect {
  std::string kind;                // the display object's kind
  std::vector<std::string> paths;  // every asset file, in tree order (close buttons last)
  float w = -1, h = -1;            // own size; -1: not checked
  Place place = Place::Centre;
  float px = X, py = Y;  // the point `place` names
  // Set for sprites. Its presence is what makes the table test call check_sprite.
  std::optional<Sheet> sheet;
};

// `sub` and `name` together are the key that is compared with the factory's catalogue and used to
// find a sprite's row, so the pair must be unique. `args` serves only the failure message. `make`
// is a function so that the table can be built and its keys compared without making a single
// piece.
struct Row {
  std::string sub, name, args;
  std::function<ObjectPtr()> make;
  Expect e;
};

// The base of the image and frame expectations: centred at (X, Y), with both sizes checked.
Expect image(std::string path, float w, float h) {
  return {"image", {std::move(path)}, w, h, Place::Centre, X, Y, {}};
}
// A frame is an image with a close button beside it. The button's files go after the frame's own,
// the order in which collect_paths returns them.
Expect frame(std::string path, float w, float h, std::vector<std::string> close = {}) {
  Expect e = image(std::move(path), w, h);
  for (auto& c : close) e.paths.push_back(std::move(c));
  return e;
}
// Leaves the object's own size unchecked, because check_sprite compares the frame and sheet sizes
// instead.
Expect sprite(std::string path, Sheet s) {
  return {"sprite", {std::move(path)}, -1, -1, Place::Centre, X, Y, std::move(s)};
}
// Most buttons take a left and a top, hence the defaults L and T. A button placed by its centre
// passes Place::Centre with X and Y, and a size where one is known.
Expect button(std::vector<std::string> paths, Place place = Place::TopLeft, float px = L,
              float py = T, float w = -1, float h = -1) {
  return {"button", std::move(paths), w, h, place, px, py, {}};
}
// The place is unchecked by default. For the labelled buttons the parts inside the group are
// measured instead, in LabelledButtonsPlaceTheirLabels.
Expect group(std::vector<std::string> paths, Place place = Place::None, float px = 0,
             float py = 0) {
  return {"group", std::move(paths), -1, -1, place, px, py, {}};
}
// face("x") gives assets/general/x-button-default.png and then
// assets/general/x-button-pressed.png. The order matters, since the lists are compared element by
// element and the default face comes first in the tree.
std::vector<std::string> face(const std::string& f) {
  return {"assets/general/" + f + "-button-default.png",
          "assets/general/" + f + "-button-pressed.png"};
}
const std::vector<std::string> kCloseX = face("x");
const std::string kLarge = "assets/general/dialog-large.png";
const std::string kMedium = "assets/general/dialog-medium.png";

// Every asset file of an object and its descendants, in tree order, each once; a frame's
// close button (not in the tree) comes last.
std::vector<std::string> collect_paths(const platform::DisplayObject& root) {
  std::vector<std::string> out;
  auto add = [&](const std::string& p) {
    // Searches the list itself and does not use a set, because a set would sort the paths and lose
    // the tree order that the expectations are written in. Pieces without a file, which report an
    // empty path, add nothing.
    if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  auto walk = [&](const platform::DisplayObject& o) {
    platform::display::walk(o, [&](const platform::DisplayObject& d, int) {
      if (auto img = dynamic_cast<const platform::Image*>(&d)) add(img->path());
      if (auto spr = dynamic_cast<const platform::Sprite*>(&d)) add(spr->sheet()->path());
    });
  };
  walk(root);
  // A frame holds its close button in a field and is not its parent, so the walk above does not
  // meet it. A frame made without a close handler has a null button and is left at its own file.
  if (auto f = dynamic_cast<const gui::Frame*>(&root); f && f->button) walk(*f->button);
  return out;
}

// Lower case, under assets/<area>/ of the known areas, a .png file.
bool well_formed(const std::string& path) {
  // Static, so the expression is compiled once and not again for each path. A new asset area has
  // to be added to this list before its files pass.
  static const std::regex form(
      "assets/(general|widget|hud|store|lobby|tutorial|game_list|reward|profile|achievement|"
      "competition|friend|game|hilo|console|boost|slot)/[a-z0-9_./-]+\\.png");
  // The character class allows dots and slashes, so assets/slot/../x.png fits the pattern as a
  // whole. The separate search for two dots is what turns it down.
  return std::regex_match(path, form) && path.find("..") == std::string::npos;
}

// [SECTION] the table ----------------------------------------------------------------------------

// Short makers for the common argument lists.
template <class F>
std::function<ObjectPtr()> at_xy(F f) {
  // Captures `f` by value, because the row calls it long after at_xy has returned. The conversion
  // to ObjectPtr gives constructors with different pointer types one common signature.
  return [f] { return ObjectPtr(f(X, Y)); };
}

// The expectation of a plain image or sprite constructor: its row's file and size, centred at
// (x, y), and for a sprite its row's sheet and sequences.
Expect from_row(const gui::ImageRow& row) {
  // The screen values are read when the row is built, so a table made after a change of the
  // parameters expects the new sizes.
  const auto& p = app::parameter();
  auto size = [&](gui::Size s) {
    // A size is either a number of its own or one of the screen's measures. Fixed leaves the
    // switch and falls through to the value in the row. The lambda's return type is deduced, so
    // the parameters and the value must share one type.
    switch (s.dim) {
      case gui::Dim::ScreenW:
        return p.screen_w;
      case gui::Dim::ScreenH:
        return p.screen_h;
      case gui::Dim::ContentW:
        return p.screen_width;
      case gui::Dim::Fixed:
        break;
    }
    return s.value;
  };
  return image(std::string(row.path), size(row.width), size(row.height));
}
Expect from_row(const gui::SpriteRow& row) {
  // The sequences start out empty and are filled in below, in the row's order; check_sprite relies
  // on that order for the first sequence and for matching by index.
  Sheet sheet{row.frame_width, row.frame_height, row.frame_count,
              row.sheet_width, row.sheet_height, {}};
  for (const auto& q : row.sequences) {
    std::vector<int> frames(q.frames.begin(), q.frames.end());
    // A row names its frames either one by one or as a run. The list wins when it has entries;
    // otherwise a start of 1 and a count of 5 become 1, 2, 3, 4, 5.
    if (frames.empty()) frames = range(q.start, q.count);
    sheet.seqs.push_back({std::string(q.name), frames, q.time, q.loop_count});
  }
  return sprite(std::string(row.path), sheet);
}

// The rows of the plain constructors, made from the factory's one list.
void add_plain_rows(std::vector<Row>& r) {
// Each GUI_IMAGE entry of the included list becomes one row, its names taken from the macro
// arguments as text. The sub-table is looked up from the namespace because the two can differ:
// friend is a C++ keyword, so that namespace is friend_. The result of find_image is dereferenced
// at once, so each entry needs an image row under the same name.
#define GUI_IMAGE(ns, name, ...)                                                         \
  r.push_back({std::string(gui::sub_table_of(#ns)), #name, "x, y", at_xy(gui::ns::name), \
               from_row(*gui::find_image(gui::sub_table_of(#ns), #name))});
// The same for sprites; the argument's type picks the from_row overload that also carries the
// sheet and the sequences.
#define GUI_SPRITE(ns, name, ...)                                                        \
  r.push_back({std::string(gui::sub_table_of(#ns)), #name, "x, y", at_xy(gui::ns::name), \
               from_row(*gui::find_sprite(gui::sub_table_of(#ns), #name))});
// These three expand to nothing, so their entries get no row here, but they must be defined for
// the included list to compile. Constructors with arguments of their own are written by hand in
// rows(), and TheTableCoversEveryConstructorOnce fails if one is left out.
#define GUI_IMAGE_ROW(...)
#define GUI_SPRITE_ROW(...)
#define GUI_MADE(...)
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_SPRITE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE_ROW
#undef GUI_MADE
}

// Builds the whole table anew on each call: the rows written by hand first, then the plain ones.
// To cover a new constructor with its own arguments, add one row here; a plain one comes in
// through the factory's list.
std::vector<Row> rows() {
  using namespace gui;
  // The backdrop and the tutorial background fill the screen, so their expected sizes come from
  // the parameters and not from a number.
  const float sw = app::parameter().screen_w, sh = app::parameter().screen_h;

  // The sizes and sequences in these rows are written out by hand, not read from the factory, so a
  // changed number in the factory shows up as a failure here.
  std::vector<Row> r = {
      // --- general: texts, frames, backdrop
      {"general",
       "text",
       "entry, x, y, 300, 0, thinFont, 24",
       [] { return general::text(kEntry, X, Y, 300, 0, "GothamBookCondensed", 24); },
       {"text", {}, -1, -1}},
      {"general", "text_shadow", "entry, x, y, 300, 40, thinFont, 24",
       [] { return general::text_shadow(kEntry, X, Y, 300, 40, "GothamBookCondensed", 24); },
       group({})},
      {"general",
       "text_outline",
       "\"BET\", x, y, 0, 0, hudFont, 20, 2, center",
       [] {
         // text_outline also accepts numbers and entries; the explicit string picks the plain text
         // form. Texts have no asset files, so the row expects an empty list of paths.
         return general::text_outline(std::string("BET"), X, Y, 0, 0, "SignPainterNoOS", 20, 2);
       },
       {"group", {}, -1, -1, Place::Centre}},
      {"general", "dialog_image", "\"medium\", x, y, close",
       [] { return general::dialog_image("medium", X, Y, kNone); },
       frame(kMedium, 656, 387, kCloseX)},
      {"general", "dialog_border_image", "x, y, 500, 300, close",
       [] { return general::dialog_border_image(X, Y, 500, 300, kNone); },
       frame(kLarge, 510, 310, face("x-blue"))},
      {"general",
       "background_alpha_rect",
       "left, top",
       [] { return general::background_alpha_rect(L, T); },
       {"rect", {}, sw, sh, Place::TopLeft, L, T}},
      {"general", "loading_sprite", "x, y", at_xy(general::loading_sprite),
       image("assets/general/loading.png", 142, 54)},
      {"general", "coin_large_sprite", "1, x, y",
       [] { return general::coin_large_sprite(1, X, Y); },
       sprite("assets/general/coin-animation-large.png",
              {90, 110, 5, 450, 110, {{"normalRun", range(1, 5), 800, 1}}})},
      {"general", "x_button", "left, top, release", [] { return general::x_button(L, T, kNone); },
       button(face("x"))},
      {"general", "arrow_left_button", "left, top, release",
       [] { return general::arrow_left_button(L, T, kNone); }, button(face("arrow_left"))},
      {"general", "arrow_right_button", "left, top, release",
       [] { return general::arrow_right_button(L, T, kNone); }, button(face("arrow_right"))},
      {"general", "flag_button", "\"germany\", x, y, release",
       [] { return general::flag_button("germany", X, Y, kNone); },
       button({"assets/general/flag-germany.png"}, Place::Centre, X, Y, 108, 72)},
      {"general", "button", "entry, \"green\", left, top, 200, 60, release",
       [] { return general::button(kEntry, "green", L, T, 200, 60, kNone); }, group(face("green"))},
      {"general", "japanese_button", "entry, \"blue\", left, top, 200, 60, release",
       [] { return general::japanese_button(kEntry, "blue", L, T, 200, 60, kNone); },
       group(face("blue"))},
      {"general", "twitter_button", "entry, left, top, 200, 60, release",
       [] { return general::twitter_button(kEntry, L, T, 200, 60, kNone); },
       group(face("twitter"))},
      {"general", "email_button", "entry, left, top, 200, 60, release",
       [] { return general::email_button(kEntry, L, T, 200, 60, kNone); }, group(face("email"))},
      {"general", "facebook_button", "entry, left, top, 200, 60, release",
       [] { return general::facebook_button(kEntry, L, T, 200, 60, kNone); },
       group(face("facebook"))},
      {"general", "bonus_collect_button", "entry, \"red\", left, top, 200, 60, release",
       [] { return general::bonus_collect_button(kEntry, "red", L, T, 200, 60, kNone); },
       group(face("bonus_collect"))},
      {"general", "video_ad_button", "entry, \"red\", left, top, 200, 60, release",
       [] { return general::video_ad_button(kEntry, "red", L, T, 200, 60, kNone); },
       group(face("video_ad"))},
      {"general", "button_disabled_image", "entry, x, y, 200, 60",
       [] { return general::button_disabled_image(kEntry, X, Y, 200, 60); },
       group({"assets/general/grey-button-default.png"})},
      // --- widget
      {"widget", "led_image", "\"7\", x, y", [] { return widget::led_image("7", X, Y); },
       image("assets/widget/led-7.png", 20, 32)},
      {"widget", "led_colon_image", "\"on\", x, y",
       [] { return widget::led_colon_image("on", X, Y); },
       image("assets/widget/led-colon-on.png", 8, 32)},
      // --- hud
      {"hud",
       "meter_overlay_rect",
       "x, y, 120, 30",
       [] { return hud::meter_overlay_rect(X, Y, 120, 30); },
       {"rect", {}, 120, 30, Place::None}},
      // --- store
      {"store", "dialog_image", "x, y, close", [] { return store::dialog_image(X, Y, kNone); },
       frame(kLarge, 814, 477, kCloseX)},
      // --- bonus, lobby
      {"bonus", "dialog_image", "x, y, close", [] { return bonus::dialog_image(X, Y, kNone); },
       frame(kLarge, 814, 477, kCloseX)},
      {"lobby", "dialog_image", "x, y, close", [] { return lobby::dialog_image(X, Y, kNone); },
       frame(kMedium, 656, 387, kCloseX)},
      {"lobby", "loading_widget", "x, y", at_xy(lobby::loading_widget),
       group({}, Place::Centre, X, Y)},
      // --- tutorial
      {"tutorial", "dialog_image", "x, y, close",
       [] { return tutorial::dialog_image(X, Y, kNone); }, frame(kMedium, 656, 387, kCloseX)},
      {"tutorial", "box", "x, y, 400, 120", [] { return tutorial::box(X, Y, 400, 120); },
       image("assets/tutorial/text-background.png", 400, 120)},
      {"tutorial", "custom_box", "entry, x, y, 400, 120, skip, continue, handlers",
       [] { return tutorial::custom_box(kEntry, X, Y, 400, 120, true, true, kNone, kNone); },
       group({"assets/tutorial/text-background.png"}, Place::Centre, X, Y)},
      {"tutorial", "background", "\"lobby\", x, y",
       [] { return tutorial::background("lobby", X, Y); },
       image("assets/tutorial/background-lobby.png", sw, sh)},
      {"tutorial", "meadow_console_button", "\"spin\", left, top, 120, 80, up, down, release",
       [] { return tutorial::meadow_console_button("spin", L, T, 120, 80, kEntry, kEntry, kNone); },
       group(
           {"assets/tutorial/spin-button-default.png", "assets/tutorial/spin-button-pressed.png"})},
      {"tutorial", "console_button", "\"payline\", left, top, release",
       [] { return tutorial::console_button("payline", L, T, kNone); },
       button({"assets/tutorial/payline-button-default.png",
               "assets/tutorial/payline-button-pressed.png"})},
      {"tutorial", "highlight_button", "left, top, \"tutorial/a\", \"tutorial/b\", handlers",
       [] { return tutorial::highlight_button(L, T, "tutorial/a", "tutorial/b", kNone, kNone); },
       button({"assets/tutorial/a.png", "assets/tutorial/b.png"})},
      {"tutorial", "skip_button", "x, y, release",
       [] { return tutorial::skip_button(X, Y, kNone); }, button({}, Place::Centre, X, Y, 140, 70)},
      {"tutorial", "continue_button", "x, y, release",
       [] { return tutorial::continue_button(X, Y, kNone); },
       button({}, Place::Centre, X, Y, 140, 70)},
      // --- game_list
      {"game_list", "dialog_image", "x, y, close",
       [] { return game_list::dialog_image(X, Y, kNone); }, frame(kMedium, 656, 387, kCloseX)},
      {"game_list", "tutorial_button", "\"slot-button\", left, top, release",
       [] { return game_list::tutorial_button("slot-button", L, T, kNone); },
       button(
           {"assets/game_list/slot-button-default.png", "assets/game_list/slot-button-pressed.png"},
           Place::BottomRightAt)},
      {"game_list", "category_button", "\"slot\", left, top, event, execute",
       [] { return game_list::category_button("slot", L, T, kNone, kNone); },
       button(
           {"assets/game_list/slot-button-default.png", "assets/game_list/slot-button-pressed.png"},
           Place::BottomRightAt)},
      {"game_list", "back_button", "left, top, event, execute",
       [] { return game_list::back_button(L, T, kNone, kNone); },
       button({"assets/game_list/back-button-default.png",
               "assets/game_list/back-button-pressed.png"})},
      {"game_list", "available_button", "\"bayrunner\", left, top, event, execute",
       [] { return game_list::available_button("bayrunner", L, T, kNone, kNone); },
       button(
           {"assets/game_list/bayrunner-default.png", "assets/game_list/bayrunner-pressed.png"})},
      {"game_list", "locked_button", "\"bayrunner\", left, top, event, execute",
       [] { return game_list::locked_button("bayrunner", L, T, kNone, kNone); },
       button({"assets/game_list/bayrunner-locked.png", "assets/game_list/bayrunner-pressed.png"})},
      {"game_list", "locked_image", "\"bayrunner\", x, y",
       [] { return game_list::locked_image("bayrunner", X, Y); },
       image("assets/game_list/bayrunner-locked.png", 190, 142)},
      {"game_list", "comingsoon_image", "\"bayrunner\", x, y",
       [] { return game_list::comingsoon_image("bayrunner", X, Y); },
       image("assets/game_list/bayrunner-comingsoon.png", 190, 142)},
      {"game_list", "logo_image", "\"bayrunner\", x, y",
       [] { return game_list::logo_image("bayrunner", X, Y); },
       image("assets/game_list/bayrunner-logo.png", 190, 130)},
      // --- reward
      {"reward", "category_button", "\"all\", entry, \"green\", left, top, release",
       [] { return reward::category_button("all", kEntry, "green", L, T, kNone); },
       group(face("green"))},
      {"reward", "category_dialog_image", "x, y, close",
       [] { return reward::category_dialog_image(X, Y, kNone); }, frame(kLarge, 900, 550, kCloseX)},
      {"reward", "redeem_button", "entry, \"green\", left, top, 180, 50, release",
       [] { return reward::redeem_button(kEntry, "green", L, T, 180, 50, kNone); },
       group(face("green"))},
      {"reward", "category_noitem_background", "x, y", at_xy(reward::category_noitem_background),
       group({"assets/reward/card-background.png"})},
      {"reward", "dialog_image", "x, y, close", [] { return reward::dialog_image(X, Y, kNone); },
       frame(kLarge, 814, 477, kCloseX)},
      {"reward", "detail_button", "left, top, release",
       [] { return reward::detail_button(L, T, kNone); },
       button({"assets/reward/detail-text.png"}, Place::TopLeft, L, T, 98, 30)},
      {"reward", "card_image", "\"rewards/none.png\", x, y",
       [] { return reward::card_image("rewards/none.png", X, Y); },
       image("assets/reward/rewards/reward-all-default.png", 114, 76)},
      // --- notification, profile, achievement
      {"notification", "dialog_image", "x, y, close",
       [] { return notification::dialog_image(X, Y, kNone); }, frame(kMedium, 656, 387, kCloseX)},
      {"achievement", "dialog_image", "x, y, close",
       [] { return achievement::dialog_image(X, Y, kNone); }, frame(kMedium, 656, 387, kCloseX)},
      // The badge's file is absent here: see BadgeImageNeedsItsFile for the made object.
      {"achievement", "badge_image", "(row) \"spin-100\"",
       [] {
         // Looks the row up and makes the image from it with the key "spin-100". If the row is not
         // found the result is null, which the table test reports as a failure of this row.
         const auto* row = gui::find_image("achievement", "badge_image");
         return row ? ObjectPtr(gui::make_image(*row, "spin-100", X, Y)) : nullptr;
       },
       image("assets/achievement/badge/spin-100.png", 180, 180)},
      // --- competition
      {"competition", "award_list_image", "2, x, y",
       [] { return competition::award_list_image(2, X, Y); },
       image("assets/competition/award-2-list.png", 54, 50)},
      {"competition", "award_notification_image", "3, x, y",
       [] { return competition::award_notification_image(3, X, Y); },
       image("assets/competition/award-3-notification.png", 120, 112)},
      // --- friend
      {"friend", "dialog_image", "x, y, close", [] { return friend_::dialog_image(X, Y, kNone); },
       frame(kMedium, 656, 387, kCloseX)},
      {"friend", "add_button", "x, y, release", [] { return friend_::add_button(X, Y, kNone); },
       button({"assets/friend/add-button-default.png", "assets/friend/add-button-pressed.png"},
              Place::Centre, X, Y, 80, 80)},
      // --- game
      {"game", "dialog_blue_image", "x, y, close",
       [] { return game::dialog_blue_image(X, Y, kNone); }, frame(kLarge, 814, 477, kCloseX)},
      {"game", "dialog_green_image", "x, y, close",
       [] { return game::dialog_green_image(X, Y, kNone); }, frame(kLarge, 814, 477, kCloseX)},
      // --- hilo
      {"hilo", "dialog_image", "x, y, close", [] { return hilo::dialog_image(X, Y, kNone); },
       frame(kLarge, 814, 477, kCloseX)},
      {"hilo", "card_flip_sprite", "1, x, y", [] { return hilo::card_flip_sprite(1, X, Y); },
       sprite("assets/hilo/card-flip.png",
              {70, 110, 5, 350, 110, {{"normalRun", {1, 1, 1, 2, 3, 4, 4, 5, 5}, 300, 1}}})},
      {"hilo", "card_image", "\"12-heart\", x, y",
       [] { return hilo::card_image("12-heart", X, Y); },
       image("assets/hilo/card/12-heart.png", 70, 110)},
      // --- console
      {"console", "competition_button", "left, top, release",
       [] { return console::competition_button(L, T, kNone); },
       button({"assets/console/competition-button-default.png",
               "assets/console/competition-button-pressed.png"})},
      {"console", "boost_button", "left, top, release",
       [] { return console::boost_button(L, T, kNone); },
       button(
           {"assets/console/boost-button-default.png", "assets/console/boost-button-pressed.png"})},
      {"console", "promotion_button", "left, top, release",
       [] { return console::promotion_button(L, T, kNone); },
       button(
           {"assets/console/boost-button-default.png", "assets/console/boost-button-pressed.png"})},
      {"console", "paytable_button", "left, top, release",
       [] { return console::paytable_button(L, T, kNone); },
       button({"assets/console/paytable-button-default.png",
               "assets/console/paytable-button-pressed.png"})},
      {"console", "play_button", "left, top, press, release",
       [] { return console::play_button(L, T, kNone, kNone); },
       button(
           {"assets/console/spin-button-default.png", "assets/console/spin-button-pressed.png"})},
      // --- boost
      {"boost", "dialog_image", "x, y, close", [] { return boost::dialog_image(X, Y, kNone); },
       frame("assets/boost/background.png", 753, 503, kCloseX)},
  };
  // The position of the plain rows at the end has no effect, as the tests handle each row alone or
  // gather the keys in a set.
  add_plain_rows(r);
  return r;
}

// Compares a sprite with its expectation in two parts: what the object can show is read from the
// sprite, while the time and the loop count are read from `row`. A failing ASSERT leaves only this
// helper, so the table test goes on with the next row.
void check_sprite(const platform::Sprite& s, const Sheet& e, const gui::SpriteRow* row) {
  ASSERT_TRUE(s.sheet());
  EXPECT_EQ(s.sheet()->num_frames(), e.frames);
  // Frames are numbered from 1. The first one stands for the size of them all.
  EXPECT_EQ(s.sheet()->frame(1).width, e.frame_w);
  EXPECT_EQ(s.sheet()->frame(1).height, e.frame_h);
  EXPECT_EQ(s.sheet()->sheet_content_width(), e.sheet_w);
  EXPECT_EQ(s.sheet()->sheet_content_height(), e.sheet_h);
  // The state after construction is checked here, before the loop below changes both the sequence
  // and the frame.
  EXPECT_FALSE(s.is_playing()) << "sprites come back not playing";
  ASSERT_FALSE(e.seqs.empty());
  EXPECT_EQ(s.sequence(), e.seqs.front().name) << "shows its first sequence";
  EXPECT_EQ(s.frame(), 1);
  ASSERT_TRUE(row);
  // The loop uses one index for both lists, so their lengths must agree before it starts.
  ASSERT_EQ(row->sequences.size(), e.seqs.size());
  // Looking at each sequence means selecting it, which changes the sprite. The object itself was
  // not created const, only passed as such, so writing to it is allowed. The caller gets it back
  // on the last entry of its last sequence.
  auto& m = const_cast<platform::Sprite&>(s);
  for (std::size_t i = 0; i < e.seqs.size(); ++i) {
    const Seq& q = e.seqs[i];
    SCOPED_TRACE("sequence " + q.name);
    m.set_sequence(q.name);
    EXPECT_EQ(m.sequence(), q.name);
    // Stops here when the lengths differ, so that the frame numbers below stay within the
    // sequence.
    ASSERT_EQ(m.num_frames(), static_cast<int>(q.frames.size()));
    for (std::size_t k = 0; k < q.frames.size(); ++k) {
      // A frame is set by its place in the sequence, counted from 1, and sheet_frame() tells which
      // picture of the sheet that is. In the card flip's list 1, 1, 1, 2, 3, 4, 4, 5, 5 the fourth
      // entry (k = 3) shows sheet frame 2.
      m.set_frame(static_cast<int>(k) + 1);
      EXPECT_EQ(m.sheet_frame(), q.frames[k]) << "entry " << k + 1;
    }
    EXPECT_EQ(row->sequences[i].time, q.time);
    // When the loop count comes from the constructor's argument, the row's own number is not
    // compared. SpritesPlayTheirPassesAndRest plays the large coin with 1 and with 0 to show what
    // the argument does.
    const int loops = row->sequences[i].loop_from_argument ? q.loops : row->sequences[i].loop_count;
    EXPECT_EQ(loops, q.loops);
  }
}

// Makes each piece of the table and compares its kind, files, size, place and sheet with the row.
// The pieces are not put on the stage, so their bounds are those given by the constructor alone.
TEST_F(GuiTest, EveryConstructorMakesItsPiece) {
  for (const Row& r : rows()) {
    // Names the constructor and its arguments in a failure, since all the rows share the lines
    // below.
    SCOPED_TRACE(r.sub + "." + r.name + "(" + r.args + ")");
    ObjectPtr o = r.make();
    // A null piece ends the whole test, as nothing below could be read from it; the rows after it
    // are then not checked in this run.
    ASSERT_TRUE(o);
    EXPECT_EQ(std::string(o->kind()), r.e.kind);
    const auto paths = collect_paths(*o);
    EXPECT_EQ(paths, r.e.paths);
    for (const auto& p : paths) EXPECT_TRUE(well_formed(p)) << p;
    if (r.e.w >= 0) {
      EXPECT_FLOAT_EQ(o->width(), r.e.w);
    }
    if (r.e.h >= 0) {
      EXPECT_FLOAT_EQ(o->height(), r.e.h);
    }
    const auto b = o->content_bounds();
    switch (r.e.place) {
      case Place::Centre:
        EXPECT_FLOAT_EQ(o->x, r.e.px);
        EXPECT_FLOAT_EQ(o->y, r.e.py);
        // x and y name the centre only while both anchors are one half, so the anchors are part of
        // the check.
        EXPECT_FLOAT_EQ(o->anchor_x, 0.5f);
        EXPECT_FLOAT_EQ(o->anchor_y, 0.5f);
        break;
      case Place::TopLeft:
        // Measured on the bounds, because x and y need not be the top-left corner. The small
        // tolerance allows for rounding in float arithmetic.
        EXPECT_NEAR(b.x_min, r.e.px, 0.01);
        EXPECT_NEAR(b.y_min, r.e.py, 0.01);
        break;
      case Place::BottomRightAt:
        // The anchor moves to the bottom-right corner while x, y stay where the top-left
        // placement put them.
        EXPECT_FLOAT_EQ(o->anchor_x, 1);
        EXPECT_FLOAT_EQ(o->anchor_y, 1);
        // For a tile 100 wide, placing its left edge at 10 puts x at 10 + 50 = 60. With the anchor
        // moved to the right edge the tile then ends at 60 and reaches from -40 to 60.
        EXPECT_NEAR(b.x_max, L + o->width() / 2, 0.01);
        EXPECT_NEAR(b.y_max, T + o->height() / 2, 0.01);
        break;
      case Place::None:
        break;
    }
    if (r.e.sheet) {
      auto s = std::dynamic_pointer_cast<platform::Sprite>(o);
      ASSERT_TRUE(s);
      // The row is found by the same pair of names. If there is none, check_sprite gets a null
      // pointer and fails at its own check.
      check_sprite(*s, *r.e.sheet, gui::find_sprite(r.sub, r.name));
    }
  }
}

// The sequences whose frames the factory lists entry by entry.
TEST_F(GuiTest, ListedSequencesShowTheirFrames) {
  // Three rounds of frames 1 to 12 and a closing 1 make 3 * 12 + 1 = 37 entries. The closing entry
  // brings the gem back to its first picture, where it rests.
  std::vector<int> gem37;
  for (int k = 0; k < 3; ++k)
    for (int f = 1; f <= 12; ++f) gem37.push_back(f);
  gem37.push_back(1);
  // Three rounds of four frames and a closing 1: 3 * 4 + 1 = 13.
  const std::vector<int> horseshoe13 = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
  // Seven pairs of 1 and 2 and a closing 1: 7 * 2 + 1 = 15.
  const std::vector<int> blink15 = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
  struct Case {
    std::function<platform::SpritePtr()> make;
    std::string sequence;
    std::vector<int> frames;
  };
  // The four LED sequences listed hold one sheet frame each and are named after what they show.
  // The order on the sheet is not that of the digits: 9 is frame 3 and 0 is frame 12.
  const std::vector<Case> cases = {
      {[] { return gui::general::gem_default_sprite(X, Y); }, "normalRun", gem37},
      {[] { return gui::hud::horsehoe_sprite(X, Y); }, "normalRun", horseshoe13},
      {[] { return gui::hilo::cardframe_incorrect_sprite(X, Y); }, "normalRun", blink15},
      {[] { return gui::general::led_sprite(X, Y); }, "off", {1}},
      {[] { return gui::general::led_sprite(X, Y); }, ",", {2}},
      {[] { return gui::general::led_sprite(X, Y); }, "9", {3}},
      {[] { return gui::general::led_sprite(X, Y); }, "0", {12}},
  };
  for (const auto& c : cases) {
    auto s = c.make();
    ASSERT_TRUE(s);
    SCOPED_TRACE(s->sheet()->path() + " " + c.sequence);
    s->set_sequence(c.sequence);
    // Guards the loop below, which reads the expected list and sets frames by the same count.
    ASSERT_EQ(s->num_frames(), static_cast<int>(c.frames.size()));
    for (std::size_t k = 0; k < c.frames.size(); ++k) {
      s->set_frame(static_cast<int>(k) + 1);
      EXPECT_EQ(s->sheet_frame(), c.frames[k]) << "entry " << k + 1;
    }
  }
}

TEST_F(GuiTest, TheTableCoversEveryConstructorOnce) {
  std::set<std::pair<std::string, std::string>> covered;
  // insert reports false for a pair that is already there, so a constructor listed twice fails
  // here, by name.
  for (const Row& r : rows()) EXPECT_TRUE(covered.insert({r.sub, r.name}).second) << r.name;
  std::set<std::pair<std::string, std::string>> catalogue;
  for (const auto& c : gui::catalogue())
    catalogue.insert({std::string(c.sub_table), std::string(c.name)});
  // Fails both ways: for a constructor without a row and for a row whose constructor is not in the
  // catalogue. A pair listed twice in the catalogue would vanish in the set; the counts in
  // SubTablesHoldTheirConstructors would show it.
  EXPECT_EQ(covered, catalogue);
}

TEST_F(GuiTest, SubTablesHoldTheirConstructors) {
  // Compared as a list, so the order of the sub-tables counts too, and those without constructors
  // (about, keno) must still be present with 0. Adding or removing a constructor means changing
  // its number here.
  const std::vector<std::pair<std::string, int>> expected = {
      {"general", 40}, {"widget", 8},      {"hud", 8},         {"store", 7},   {"bonus", 1},
      {"lobby", 3},    {"tutorial", 9},    {"game_list", 12},  {"reward", 14}, {"notification", 1},
      {"profile", 1},  {"achievement", 5}, {"competition", 6}, {"friend", 3},  {"about", 0},
      {"game", 10},    {"hilo", 16},       {"console", 10},    {"boost", 8},   {"slot", 4},
      {"keno", 0}};
  std::vector<std::pair<std::string, int>> actual;
  for (auto sub : gui::sub_tables()) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& c : gui::catalogue()) n += c.sub_table == sub;
    actual.emplace_back(std::string(sub), n);
  }
  EXPECT_EQ(actual, expected);
}

TEST_F(GuiTest, EveryRowIsInTheCatalogueAndWellFormed) {
  // Compares both names, because one constructor name can occur in several sub-tables, as
  // dialog_image does.
  auto in_catalogue = [](std::string_view sub, std::string_view name) {
    for (const auto& c : gui::catalogue())
      if (c.sub_table == sub && c.name == name) return true;
    return false;
  };
  for (const auto& r : gui::image_rows()) {
    EXPECT_TRUE(in_catalogue(r.sub_table, r.name)) << r.name;
    // The key fills in the paths that are built from one, such as a badge's. It has to be a key
    // the factory accepts, since a refused one would give no path and stop the test.
    auto p = gui::image_path(r, "k1");
    ASSERT_TRUE(p);
    EXPECT_TRUE(well_formed(*p)) << *p;
  }
  for (const auto& r : gui::sprite_rows()) {
    EXPECT_TRUE(in_catalogue(r.sub_table, r.name)) << r.name;
    EXPECT_TRUE(well_formed(std::string(r.path))) << r.path;
    EXPECT_GE(r.frame_count, 1);
  }
}

TEST_F(GuiTest, TwoCallsGiveTwoObjects) {
  auto a = gui::general::coin_default_image(X, Y);
  auto b = gui::general::coin_default_image(X, Y);
  EXPECT_NE(a, b);
  // Moving one object and finding the other still at X shows that they do not share their state,
  // which comparing pointers alone would not.
  a->x = 5;
  EXPECT_FLOAT_EQ(b->x, X);
  auto f1 = gui::general::dialog_image("large", X, Y, kNone);
  auto f2 = gui::general::dialog_image("large", X, Y, kNone);
  // The close buttons have to be separate as well, because each is given its own handler and its
  // own place on the stage.
  EXPECT_NE(f1->button, f2->button);
}

// [SECTION] keys named by data -----------------------------------------------------------------

TEST_F(GuiTest, UnsafeKeysMakeNothing) {
  // Each name breaks a rule for keys: a step to the folder above, no text at all, an upper-case
  // letter, a slash, a hyphen in front, and a length of 70.
  const std::vector<std::string> bad_names = {"../x", "",      "Upper",
                                              "a/b",  "-lead", std::string(70, 'a')};
  for (const std::string& bad : bad_names) {
    SCOPED_TRACE(bad);
    // A refused key gives a null pointer and not an empty picture, so callers with names from data
    // have to check the result before they insert it.
    EXPECT_FALSE(gui::game_list::locked_image(bad, X, Y));
    EXPECT_FALSE(gui::game_list::available_button(bad, L, T, kNone, kNone));
    EXPECT_FALSE(gui::game_list::locked_button(bad, L, T, kNone, kNone));
    EXPECT_FALSE(gui::game_list::category_button(bad, L, T, kNone, kNone));
    EXPECT_FALSE(gui::hilo::card_image(bad, X, Y));
    EXPECT_FALSE(gui::achievement::badge_image(bad, X, Y));
    EXPECT_FALSE(gui::general::flag_button(bad, X, Y, kNone));
    EXPECT_FALSE(gui::tutorial::background(bad, X, Y));
  }
  // An LED image shows a single digit: a letter is refused, and so is 10, which has two.
  EXPECT_FALSE(gui::widget::led_image("a", X, Y));
  EXPECT_FALSE(gui::widget::led_image("10", X, Y));
  EXPECT_FALSE(gui::widget::led_colon_image("blink", X, Y));
  EXPECT_FALSE(gui::competition::award_list_image(-1, X, Y));
  // This constructor takes paths and not single names, so a slash is fine ("tutorial/a" in the
  // table), but one path that leads upwards is enough to make nothing.
  EXPECT_FALSE(gui::tutorial::highlight_button(L, T, "../../etc/x", "a", kNone, kNone));
}

TEST_F(GuiTest, CardImageFallsBackToTheDefaultLogo) {
  // A file that is not there, a step to the folder above, an absolute path and an empty name all
  // end at the default logo. Unlike the keyed constructors, this one gives a picture in each of
  // these cases, at the usual 114 by 76.
  for (const std::string file : {"rewards/missing.png", "../settings.json", "/etc/passwd", ""}) {
    auto img = gui::reward::card_image(file, X, Y);
    ASSERT_TRUE(img) << file;
    EXPECT_EQ(img->path(), "assets/reward/rewards/reward-all-default.png") << file;
    EXPECT_FLOAT_EQ(img->width(), 114);
    EXPECT_FLOAT_EQ(img->height(), 76);
  }
}

TEST_F(GuiTest, ABadgeWithoutItsFileIsStillShown) {
  // The key is well formed, so the image is made although no such file exists. It keeps its own
  // path and the row's size of 180 by 180 and is not replaced by a default picture.
  auto img = gui::achievement::badge_image("no-such-badge", X, Y);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->path(), "assets/achievement/badge/no-such-badge.png");
  EXPECT_FLOAT_EQ(img->width(), 180);
  EXPECT_FLOAT_EQ(img->height(), 180);
}

// [SECTION] frames -----------------------------------------------------------------------------

TEST_F(GuiTest, DialogFramesPlaceTheirCloseButton) {
  struct Case {
    const char* what;
    std::function<gui::FramePtr(gui::Handler)> make;
    // The distances run from the frame's right edge to the button's left edge, and from the
    // frame's top to the button's top.
    float w, h, from_right, from_top;
  };
  // The bordered frame comes out 10 larger each way than the 500 by 300 asked for, 5 on each side,
  // so its expected size is 510 by 310.
  const Case cases[] = {
      {"medium", [](auto c) { return gui::general::dialog_image("medium", X, Y, c); }, 656, 387, 80,
       14},
      {"large", [](auto c) { return gui::general::dialog_image("large", X, Y, c); }, 814, 477, 80,
       14},
      {"reward category", [](auto c) { return gui::reward::category_dialog_image(X, Y, c); }, 900,
       550, 80, 14},
      {"boost", [](auto c) { return gui::boost::dialog_image(X, Y, c); }, 753, 503, 80, 70},
      {"bordered", [](auto c) { return gui::general::dialog_border_image(X, Y, 500, 300, c); }, 510,
       310, 70, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.make({})->button) << "no close handler, no button";
    int closed = 0;
    auto f = c.make([&](const platform::TouchEvent&) { ++closed; });
    EXPECT_FLOAT_EQ(f->width(), c.w);
    EXPECT_FLOAT_EQ(f->height(), c.h);
    ASSERT_TRUE(f->button);
    EXPECT_EQ(f->button->parent(), nullptr) << "the caller inserts the button";
    const auto b = f->button->content_bounds();
    // For the medium frame this is 100 + 328 - 80 = 348, and the line below gives 200 - 193.5 + 14
    // = 20.5.
    EXPECT_NEAR(b.x_min, X + c.w / 2 - c.from_right, 0.01);
    EXPECT_NEAR(b.y_min, Y - c.h / 2 + c.from_top, 0.01);
    ASSERT_TRUE(f->button->on_release);
    // Calls the handler directly, because the button is not on the stage and could not receive a
    // touch.
    f->button->on_release(platform::TouchEvent{});
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(GuiTest, BackdropCoversTheVisibleScreen) {
  // The arguments are the top-left corner and may be negative. They move the backdrop but do not
  // change its size, which stays that of the screen.
  auto r = gui::general::background_alpha_rect(-20, -30);
  // The fill is solid black; the dimming comes from the object's alpha, which an optional third
  // argument replaces.
  EXPECT_FLOAT_EQ(r->alpha, 0.75f);
  EXPECT_EQ(r->fill, (platform::Color{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(r->width(), app::parameter().screen_w);
  EXPECT_FLOAT_EQ(r->height(), app::parameter().screen_h);
  EXPECT_FLOAT_EQ(r->content_bounds().x_min, -20);
  EXPECT_FLOAT_EQ(gui::general::background_alpha_rect(0, 0, 0.5f)->alpha, 0.5f);
}

TEST_F(GuiTest, MeterOverlayHangsFromItsRightEdge) {
  // x is the right edge and y the vertical middle, so the overlay reaches from 300 - 125 = 175 to
  // 300 and starts at 40 - 34 / 2 = 23.
  auto r = gui::hud::meter_overlay_rect(300, 40, 125, 34);
  auto b = r->content_bounds();
  EXPECT_FLOAT_EQ(b.x_max, 300);
  EXPECT_FLOAT_EQ(b.x_min, 175);
  EXPECT_FLOAT_EQ(b.y_min, 23);
  // A width of 0 is allowed and gives an overlay that covers nothing.
  auto none = gui::hud::meter_overlay_rect(300, 40, 0, 34)->content_bounds();
  EXPECT_FLOAT_EQ(none.width(), 0);
}

// [SECTION] texts ------------------------------------------------------------------------------

TEST_F(GuiTest, TextPlacesItsBoxAndScalesAboutItsCentre) {
  auto left = gui::general::text(kEntry, X, Y, 300, 0, "GothamBookCondensed", 24);
  EXPECT_EQ(left->options().align, platform::TextAlign::Left);
  EXPECT_FLOAT_EQ(left->options().box_width, 300);
  EXPECT_EQ(left->options().font, "GothamBookCondensed");
  EXPECT_FLOAT_EQ(left->options().size, 24);
  // A box width of 0 means a single line without a box, here centred on X. Its width depends on
  // the font, so the check takes the middle of its bounds.
  auto line = gui::general::text(kEntry, X, Y, 0, 0, "GothamBookCondensed", 24,
                                 platform::TextAlign::Center);
  EXPECT_FLOAT_EQ(line->options().box_width, 0);
  EXPECT_NEAR((line->content_bounds().x_min + line->content_bounds().x_max) / 2, X, 0.01);

  // An entry narrower than 1 squeezes the text but leaves x where it was asked for: the text
  // shrinks towards its own anchor at 100.
  const gui::Entry narrow{"BEKOMME GRATIS COINS!", 0.7, 1};
  auto t = gui::general::text(narrow, X, Y, 0, 0, "GothamBoldCondensed", 30);
  EXPECT_FLOAT_EQ(t->x, X);
  EXPECT_FLOAT_EQ(t->x_scale, 0.7f);
  EXPECT_FLOAT_EQ(t->y_scale, 1);
}

TEST_F(GuiTest, ShadowedTextScalesItsOffsetsToo) {
  const gui::Entry narrow{"x", 0.7, 1};
  // Here the scale belongs to the group and not to the texts, so it applies to their positions
  // too. The text stands at 100 inside the group and appears at 100 * 0.7 = 70, and the shadow's
  // offset of 2 shrinks to 1.4 across.
  auto g = gui::general::text_shadow(narrow, 100, 50, 200, 0, "GothamBookCondensed", 20);
  ASSERT_EQ(g->num_children(), 2);
  EXPECT_EQ(g->child(0), g->text_shadow) << "shadow drawn first";
  EXPECT_EQ(g->child(1), g->text_default);
  EXPECT_FLOAT_EQ(g->text_shadow->x - g->text_default->x, 2);
  EXPECT_FLOAT_EQ(g->text_shadow->y - g->text_default->y, 2);
  EXPECT_EQ(g->text_default->color(), (platform::Color{1, 1, 1, 1}));
  EXPECT_EQ(g->text_shadow->color(), (platform::Color{0.25f, 0.25f, 0.25f, 1}));
  EXPECT_EQ(g->text_default->options().align, platform::TextAlign::Left);
  const auto shown = g->local_transform().apply({g->text_default->x, g->text_default->y});
  EXPECT_NEAR(shown.x, 70, 0.01);
  auto red = gui::general::text_shadow(narrow, 0, 0, 0, 0, "f", 10, {1, 0, 0}, {0, 0, 1});
  EXPECT_EQ(red->text_default->color(), (platform::Color{1, 0, 0, 1}));
  EXPECT_EQ(red->text_shadow->color(), (platform::Color{0, 0, 1, 1}));
}

TEST_F(GuiTest, OutlinedTextTakesTextsNumbersAndEntries) {
  // A whole number is shown without decimals, so 1500.0 reads "1500", while 2.5 further down keeps
  // its fraction.
  auto o = gui::general::text_outline(1500.0, X, Y, 0, 0, "SignPainterNoOS", 20, 2,
                                      platform::TextAlign::Right);
  EXPECT_EQ(o->text(), "1500");
  // The outline is made of eight copies of the text under the face, none further from it than the
  // given thickness of 2 along either axis.
  ASSERT_EQ(o->outline_texts.size(), 8u);
  for (const auto& t : o->outline_texts) {
    EXPECT_EQ(t->text(), "1500");
    EXPECT_LE(std::max(std::abs(t->x), std::abs(t->y)), 2.0f);
  }
  EXPECT_EQ(o->child(o->num_children() - 1), o->face) << "the face is on top";
  // An empty text clears the words but keeps the object and its place, so it can be filled again
  // later.
  o->set(std::string(""));
  EXPECT_EQ(o->text(), "");
  EXPECT_FLOAT_EQ(o->x, X);
  o->set(2.5);
  EXPECT_EQ(o->text(), "2.5");
  o->set(gui::Entry{"WIN", 1, 1});
  EXPECT_EQ(o->text(), "WIN");
  // Alignment and size come from the constructor and outlast each set(); only the words have
  // changed by now.
  EXPECT_EQ(o->face->options().align, platform::TextAlign::Right);
  EXPECT_FLOAT_EQ(o->face->options().size, 20);
  o->color({1, 1, 0}, {0.5f, 0, 0});
  EXPECT_EQ(o->face->color(), (platform::Color{1, 1, 0, 1}));
  for (const auto& t : o->outline_texts) EXPECT_EQ(t->color(), (platform::Color{0.5f, 0, 0, 1}));
  o->set(std::string("again"));
  EXPECT_EQ(o->face->color(), (platform::Color{1, 1, 0, 1})) << "set keeps the colours";

  // The entry's scale is taken at construction. A later set() replaces the words alone, so a text
  // made from a narrow entry stays narrow whatever it shows next.
  auto scaled = gui::general::text_outline(gui::Entry{"BINGO", 0.5, 1}, X, Y, 0, 0, "f", 20, 1);
  EXPECT_FLOAT_EQ(scaled->x_scale, 0.5f);
  scaled->set(std::string("other"));
  EXPECT_FLOAT_EQ(scaled->x_scale, 0.5f) << "the first entry's scale stays";
}

// [SECTION] buttons ----------------------------------------------------------------------------

platform::Point bounds_centre(const platform::DisplayObject& o) {
  // Taken from the bounds, because a button's own x and y depend on where its anchor is. A button
  // from 10 to 210 has its centre at 110.
  auto b = o.content_bounds();
  return {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
}

TEST_F(GuiTest, LabelledButtonsPlaceTheirLabels) {
  struct Case {
    const char* what;
    std::function<gui::LabelledButtonPtr()> make;
    // The offsets are measured from the centre of the button, with positive values to the right
    // and down.
    float shadow_dx, shadow_dy, label_dx, label_dy, box_w, size;
  };
  // The label sits 4 above its shadow in each case but redeem, where it is 2. The Japanese button
  // has no text box (width 0), and the three buttons with a brand or mail face move their label 20
  // to the right.
  const Case cases[] = {
      {"button", [] { return gui::general::button(kEntry, "green", L, T, 200, 60, kNone); }, 0, 15,
       0, 11, 200, 30},
      {"button, size 24",
       [] { return gui::general::button(kEntry, "green", L, T, 200, 60, kNone, 24); }, 0, 15, 0, 11,
       200, 24},
      {"japanese",
       [] { return gui::general::japanese_button(kEntry, "blue", L, T, 200, 60, kNone); }, 0, 0, 0,
       -4, 0, 30},
      {"twitter", [] { return gui::general::twitter_button(kEntry, L, T, 200, 60, kNone); }, 20, 10,
       20, 6, 200, 30},
      {"email", [] { return gui::general::email_button(kEntry, L, T, 200, 60, kNone); }, 20, 10, 20,
       6, 200, 30},
      {"facebook", [] { return gui::general::facebook_button(kEntry, L, T, 200, 60, kNone); }, 20,
       15, 20, 11, 200, 30},
      {"redeem", [] { return gui::reward::redeem_button(kEntry, "green", L, T, 200, 60, kNone); },
       0, 18, 0, 16, 200, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = c.make();
    // Children are drawn in this order: the face, the shadow over it, and the label on top.
    ASSERT_EQ(g->num_children(), 3);
    EXPECT_EQ(g->child(0), g->button);
    EXPECT_EQ(g->child(1), g->button_shadow);
    EXPECT_EQ(g->child(2), g->button_text);
    const auto bc = bounds_centre(*g->button);
    // The left edge is at 10 and the width is 200, so the centre is at 110; with a height of 60 it
    // is 30 below the top.
    EXPECT_NEAR(bc.x, L + 100, 0.01);
    EXPECT_NEAR(bc.y, T + 30, 0.01);
    EXPECT_NEAR(g->button_shadow->x, bc.x + c.shadow_dx, 0.01);
    EXPECT_NEAR(g->button_shadow->y, bc.y + c.shadow_dy, 0.01);
    EXPECT_NEAR(g->button_text->x, bc.x + c.label_dx, 0.01);
    EXPECT_NEAR(g->button_text->y, bc.y + c.label_dy, 0.01);
    EXPECT_FLOAT_EQ(g->button_text->options().box_width, c.box_w);
    EXPECT_FLOAT_EQ(g->button_text->options().size, c.size);
    EXPECT_EQ(g->button_text->options().font, app::parameter().boldFont);
    EXPECT_EQ(g->button_text->options().align, platform::TextAlign::Center);
    EXPECT_EQ(g->button_text->color(), (platform::Color{1, 1, 1, 1}));
    EXPECT_EQ(g->button_shadow->color(), (platform::Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_FLOAT_EQ(g->button_shadow->alpha, 0.3f);
    EXPECT_FLOAT_EQ(g->button->width(), 200);
  }
}

TEST_F(GuiTest, FixedFaceButtonsIgnoreTheFacePassed) {
  // No purple face is used here: the argument is accepted but the file is the same whatever is
  // passed.
  auto collect = gui::general::bonus_collect_button(kEntry, "purple", L, T, 200, 60, kNone);
  EXPECT_EQ(collect_paths(*collect), face("bonus_collect"));
  const auto c = bounds_centre(*collect->button);
  // The button's centre is at (110, 50), so the shadow stands at (86, 82) and the label at a
  // height of 78, again 4 above it. The video button moves its text the other way, to 134.
  EXPECT_NEAR(collect->text_shadow->x, c.x - 24, 0.01);
  EXPECT_NEAR(collect->text_shadow->y, c.y + 32, 0.01);
  EXPECT_NEAR(collect->text_default->y, c.y + 28, 0.01);
  EXPECT_FLOAT_EQ(collect->text_default->options().size, 32);
  auto video = gui::general::video_ad_button(kEntry, "purple", L, T, 200, 60, kNone);
  EXPECT_EQ(collect_paths(*video), face("video_ad"));
  const auto v = bounds_centre(*video->button);
  EXPECT_NEAR(video->text_shadow->x, v.x + 24, 0.01);
  EXPECT_NEAR(video->text_shadow->y, v.y + 15, 0.01);
  EXPECT_NEAR(video->text_default->y, v.y + 11, 0.01);
}

TEST_F(GuiTest, DisabledButtonImageHasAFaintLabel) {
  auto g = gui::general::button_disabled_image(kEntry, X, Y, 200, 60);
  EXPECT_FLOAT_EQ(g->image->width(), 200);
  EXPECT_FLOAT_EQ(g->image->x, X);
  EXPECT_FLOAT_EQ(g->image_shadow->x, X);
  EXPECT_FLOAT_EQ(g->image_shadow->alpha, 0.2f);
  // The greyed-out picture uses hudFont and no text box, unlike the live button, which has
  // boldFont and a box as wide as its face.
  EXPECT_EQ(g->image_shadow->options().font, app::parameter().hudFont);
  EXPECT_FLOAT_EQ(g->image_shadow->options().box_width, 0);
}

TEST_F(GuiTest, HandlersReachTheButtons) {
  int released = 0, pressed = 0;
  // The handler holds a reference to its counter, so copies of it still count in the same place.
  // The counters therefore have to outlive the buttons' calls.
  auto count = [&](int& n) { return [&n](const platform::TouchEvent&) { ++n; }; };
  auto play = gui::console::play_button(L, T, count(pressed), count(released));
  // Calls the stored handlers directly, without a touch. One call of each and a count of 1 for
  // each shows that neither sets off the other.
  play->on_press({});
  play->on_release({});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
  int executed = 0, events = 0;
  // The order of the arguments is event, then execute. The tile keeps the second in a field of its
  // own, apart from the button's touch handlers.
  auto tile = gui::game_list::available_button("bayrunner", L, T, count(events), count(executed));
  ASSERT_TRUE(tile->execute);
  tile->execute({});
  tile->on_event({});
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(events, 1);
}

TEST_F(GuiTest, RewardCategoryButtonShrinksItsFace) {
  auto g = gui::reward::category_button("electronics", kEntry, "green", L, T, kNone);
  // The button carries the category's name as its id, so code that is given the button can tell
  // which category it stands for.
  EXPECT_EQ(g->button->id, "electronics");
  // Only the face is scaled down; the label stays centred on it at its full size of 24. The centre
  // is taken from the bounds of the scaled face.
  EXPECT_FLOAT_EQ(g->button->x_scale, 0.7f);
  EXPECT_FLOAT_EQ(g->button->y_scale, 0.7f);
  const auto c = bounds_centre(*g->button);
  EXPECT_NEAR(g->button_text->x, c.x, 0.01);
  EXPECT_NEAR(g->button_text->y, c.y, 0.01);
  EXPECT_EQ(g->button_text->color(), (platform::Color{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(g->button_text->options().size, 24);
}

TEST_F(GuiTest, MeadowConsoleButtonHasTwoShadowedLines) {
  auto g = gui::tutorial::meadow_console_button("spin", L, T, 120, 80, {"SPIN", 1, 1},
                                                {"HOLD", 1, 1}, kNone);
  // The face plus a shadow and a text for each of the two lines. Both texts sit 4 above their
  // shadows, and the lower line starts 30 below the centre.
  ASSERT_EQ(g->num_children(), 5);
  const auto c = bounds_centre(*g->button);
  EXPECT_NEAR(g->button_up_shadow->y, c.y, 0.01);
  EXPECT_NEAR(g->button_up_text->y, c.y - 4, 0.01);
  EXPECT_NEAR(g->button_down_shadow->y, c.y + 30, 0.01);
  EXPECT_NEAR(g->button_down_text->y, c.y + 26, 0.01);
  EXPECT_FLOAT_EQ(g->button_up_text->options().size, 24);
  EXPECT_FLOAT_EQ(g->button_down_text->options().size, 15);
  EXPECT_FLOAT_EQ(g->button_down_text->options().box_height, 40);
  EXPECT_EQ(g->button_up_text->color(), (platform::Color{1, 1, 0, 1}));
  EXPECT_EQ(g->button_down_text->text(), "HOLD");
}

// [SECTION] tutorial boxes and language offsets ------------------------------------------------

class LanguageGuard {
 public:
  // Changes the language for as long as the guard lives. The locale table is left alone, so the
  // positions that depend on the language move while the words stay the same.
  explicit LanguageGuard(const std::string& lang) : saved_(app::parameter().language) {
    app::parameter().language = lang;
  }
  // Runs also when an ASSERT leaves the test early, so the language is put back in that case too.
  ~LanguageGuard() { app::parameter().language = saved_; }

 private:
  // A copy and not a reference, since the original is overwritten as soon as the guard is made.
  std::string saved_;
};

// Looks at direct children only and keeps their order, so with both buttons present skip comes
// first and continue second. The returned pointers share ownership, which keeps the buttons alive
// when the box they came from was a temporary.
std::vector<platform::ButtonPtr> buttons_of(const platform::Group& g) {
  std::vector<platform::ButtonPtr> out;
  for (const auto& c : g.children())
    if (auto b = std::dynamic_pointer_cast<platform::Button>(c)) out.push_back(b);
  return out;
}

TEST_F(GuiTest, CustomBoxSizesItselfToItsText) {
  // The height passed is 999 and has no influence; the box takes its height from the text it has
  // to hold.
  auto plain = gui::tutorial::custom_box(kEntry, 0, 40, 400, 999, false, false, kNone, kNone);
  EXPECT_FLOAT_EQ(plain->y, 40);
  auto box = std::dynamic_pointer_cast<platform::Image>(plain->child(0));
  auto text = std::dynamic_pointer_cast<platform::Text>(plain->child(1));
  ASSERT_TRUE(box && text);
  // The offset of 40 is applied twice, once to the group and once to the box inside it, which is
  // how the box ends up at 80.
  EXPECT_FLOAT_EQ(box->y, 40) << "shown 80 below the parent's origin";
  EXPECT_FLOAT_EQ(plain->local_transform().apply({box->x, box->y}).y, 80);
  // Without buttons the box is 30 taller than its text. With a continue button, further down, it
  // is 50 taller.
  EXPECT_FLOAT_EQ(box->height(), text->height() + 30);
  EXPECT_FLOAT_EQ(text->y, 40);
  // The text is 60 narrower than the box of 400, a margin of 30 on each side.
  EXPECT_FLOAT_EQ(text->options().box_width, 340);
  EXPECT_TRUE(buttons_of(*plain).empty());

  auto cont = gui::tutorial::custom_box(kEntry, 0, 0, 400, 120, false, true, kNone, kNone);
  auto cbox = std::dynamic_pointer_cast<platform::Image>(cont->child(0));
  auto ctext = std::dynamic_pointer_cast<platform::Text>(cont->child(1));
  EXPECT_FLOAT_EQ(cbox->height(), ctext->height() + 50);
  // The text moves up by 15 to leave room for the button below it.
  EXPECT_FLOAT_EQ(ctext->y, -15);
  auto only = buttons_of(*cont);
  ASSERT_EQ(only.size(), 1u) << "no skip button at all";
  EXPECT_EQ(only[0]->label(), app::parameter().locale->get("TUTORIAL_CONTINUE").text);
  // Half the width of 400, less 30, puts the button at 170; its height is 20 above the lower edge
  // of the box.
  EXPECT_FLOAT_EQ(only[0]->x, 170);
  EXPECT_FLOAT_EQ(only[0]->y, cbox->height() / 2 - 20);
}

TEST_F(GuiTest, GermanMovesTheTutorialButtons) {
  // Read in the starting language first, to have the unmoved positions to compare with. The box is
  // gone after this statement, but the returned pointers keep its buttons.
  auto english =
      buttons_of(*gui::tutorial::custom_box(kEntry, 0, 0, 400, 120, true, true, kNone, kNone));
  ASSERT_EQ(english.size(), 2u);
  EXPECT_FLOAT_EQ(english[0]->x, -170);
  EXPECT_FLOAT_EQ(english[1]->x, 170);
  EXPECT_FLOAT_EQ(gui::tutorial::skip_button(X, Y, kNone)->x, X);
  EXPECT_FLOAT_EQ(gui::tutorial::continue_button(X, Y, kNone)->x, X);
  {
    LanguageGuard german("german");
    auto de =
        buttons_of(*gui::tutorial::custom_box(kEntry, 0, 0, 400, 120, true, true, kNone, kNone));
    ASSERT_EQ(de.size(), 2u);
    // In the box, skip moves 20 to the right and continue 10 to the left. Made on its own, skip
    // moves by 40, so the shift in the box is not simply the shift of the single button.
    EXPECT_FLOAT_EQ(de[0]->x, -150);
    EXPECT_FLOAT_EQ(de[1]->x, 160);
    EXPECT_FLOAT_EQ(gui::tutorial::skip_button(X, Y, kNone)->x, X + 40);
    EXPECT_FLOAT_EQ(gui::tutorial::continue_button(X, Y, kNone)->x, X - 10);
  }
  // Made after the German guard has ended its block, so the language it saves is the one the test
  // started with. Two guards alive at once would have to end in reverse order.
  LanguageGuard portuguese("portuguese");
  EXPECT_FLOAT_EQ(gui::tutorial::continue_button(X, Y, kNone)->x, X - 15);
}

TEST_F(GuiTest, LoadingWidgetAndEmptyCardShowTheirTexts) {
  auto w = gui::lobby::loading_widget(480, 600);
  auto t = std::dynamic_pointer_cast<platform::Text>(w->child(0));
  ASSERT_TRUE(t);
  // Relative to the widget, which stands at 600, so the text appears at 600 - 220 = 380.
  EXPECT_FLOAT_EQ(t->y, -220);
  EXPECT_FLOAT_EQ(t->options().box_width, 600);
  EXPECT_FLOAT_EQ(t->options().size, 44);
  EXPECT_EQ(t->color(), (platform::Color{0.8f, 0.8f, 0.4f, 1}));
  EXPECT_EQ(t->text(), app::parameter().locale->get("LOADING_MARKETING").text);

  auto card = gui::reward::category_noitem_background(X, Y);
  ASSERT_EQ(card->num_children(), 3);
  auto l1 = std::dynamic_pointer_cast<platform::Text>(card->child(1));
  auto l2 = std::dynamic_pointer_cast<platform::Text>(card->child(2));
  ASSERT_TRUE(l1 && l2);
  // Unlike the loading widget, the card's texts hold the full position in their own coordinates:
  // 190 and 225 for a card at 200.
  EXPECT_FLOAT_EQ(l1->y, Y - 10);
  EXPECT_FLOAT_EQ(l2->y, Y + 25);
  EXPECT_FLOAT_EQ(l2->options().box_height, 60);
  EXPECT_EQ(l1->text(), app::parameter().locale->get("REWARD_DEFAUT_CARD1").text);
}

// [SECTION] animation ----------------------------------------------------------------------------

TEST_F(GuiTest, SpritesPlayTheirPassesAndRest) {
  struct Case {
    const char* what;
    std::function<platform::SpritePtr()> make;
    double after_ms;
    bool still_playing;
    // Read once the sprite has stopped. Endless cases put 0 here, and it is not compared.
    int rests_on;  // sheet frame after the time (when no longer playing)
  };
  // Each finite case waits a little longer than its passes take: the coin needs 800 ms and is
  // looked at after 900, when it stays on its last frame, 5. The others rest on the last entry of
  // their list, which for the blinking frames is sheet frame 1 again.
  const Case cases[] = {
      {"coin, one pass", [] { return gui::general::coin_large_sprite(1, X, Y); }, 900, false, 5},
      {"coin, endless", [] { return gui::general::coin_large_sprite(0, X, Y); }, 5000, true, 0},
      {"card flip", [] { return gui::hilo::card_flip_sprite(1, X, Y); }, 400, false, 5},
      {"incorrect frame", [] { return gui::hilo::cardframe_incorrect_sprite(X, Y); }, 1100, false,
       1},
      {"correct frame", [] { return gui::hilo::cardframe_correct_sprite(X, Y); }, 1100, false, 1},
      {"horseshoe", [] { return gui::hud::horsehoe_sprite(X, Y); }, 2500, false, 1},
      {"gem", [] { return gui::general::gem_default_sprite(X, Y); }, 2500, false, 1},
      {"logo, five passes", [] { return gui::general::logo_sprite(X, Y); }, 1100, false, 2},
      {"mascot", [] { return gui::general::bofin_sprite(X, Y); }, 10000, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = c.make();
    s->play();
    platform::runtime().advance(c.after_ms);
    EXPECT_EQ(s->is_playing(), c.still_playing);
    if (!c.still_playing) {
      EXPECT_EQ(s->sheet_frame(), c.rests_on);
    }
    // Removed before the next case, as the endless sprites are still playing at this point.
    s->remove_self();
  }
}

TEST_F(GuiTest, IncorrectFrameBlinksFifteenEntries) {
  auto s = gui::hilo::cardframe_incorrect_sprite(X, Y);
  s->play();
  std::vector<int> seen;
  // The 15 entries share 1000 ms, about 66.7 each, so a start at 33.3 puts each sample in the
  // middle of an entry, where rounding cannot push it into the next one.
  platform::runtime().advance(1000.0 / 30);  // sample in the middle of each entry
  for (int i = 0; i < 15; ++i) {
    seen.push_back(s->sheet_frame());
    platform::runtime().advance(1000.0 / 15);
  }
  EXPECT_EQ(seen.front(), 1);
  // Sheet frame 2 fills every second entry, 7 of the 15. After the last sample, at about 967 ms,
  // the loop advances once more to about 1033 ms, past the end, so the check below sees the
  // resting frame.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 2), 7);
  EXPECT_EQ(s->sheet_frame(), 1);
}

TEST_F(GuiTest, LoadingImagePulsesUntilRemoved) {
  auto img = gui::general::loading_sprite(X, Y);
  platform::stage().scene_layer()->insert(img);
  platform::runtime().advance(200);
  EXPECT_NEAR(img->alpha, 1, 0.01) << "full opacity for the first 200 ms";
  // Each half lasts 200 ms (checked to within one frame).
  platform::runtime().advance(200);
  EXPECT_LT(img->alpha, 0.1f) << "faded out at 400 ms";
  platform::runtime().advance(200);
  EXPECT_GT(img->alpha, 0.9f) << "back in at 600 ms";
  platform::runtime().advance(100);
  // At 700 ms the next fade is halfway, so the opacity should be near 0.5. The wide limits allow
  // for the clock moving in whole frames.
  EXPECT_GT(img->alpha, 0.3f);
  EXPECT_LT(img->alpha, 0.7f);
  img->remove_self();
  // Removing the image must end its pulse as well; otherwise the transition would go on changing
  // an object that is no longer shown. The count covers all transitions, so this needs a test that
  // has started no others.
  EXPECT_EQ(platform::transition::count(), 0u);
  const float at_removal = img->alpha;
  platform::runtime().advance(1000);
  EXPECT_FLOAT_EQ(img->alpha, at_removal);
}

TEST_F(GuiTest, LedSpriteShowsOffUntilAGlyphIsChosen) {
  auto s = gui::general::led_sprite(X, Y);
  EXPECT_EQ(s->sequence(), "off");
  EXPECT_EQ(s->sheet_frame(), 1);
  // Choosing a sequence changes the picture at once, without a call to play().
  s->set_sequence("0");
  EXPECT_EQ(s->sheet_frame(), 12);
  s->set_sequence(",");
  EXPECT_EQ(s->sheet_frame(), 2);
}

}  // namespace
