/*
 * Builds the theme's display objects by joining image files from the theme's folder with locale
 * texts and named colours. Composite pieces are groups whose children are inserted back to front,
 * so the order of the insert calls decides what covers what. Apart from the shadow in
 * outline_text, a text is made by the general text constructor and then filled from the colour
 * table; new_button goes through new_text twice for its label. The safe joins two sprites in one
 * group, and winner_ decides which of them is shown and receives the sequence, play and state
 * calls, while listeners are attached to both.
 */
#include "engine/korvane-vorlanbox/pelmora/gui.hpp"

#include "assets/gui.hpp"
#include "engine/korvane-vorlanbox/pelmora/colors.hpp"
#include "engine/korvane-vorlanbox/pelmora/config.hpp"

namespace app::engine::korvane_vorlanbox::pelmora::gui {

namespace {

// The safe sheets: 50 frames of 202 x 202 on 2022 x 1012.
constexpr int kFrame = 202;
// Ten columns by five rows of 202 cover 2020 x 1010 of the sheet, and a sequence has to end within
// these 50 frames.
constexpr int kFrames = 50;
constexpr int kSheetWidth = 2022, kSheetHeight = 1012;

// Covers `count` frames from `start` on, so start 13 with count 37 runs through frame 49. A loop
// count of 1 gives a single pass, so the sequence comes to an end.
platform::SpriteSequence sequence(const char* name, int start, int count, double time) {
  platform::SpriteSequence s;
  s.name = name;
  s.start = start;
  s.count = count;
  s.time = time;
  s.loop_count = 1;
  return s;
}

// Both sheets share one grid. The sprite gets no parent here; SafeSprite's constructor puts it
// into its own group.
platform::SpritePtr sheet_sprite(const Config& c, const char* file,
                                 std::vector<platform::SpriteSequence> seqs) {
  auto sheet = platform::ImageSheet::grid(c.theme_path(std::string("animation/") + file), kFrame,
                                          kFrame, kFrames, kSheetWidth, kSheetHeight);
  return platform::display::new_sprite(nullptr, sheet, std::move(seqs));
}

}  // namespace

SafeSprite::SafeSprite(platform::SpritePtr d, platform::SpritePtr w)
    : default_sprite(std::move(d)), winner_sprite(std::move(w)) {
  // The members are inserted, not the parameters, which the moves above have emptied. Hiding the
  // winner sprite matches winner_, which starts false.
  insert(default_sprite);
  insert(winner_sprite);
  winner_sprite->visible = false;
}

// Only "winsafe" selects the winner sprite; every other name goes to the default one. winner_ has
// to change first because current() reads it. Both sprites are paused so that the one being hidden
// does not run on and send events to the shared listeners.
void SafeSprite::set_sequence(const std::string& name) {
  winner_ = name == "winsafe";
  default_sprite->visible = !winner_;
  winner_sprite->visible = winner_;
  default_sprite->pause();
  winner_sprite->pause();
  current()->set_sequence(name);
}

const std::string& SafeSprite::sequence() const {
  return current()->sequence();
}

void SafeSprite::play() {
  current()->play();
}

bool SafeSprite::is_playing() const {
  return current()->is_playing();
}

const platform::SpritePtr& SafeSprite::current() const {
  return winner_ ? winner_sprite : default_sprite;
}

// Registers one callable with both sprites. It is held by a shared pointer, so any state inside it
// is common to both rather than copied per sprite. The default sprite's id is returned and serves
// as the key to the pair, so it must be given back to this class's remove_sprite_listener, which
// knows the second id.
platform::ListenerId SafeSprite::add_sprite_listener(
    std::function<void(const platform::SpriteEvent&)> fn) {
  auto shared = std::make_shared<std::function<void(const platform::SpriteEvent&)>>(std::move(fn));
  auto forward = [shared](const platform::SpriteEvent& ev) { (*shared)(ev); };
  const auto a = default_sprite->add_sprite_listener(forward);
  const auto b = winner_sprite->add_sprite_listener(forward);
  listeners_.emplace_back(a, b);
  return a;
}

void SafeSprite::remove_sprite_listener(platform::ListenerId id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    // An id that matches no pair changes nothing. The loop has to end after the erase, which
    // invalidates the iterator.
    if (it->first != id) continue;
    default_sprite->remove_sprite_listener(it->first);
    winner_sprite->remove_sprite_listener(it->second);
    listeners_.erase(it);
    return;
  }
}

platform::ImagePtr new_image(const Config& c, std::string_view name, const ImageOptions& o) {
  auto img = platform::display::new_image(
      o.group, c.theme_path("image/" + std::string(name) + ".png"), o.width, o.height);
  img->x = o.x.value_or(0);
  img->y = o.y.value_or(0);
  return img;
}

platform::TextPtr new_text(const Config&, const Entry& entry, float x, float y, float width,
                           float height, const std::string& font, float size,
                           platform::TextAlign align, std::string_view colour,
                           platform::Group* group) {
  auto t = assets::gui::general::text(entry, x, y, width, height, font, size, align);
  t->set_color(colors::color(colour));
  if (group) group->insert(t);
  return t;
}

platform::TextPtr new_outline_text(const Config& c, const Entry& entry, float x, float y,
                                   float width, float height, const std::string& font, float size,
                                   platform::TextAlign align, std::string_view colour,
                                   std::optional<std::string_view>, platform::Group* group) {
  return new_text(c, entry, x, y, width, height, font, size, align, colour, group);
}

OutlineTextPtr outline_text(const Entry& entry, float x, float y, float size,
                            const std::string& font, platform::TextAlign align,
                            std::string_view colour,
                            std::optional<std::string_view> shadow_colour) {
  auto g = std::make_shared<OutlineText>();
  // The shadow goes in before the text so that it lies behind it; at size 30 it sits 3 right and 3
  // down.
  if (shadow_colour) {
    g->shadow = std::make_shared<platform::Text>(
        platform::TextOptions{entry.text, font, size, 0, 0, align});
    g->shadow->x = x + size / 10;
    g->shadow->y = y + size / 10;
    g->shadow->set_color(colors::color(*shadow_colour));
    g->insert(g->shadow);
  }
  g->text = assets::gui::general::text(entry, x, y, 0, 0, font, size, align);
  g->text->set_color(colors::color(colour));
  g->insert(g->text);
  return g;
}

LabelButtonPtr new_button(const Config& c, const std::string& id, const Entry& entry,
                          std::string_view image, float left, float top, float width, float height,
                          Handler on_release, std::optional<float> size) {
  auto g = std::make_shared<LabelButton>();
  platform::ButtonOptions opt;
  opt.id = id;
  opt.default_file = c.theme_path("image/" + std::string(image) + "-button-default.png");
  opt.over_file = c.theme_path("image/" + std::string(image) + "-button-pressed.png");
  opt.left = left;
  opt.top = top;
  opt.width = width;
  opt.height = height;
  g->button = platform::widget::new_button(nullptr, opt);
  g->button->on_release = std::move(on_release);
  g->insert(g->button);
  const float s = size.value_or(30);
  // The centre is read back from the built button, since a width or height of 0 leaves the size to
  // the image. At size 30 the label lies 4 above the centre, its shadow 3 to the right and 1
  // above.
  const float cx = g->button->x;
  const float cy = g->button->y - 4;
  g->label_shadow = new_text(c, entry, cx + s / 10, cy + s / 10, 0, 0, c.font_default, s,
                             platform::TextAlign::Center, "green", g.get());
  g->label = new_text(c, entry, cx, cy, 0, 0, c.font_default, s, platform::TextAlign::Center,
                      "black", g.get());
  return g;
}

SafeSpritePtr safe_sprite(const Config& c, float x, float y, float x_scale, float y_scale) {
  // The default sheet is split into frame 1, frames 2 to 12 and frames 13 to 49; "winsafe" uses
  // the same 13 to 49 of the winner's sheet with twice the time of "opensafe".
  auto d = sheet_sprite(c, "safe-default.png",
                        {sequence("onesafe", 1, 1, 10000), sequence("glowsafe", 2, 11, 1800),
                         sequence("opensafe", 13, 37, 3000)});
  auto w = sheet_sprite(c, "safe-winner.png", {sequence("winsafe", 13, 37, 6000)});
  auto s = std::make_shared<SafeSprite>(std::move(d), std::move(w));
  s->x = x;
  s->y = y;
  s->x_scale = x_scale;
  s->y_scale = y_scale;
  s->set_sequence("onesafe");
  return s;
}

}  // namespace app::engine::korvane_vorlanbox::pelmora::gui
