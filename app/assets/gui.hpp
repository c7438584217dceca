#pragma once
// The GUI asset factory: every shared piece of the screen made from the app's own art. Each
// constructor returns a new display object that the caller places, inserts and removes; the
// factory keeps no state and no reference to what it made.
//
// Positions: x, y is an object's centre; left, top is the top-left corner of a two-state
// button. Sprites come back not playing. A constructor whose key argument goes into a file
// name returns nullptr when the key is not a safe name.
//
// [SECTION] value types
// [SECTION] composite pieces
// [SECTION] rows and lookup
// [SECTION] general, widget
// [SECTION] hud, store, bonus, lobby, tutorial, game_list, reward, notification, profile,
//           achievement, competition, friend_, about
// [SECTION] game, hilo, console, boost, slot, keno
// [SECTION] the plain constructors (declared from gui_constructors.inc)

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::assets::gui {

// [SECTION] value types -------------------------------------------------------

using Entry = app::locale::locale_entry;

// A colour as red, green and blue from 0 to 1.
struct Rgb {
  float r = 1, g = 1, b = 1;
};

// The value an outlined text shows: a text, a number or a text entry.
using OutlineValue = std::variant<std::string, double, Entry>;

using platform::Button;
using platform::ButtonPtr;
// A button handler, given the platform's touch event.
using Handler = std::function<void(const platform::TouchEvent&)>;

using platform::ImagePtr;
using platform::SpritePtr;
using platform::TextPtr;

// [SECTION] composite pieces ---------------------------------------------------

// Two texts of one string: the shadow copy drawn first, the text on top.
class ShadowText : public platform::Group {
 public:
  TextPtr text_shadow;
  TextPtr text_default;
};
using ShadowTextPtr = std::shared_ptr<ShadowText>;

// A dialog frame; `button` is its close button when a close handler was given. The caller
// inserts the frame and then the button into its own group.
class Frame : public platform::Image {
 public:
  using platform::Image::Image;
  ButtonPtr button;
};
using FramePtr = std::shared_ptr<Frame>;

// An image whose opacity pulses until it is removed; `light` and `dim` are the two halves.
class PulsingImage : public platform::Image {
 public:
  using platform::Image::Image;
  std::function<void()> light;
  std::function<void()> dim;
};
using PulsingImagePtr = std::shared_ptr<PulsingImage>;

// A two-state button with a label and the label's shadow copy.
class LabelledButton : public platform::Group {
 public:
  ButtonPtr button;
  TextPtr button_shadow;
  TextPtr button_text;
};
using LabelledButtonPtr = std::shared_ptr<LabelledButton>;

// A button of a fixed face whose label fields are named as a shadowed text's.
class FaceButton : public platform::Group {
 public:
  ButtonPtr button;
  TextPtr text_shadow;
  TextPtr text_default;
};
using FaceButtonPtr = std::shared_ptr<FaceButton>;

// The grey face of a disabled button with its label.
class DisabledButtonImage : public platform::Group {
 public:
  ImagePtr image;
  TextPtr image_shadow;
};
using DisabledButtonImagePtr = std::shared_ptr<DisabledButtonImage>;

// A text drawn with an outline; `set` and `color` may be called at any time.
class OutlinedText : public platform::Group {
 public:
  // Replaces the shown text; position, box, alignment, font, size, outline and colours stay.
  void set(const OutlineValue& value);
  // Sets the colour of the text and of its outline.
  void color(Rgb foreground, Rgb background);
  // The text shown (for tests and callers that read it back).
  const std::string& text() const;
  TextPtr face;                        // the text on top
  std::vector<TextPtr> outline_texts;  // copies behind it, offset by the border
};
using OutlinedTextPtr = std::shared_ptr<OutlinedText>;

// A tile of the lobby's game list; `execute` is what a tap on the tile does.
class Tile : public Button {
 public:
  using Button::Button;
  Handler execute;
};
using TilePtr = std::shared_ptr<Tile>;

// The tutorial's two-line console button.
class MeadowConsoleButton : public platform::Group {
 public:
  ButtonPtr button;
  TextPtr button_up_shadow, button_up_text, button_down_shadow, button_down_text;
};
using MeadowConsoleButtonPtr = std::shared_ptr<MeadowConsoleButton>;

// A category of the gift-card store: the face at 70 % with its label.
class CategoryButton : public platform::Group {
 public:
  ButtonPtr button;
  TextPtr button_text;
};
using CategoryButtonPtr = std::shared_ptr<CategoryButton>;

// [SECTION] rows and lookup ---------------------------------------------------------

// What a constructor returns.
enum class Kind {
  Image,
  Sprite,
  PulsingImage,
  Text,
  ShadowedText,
  OutlinedText,
  DialogFrame,
  Backdrop,
  Rect,
  PlainButton,
  LabelledButton,
  TextButton,
  Tile,
  Group,
};

// One constructor of a sub-table.
struct Constructor {
  std::string_view sub_table;
  std::string_view name;
  Kind kind;
};

// A width or height: fixed points, or a dimension of the screen read when the piece is made.
enum class Dim { Fixed, ScreenW, ScreenH, ContentW };
struct Size {
  Dim dim = Dim::Fixed;
  float value = 0;
};

// A piece that is one image; "<key>" in the path takes the key argument.
struct ImageRow {
  std::string_view sub_table;
  std::string_view name;
  std::string_view path;
  Size width, height;
};

// A sprite sequence: `count` frames from `start`, or the explicit `frames`.
struct SequenceRow {
  std::string_view name;
  int start = 1;
  int count = 0;
  std::span<const int> frames;
  double time = 0;
  int loop_count = 0;               // 0: endless
  bool loop_from_argument = false;  // the constructor's first argument is the loop count
};

// A piece that is one sprite cut from a sheet (sheet size 0: the file's own size).
struct SpriteRow {
  std::string_view sub_table;
  std::string_view name;
  std::string_view path;
  int frame_width, frame_height, frame_count;
  int sheet_width, sheet_height;
  std::span<const SequenceRow> sequences;
};

// The 21 sub-tables in the order they are made.
std::span<const std::string_view> sub_tables();
// Every constructor of every sub-table.
std::span<const Constructor> catalogue();
std::span<const ImageRow> image_rows();
std::span<const SpriteRow> sprite_rows();
// The row of an image or sprite constructor, or nullptr.
const ImageRow* find_image(std::string_view sub_table, std::string_view name);
const SpriteRow* find_sprite(std::string_view sub_table, std::string_view name);

// The file of an image row for a key; nothing when the key is not a safe name.
std::optional<std::string> image_path(const ImageRow& row, std::string_view key = {});
// Makes the piece of an image row centred at (x, y); nullptr when the key is not safe.
ImagePtr make_image(const ImageRow& row, std::string_view key, float x, float y);
// Makes the piece of a sprite row centred at (x, y), not playing; `loops` serves the rows
// whose loop count is their first argument.
SpritePtr make_sprite(const SpriteRow& row, float x, float y, int loops = 0);

// [SECTION] general, widget ----------------------------------------------------------------

namespace general {
// One text of the entry in a width x height box centred at (x, y) (0: fit the text), scaled
// by the entry's factors about its centre; lines are left-aligned when no alignment is given.
TextPtr text(const Entry& entry, float x, float y, float width, float height,
             const std::string& font, float size,
             platform::TextAlign alignment = platform::TextAlign::Left);
// A shadow copy 2 points right and down under the text, the group scaled by the entry.
ShadowTextPtr text_shadow(const Entry& entry, float x, float y, float width, float height,
                          const std::string& font, float size, Rgb color = {1, 1, 1},
                          Rgb shadow_color = {0.25f, 0.25f, 0.25f});
// An outlined text centred at (x, y) with an outline `border` points thick.
OutlinedTextPtr text_outline(const OutlineValue& value, float x, float y, float width, float height,
                             const std::string& font, float size, float border,
                             platform::TextAlign alignment = platform::TextAlign::Center);
// The frame "medium" (656 x 387) or any other size name (814 x 477), with its close button
// in `button` when a close handler is given.
FramePtr dialog_image(const std::string& size_name, float x, float y, Handler close = {});
// The large frame at (width + 10) x (height + 10) with a close button of face "x-blue".
FramePtr dialog_border_image(float x, float y, float width, float height, Handler close = {});
// A black rectangle of the visible screen with its top-left corner at (left, top).
std::shared_ptr<platform::Rect> background_alpha_rect(float left, float top, float opacity = 0.75f);

// The loading image, pulsing from its creation until it is removed.
PulsingImagePtr loading_sprite(float x, float y);
// The large coin; `loops` passes (0: endless).
SpritePtr coin_large_sprite(int loops, float x, float y);
ButtonPtr x_button(float left, float top, Handler on_release);
ButtonPtr arrow_left_button(float left, float top, Handler on_release);
ButtonPtr arrow_right_button(float left, float top, Handler on_release);
// The flag of a country, 108 x 72 centred at (x, y); nullptr for an unsafe name.
ButtonPtr flag_button(const std::string& country, float x, float y, Handler on_release);

// A labelled two-state button of a face ("green", "blue", ...), top-left at (left, top).
LabelledButtonPtr button(const Entry& entry, const std::string& face, float left, float top,
                         float width, float height, Handler on_release, float size = 30);
// As `button`, with one-line labels sized to fit.
LabelledButtonPtr japanese_button(const Entry& entry, const std::string& face, float left,
                                  float top, float width, float height, Handler on_release,
                                  float size = 30);
LabelledButtonPtr twitter_button(const Entry& entry, float left, float top, float width,
                                 float height, Handler on_release, float size = 30);
LabelledButtonPtr email_button(const Entry& entry, float left, float top, float width, float height,
                               Handler on_release, float size = 30);
LabelledButtonPtr facebook_button(const Entry& entry, float left, float top, float width,
                                  float height, Handler on_release, float size = 30);
// The "bonus_collect" face whatever face is passed.
FaceButtonPtr bonus_collect_button(const Entry& entry, const std::string& face, float left,
                                   float top, float width, float height, Handler on_release,
                                   float size = 32);
// The "video_ad" face whatever face is passed.
FaceButtonPtr video_ad_button(const Entry& entry, const std::string& face, float left, float top,
                              float width, float height, Handler on_release, float size = 32);
// The grey face with a faint label; no button.
DisabledButtonImagePtr button_disabled_image(const Entry& entry, float x, float y, float width,
                                             float height, float size = 30);
}  // namespace general

namespace widget {
// A digit glyph 0-9; nullptr for anything else.
ImagePtr led_image(const std::string& glyph, float x, float y);
// The colon, "on" or "off".
ImagePtr led_colon_image(const std::string& state, float x, float y);
}  // namespace widget

// [SECTION] hud, store, bonus, lobby, tutorial, game_list, reward, notification, profile,
//           achievement, competition, friend_, about
//           ---------------------------------------------------------------------

namespace hud {
// A black rectangle whose right-edge middle is at (x, y).
std::shared_ptr<platform::Rect> meter_overlay_rect(float x, float y, float width, float height);
}  // namespace hud

namespace store {
FramePtr dialog_image(float x, float y, Handler close = {});
}  // namespace store

namespace bonus {
FramePtr dialog_image(float x, float y, Handler close = {});
}  // namespace bonus

namespace lobby {
FramePtr dialog_image(float x, float y, Handler close = {});
// A group at (x, y) with the marketing line 220 points above its origin.
platform::GroupPtr loading_widget(float x, float y);
}  // namespace lobby

namespace tutorial {
FramePtr dialog_image(float x, float y, Handler close = {});
ImagePtr box(float x, float y, float width, float height);
// A tutorial step's text box with its optional skip and continue buttons; the group stands at
// (x, y) and its members at (x, y) within it.
platform::GroupPtr custom_box(const Entry& entry, float x, float y, float width, float height,
                              bool show_skip, bool show_continue, Handler on_skip,
                              Handler on_continue);
ImagePtr background(const std::string& name, float x, float y);
MeadowConsoleButtonPtr meadow_console_button(const std::string& image, float left, float top,
                                             float width, float height, const Entry& upper,
                                             const Entry& lower, Handler on_release);
ButtonPtr console_button(const std::string& image, float left, float top, Handler on_release);
// Faces "assets/<default_path>.png" and "assets/<pressed_path>.png".
ButtonPtr highlight_button(float left, float top, const std::string& default_path,
                           const std::string& pressed_path, Handler on_press, Handler on_release);
ButtonPtr skip_button(float x, float y, Handler on_release);
ButtonPtr continue_button(float x, float y, Handler on_release);
}  // namespace tutorial

namespace game_list {
FramePtr dialog_image(float x, float y, Handler close = {});
ButtonPtr tutorial_button(const std::string& image, float left, float top, Handler on_release);
TilePtr category_button(const std::string& name, float left, float top, Handler on_event,
                        Handler execute);
TilePtr back_button(float left, float top, Handler on_event, Handler execute);
TilePtr available_button(const std::string& index, float left, float top, Handler on_event,
                         Handler execute);
TilePtr locked_button(const std::string& index, float left, float top, Handler on_event,
                      Handler execute);
ImagePtr locked_image(const std::string& index, float x, float y);
ImagePtr comingsoon_image(const std::string& index, float x, float y);
ImagePtr logo_image(const std::string& index, float x, float y);
}  // namespace game_list

namespace reward {
CategoryButtonPtr category_button(const std::string& category_id, const Entry& entry,
                                  const std::string& face, float left, float top,
                                  Handler on_release);
FramePtr category_dialog_image(float x, float y, Handler close = {});
LabelledButtonPtr redeem_button(const Entry& entry, const std::string& face, float left, float top,
                                float width, float height, Handler on_release, float size = 30);
platform::GroupPtr category_noitem_background(float x, float y);
FramePtr dialog_image(float x, float y, Handler close = {});
ButtonPtr detail_button(float left, float top, Handler on_release);
// The logo "assets/reward/<file>", or the default logo when it is missing or unsafe.
ImagePtr card_image(const std::string& file, float x, float y);
}  // namespace reward

namespace notification {
FramePtr dialog_image(float x, float y, Handler close = {});
}  // namespace notification

namespace profile {}  // namespace profile

namespace achievement {
FramePtr dialog_image(float x, float y, Handler close = {});
// The badge of an achievement (painted in place of a missing file); nullptr when the name is
// unsafe.
ImagePtr badge_image(const std::string& badge, float x, float y);
}  // namespace achievement

namespace competition {
ImagePtr award_list_image(int place, float x, float y);
ImagePtr award_notification_image(int place, float x, float y);
}  // namespace competition

// The sub-table `friend` (a reserved word here).
namespace friend_ {
FramePtr dialog_image(float x, float y, Handler close = {});
ButtonPtr add_button(float x, float y, Handler on_release);
}  // namespace friend_

namespace about {}  // namespace about

// [SECTION] game, hilo, console, boost, slot, keno
// [SECTION] the plain constructors (declared from gui_constructors.inc)
// -----------------------------------------------------------------------

namespace game {
FramePtr dialog_blue_image(float x, float y, Handler close = {});
FramePtr dialog_green_image(float x, float y, Handler close = {});
}  // namespace game

namespace hilo {
FramePtr dialog_image(float x, float y, Handler close = {});
SpritePtr card_flip_sprite(int loops, float x, float y);
// A card face "<value>-<suit>"; nullptr for an unsafe name.
ImagePtr card_image(const std::string& card, float x, float y);
}  // namespace hilo

namespace console {
// The free-spin LED background; its signature serves as the LED display's background maker.
ButtonPtr competition_button(float left, float top, Handler on_release);
ButtonPtr boost_button(float left, float top, Handler on_release);
ButtonPtr promotion_button(float left, float top, Handler on_release);
ButtonPtr paytable_button(float left, float top, Handler on_release);
ButtonPtr play_button(float left, float top, Handler on_press, Handler on_release);
}  // namespace console

namespace boost {
// The boost store's own frame, 753 x 503, its close button 70 points below the top edge.
FramePtr dialog_image(float x, float y, Handler close = {});
}  // namespace boost

namespace keno {}  // namespace keno

// [SECTION] the plain constructors ------------------------------------------------------

// The sub-table a namespace of the list stands for: `friend_` is "friend".
constexpr std::string_view sub_table_of(std::string_view ns) {
  return ns == "friend_" ? std::string_view("friend") : ns;
}

#define GUI_IMAGE(ns, name, ...)   \
  namespace ns {                   \
  ImagePtr name(float x, float y); \
  }
#define GUI_SPRITE(ns, name, ...)   \
  namespace ns {                    \
  SpritePtr name(float x, float y); \
  }
#define GUI_IMAGE_ROW(...)
#define GUI_SPRITE_ROW(...)
#define GUI_MADE(...)
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_SPRITE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE_ROW
#undef GUI_MADE

}  // namespace app::assets::gui
