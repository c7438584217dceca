#pragma once
// The bonus theme's skin: one constructor per piece, each building a new display object from
// the theme's folder (`<game_path>/vorlanbox/`) of the configuration given. Texts take their
// colours by name from the theme's colour table.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "locale/locale.hpp"
#include "platform/display.hpp"
#include "platform/widgets.hpp"

namespace app::engine::korvane_vorlanbox::pelmora {

struct Config;

namespace gui {

using Entry = locale::locale_entry;
using Handler = std::function<void(const platform::TouchEvent&)>;

struct ImageOptions {
  std::optional<float> x, y;  // 0 when absent
  float width = 0, height = 0;
  platform::Group* group = nullptr;
};

// An entry drawn by the general text constructor, with an unscaled shadow copy behind it.
class OutlineText : public platform::Group {
 public:
  platform::TextPtr text;    // the entry, scaled by its factors
  platform::TextPtr shadow;  // the same string, not scaled; null without a shadow colour
};
using OutlineTextPtr = std::shared_ptr<OutlineText>;

// A two-state button with its label drawn twice: a green copy behind a black one.
class LabelButton : public platform::Group {
 public:
  platform::ButtonPtr button;
  platform::TextPtr label;         // black, 4 above the button's centre
  platform::TextPtr label_shadow;  // green, size / 10 right and down of it
};
using LabelButtonPtr = std::shared_ptr<LabelButton>;

// The safe: one sprite per sheet (the default and the winner's), the one whose sheet holds the
// current sequence shown. Listeners hear both.
class SafeSprite : public platform::Group {
 public:
  SafeSprite(platform::SpritePtr default_sprite, platform::SpritePtr winner_sprite);
  // Switches to a named sequence, paused at its first frame.
  void set_sequence(const std::string& name);
  const std::string& sequence() const;
  void play();
  bool is_playing() const;
  // The sprite of the current sequence.
  const platform::SpritePtr& current() const;
  platform::ListenerId add_sprite_listener(std::function<void(const platform::SpriteEvent&)> fn);
  void remove_sprite_listener(platform::ListenerId id);
  const char* kind() const override { return "safe_sprite"; }

  platform::SpritePtr default_sprite, winner_sprite;

 private:
  bool winner_ = false;
  std::vector<std::pair<platform::ListenerId, platform::ListenerId>> listeners_;
};
using SafeSpritePtr = std::shared_ptr<SafeSprite>;

// The image `image/<name>.png` at (x, y) of the options (0 when absent), width x height, put
// into the options' group when given.
platform::ImagePtr new_image(const Config& c, std::string_view name, const ImageOptions& options);
// The entry's text at (x, y) in a width x height box (0: automatic), filled with the named
// colour and scaled by the entry, put into `group` when given.
platform::TextPtr new_text(const Config& c, const Entry& entry, float x, float y, float width,
                           float height, const std::string& font, float size,
                           platform::TextAlign align, std::string_view colour,
                           platform::Group* group = nullptr);
// The same single text; no outline is drawn.
platform::TextPtr new_outline_text(const Config& c, const Entry& entry, float x, float y,
                                   float width, float height, const std::string& font, float size,
                                   platform::TextAlign align, std::string_view colour,
                                   std::optional<std::string_view> outline_colour = {},
                                   platform::Group* group = nullptr);
// A group holding the entry at (x, y) in the named colour, and, with a shadow colour, a copy of
// its string (not scaled by the entry) behind it at (x + size / 10, y + size / 10).
OutlineTextPtr outline_text(const Entry& entry, float x, float y, float size,
                            const std::string& font, platform::TextAlign align,
                            std::string_view colour,
                            std::optional<std::string_view> shadow_colour = {});
// A button with the faces `image/<image>-button-default.png` and `-pressed.png` at (left, top)
// (width and height 0: the images' own size) calling `on_release`, labelled with the entry in
// `font_default` at `size` (30 when absent), both label copies scaled by the entry.
LabelButtonPtr new_button(const Config& c, const std::string& id, const Entry& entry,
                          std::string_view image, float left, float top, float width, float height,
                          Handler on_release, std::optional<float> size = {});
// The safe at (x, y) with that scale, not playing, on "onesafe".
SafeSpritePtr safe_sprite(const Config& c, float x, float y, float x_scale, float y_scale);

}  // namespace gui
}  // namespace app::engine::korvane_vorlanbox::pelmora
