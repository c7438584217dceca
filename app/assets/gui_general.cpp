// The factory's `general` and `widget` sub-tables (texts and frames are in gui.cpp).
#include <algorithm>
#include <cmath>

#include "assets/gui.hpp"
#include "assets/gui_detail.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/transition.hpp"

namespace app::assets::gui {

namespace {

// Builds the general buttons, the fading loading image and the LED images. Labelled buttons all
// end in labelled, which makes a face button, finds its centre, lays a shadow text and a label
// text over it, and then asks label_size for one size that both take; their constructors differ in
// face, piece type and LabelPlacement. loading_sprite instead stores two closures on its image,
// and each fade starts the other when it completes. Functions that check a country, glyph or state
// give nullptr for one that does not fit, so callers have to test the result.
constexpr Rgb kGrey{0.25f, 0.25f, 0.25f};
constexpr Rgb kWhite{1, 1, 1};

// Offsets of the two texts from the button's centre, positive to the right and down. In the
// placements used here the shadow shares its label's dx and lies 4 below it, as with 15 and 11.
struct LabelPlacement {
  float shadow_dx, shadow_dy, label_dx, label_dy;
  bool fit;  // auto-sized one-line labels instead of the button's box
};

// The size at which a label keeps to its button: its own while its lines fit `height` (the
// button's, less the label's drop) and `room` across, else the one at which it stands on one
// line within `room`.
float label_size(const platform::Text& label, float room, float height) {
  const auto& opt = label.options();
  // With no box the copy stands on one line, so it gives the height of a line and the unwrapped
  // width, neither of which the possibly wrapped label can tell.
  platform::TextOptions one = opt;
  one.box_width = 0;
  one.box_height = 0;
  const platform::Text line(one);
  const float sx = std::abs(label.x_scale), sy = std::abs(label.y_scale);
  // Three lines of height 30 at a y scale of 0.9 need 81.
  const float lines_h = line.height() * sy * static_cast<float>(label.lines().size());
  if (lines_h <= height && label.drawn_width() * sx <= room) return opt.size;
  // The room is in the parent's units and the text's width is not yet scaled, so the room is
  // divided by the scale: 200 at a scale of 0.8 allows 250. The floor of 0.01 prevents a division
  // by zero.
  float across = room / std::max(sx, 0.01f);
  // The text's own box can be narrower than the room; staying 2 inside it keeps the line from
  // wrapping at the box's edge.
  if (opt.box_width > 0) across = std::min(across, opt.box_width - 2);
  const float w = line.drawn_width();
  // A little under the room: the wrap measures a line with its spacing.
  return w > across && w > 0 ? opt.size * 0.95f * across / w : opt.size;
}

// The face button of a labelled button and its two labels, placed relative to its centre.
template <class Piece>
std::shared_ptr<Piece> labelled(const Entry& entry, const std::string& face, float left, float top,
                                float width, float height, Handler on_release, float size,
                                LabelPlacement at, TextPtr Piece::*shadow_field,
                                TextPtr Piece::*label_field) {
  // The two member pointers let one body serve both piece types, whose text fields have different
  // names: button_shadow and button_text in LabelledButton, text_shadow and text_default in
  // FaceButton.
  auto g = std::make_shared<Piece>();
  g->button = detail::face_button(face, left, top, width, height);
  g->button->on_release = std::move(on_release);
  g->insert(g->button);
  const auto c = detail::centre_of(*g->button);
  // The width and height have to be real sizes here. The 0 that face_button accepts for the
  // natural size would leave label_size a negative room.
  const float bw = at.fit ? 0 : width, bh = at.fit ? 0 : height;
  const std::string& font = app::parameter().boldFont;
  auto shadow = general::text(entry, c.x + at.shadow_dx, c.y + at.shadow_dy, bw, bh, font, size,
                              platform::TextAlign::Center);
  shadow->set_color(detail::color(kGrey));
  shadow->alpha = 0.3f;
  g->insert(shadow);
  auto label = general::text(entry, c.x + at.label_dx, c.y + at.label_dy, bw, bh, font, size,
                             platform::TextAlign::Center);
  label->set_color(detail::color(kWhite));
  {
    // The label is centred off the middle, so its dx costs room on both sides: a width of 300 with
    // a dx of 20 leaves 300 - 40 - 8 = 252. A boxed label also loses its dy from the height, 80
    // with 11 leaving 69.
    const float size_fit = label_size(*label, width - 2 * std::abs(at.label_dx) - 8,
                                      at.fit ? height : bh - std::abs(at.label_dy));
    // The shadow takes the size worked out for the label; two sizes would break its lines
    // elsewhere and it would no longer lie under the same letters.
    shadow->set_size(size_fit);
    label->set_size(size_fit);
  }
  g->insert(label);
  (*g).*shadow_field = std::move(shadow);
  (*g).*label_field = std::move(label);
  return g;
}

// Fixes the piece type and its two text fields, leaving face, box and placement to the caller.
LabelledButtonPtr standard(const Entry& entry, const std::string& face, float left, float top,
                           float width, float height, Handler on_release, float size,
                           LabelPlacement at) {
  return labelled<LabelledButton>(entry, face, left, top, width, height, std::move(on_release),
                                  size, at, &LabelledButton::button_shadow,
                                  &LabelledButton::button_text);
}

constexpr LabelPlacement kButtonLabels{0, 15, 0, 11, false};

ButtonPtr plain(const std::string& face, float left, float top, Handler on_release) {
  auto b = detail::face_button(face, left, top, 0, 0);
  b->on_release = std::move(on_release);
  return b;
}

}  // namespace

namespace general {

PulsingImagePtr loading_sprite(float x, float y) {
  auto img = std::make_shared<PulsingImage>("assets/general/loading.png", 142, 54);
  img->x = x;
  img->y = y;
  // The closures are stored on the image itself, so they hold it weakly. A shared pointer in them
  // would make the image keep itself alive.
  std::weak_ptr<PulsingImage> weak = img;
  // Each half fades for 200 ms and then starts the other; removing the image cancels the
  // running fade, which ends the chain.
  auto fade = [weak](float alpha, bool then_dim) {
    auto self = weak.lock();
    // The lock fails once the image is freed; removed() covers one that has been taken away while
    // somebody still holds a pointer to it.
    if (!self || self->removed()) return;
    platform::TweenParams p;
    p.alpha = alpha;
    p.time = 200;
    p.on_complete = [weak, then_dim](platform::DisplayObject&) {
      if (auto s = weak.lock()) {
        // After the fade to 1 comes dim, after the fade to 0 comes light, so a full round takes
        // 400 ms. The function is looked up on the image at that moment, so clearing light or dim
        // ends the chain there.
        auto& next = then_dim ? s->dim : s->light;
        if (next) next();
      }
    };
    platform::transition::to(self, std::move(p));
  };
  img->light = [fade] { fade(1, true); };
  img->dim = [fade] { fade(0, false); };
  // Starts the chain, once both closures are in place.
  img->light();
  return img;
}

SpritePtr coin_large_sprite(int loops, float x, float y) {
  return detail::sprite("general", "coin_large_sprite", x, y, loops);
}

ButtonPtr x_button(float left, float top, Handler on_release) {
  return plain("x", left, top, std::move(on_release));
}
ButtonPtr arrow_left_button(float left, float top, Handler on_release) {
  return plain("arrow_left", left, top, std::move(on_release));
}
ButtonPtr arrow_right_button(float left, float top, Handler on_release) {
  return plain("arrow_right", left, top, std::move(on_release));
}

ButtonPtr flag_button(const std::string& country, float x, float y, Handler on_release) {
  // The country becomes part of a file path, so a name that fails the check makes no button at
  // all.
  if (!platform::files::valid_name(country)) return nullptr;
  platform::ButtonOptions opt;
  opt.default_file = "assets/general/flag-" + country + ".png";
  // The same file serves both states, so pressing a flag does not change its picture.
  opt.over_file = opt.default_file;
  opt.width = 108;
  opt.height = 72;
  opt.x = x;
  opt.y = y;
  auto b = std::make_shared<Button>(opt);
  b->on_release = std::move(on_release);
  return b;
}

LabelledButtonPtr button(const Entry& entry, const std::string& face, float left, float top,
                         float width, float height, Handler on_release, float size) {
  return standard(entry, face, left, top, width, height, std::move(on_release), size,
                  kButtonLabels);
}

// The fit placement gives the texts no box, so they start on one line, and label_size gets the
// button's full height with nothing taken off for the dy of -4.
LabelledButtonPtr japanese_button(const Entry& entry, const std::string& face, float left,
                                  float top, float width, float height, Handler on_release,
                                  float size) {
  return standard(entry, face, left, top, width, height, std::move(on_release), size,
                  {0, 0, 0, -4, true});
}

LabelledButtonPtr twitter_button(const Entry& entry, float left, float top, float width,
                                 float height, Handler on_release, float size) {
  return standard(entry, "twitter", left, top, width, height, std::move(on_release), size,
                  {20, 10, 20, 6, false});
}

LabelledButtonPtr email_button(const Entry& entry, float left, float top, float width, float height,
                               Handler on_release, float size) {
  return standard(entry, "email", left, top, width, height, std::move(on_release), size,
                  {20, 10, 20, 6, false});
}

LabelledButtonPtr facebook_button(const Entry& entry, float left, float top, float width,
                                  float height, Handler on_release, float size) {
  return standard(entry, "facebook", left, top, width, height, std::move(on_release), size,
                  {20, 15, 20, 11, false});
}

// The face argument is ignored and bonus_collect is used whatever the caller passes. The labels
// sit 24 left of the centre, which takes 48 from their room.
FaceButtonPtr bonus_collect_button(const Entry& entry, const std::string& /*face*/, float left,
                                   float top, float width, float height, Handler on_release,
                                   float size) {
  return labelled<FaceButton>(entry, "bonus_collect", left, top, width, height,
                              std::move(on_release), size, {-24, 32, -24, 28, false},
                              &FaceButton::text_shadow, &FaceButton::text_default);
}

// The face argument is ignored here too; the face is video_ad, with the labels moved 24 to the
// right.
FaceButtonPtr video_ad_button(const Entry& entry, const std::string& /*face*/, float left,
                              float top, float width, float height, Handler on_release,
                              float size) {
  return labelled<FaceButton>(entry, "video_ad", left, top, width, height, std::move(on_release),
                              size, {24, 15, 24, 11, false}, &FaceButton::text_shadow,
                              &FaceButton::text_default);
}

// Has no handler, since the piece is an image and a faint text, not a button. The text has no box
// and does not pass through label_size, so a long one is not shrunk to the given width.
DisabledButtonImagePtr button_disabled_image(const Entry& entry, float x, float y, float width,
                                             float height, float size) {
  auto g = std::make_shared<DisabledButtonImage>();
  g->image =
      std::make_shared<platform::Image>("assets/general/grey-button-default.png", width, height);
  g->image->x = x;
  g->image->y = y;
  g->insert(g->image);
  g->image_shadow =
      text(entry, x, y, 0, 0, app::parameter().hudFont, size, platform::TextAlign::Center);
  g->image_shadow->set_color({0.8f, 0.8f, 0.8f, 1});
  g->image_shadow->alpha = 0.2f;
  g->insert(g->image_shadow);
  return g;
}

}  // namespace general

namespace widget {

// Takes exactly one digit. An empty string or "10" fails on its length, and a comma fails the
// range test, although the LED sheet has a frame for it.
ImagePtr led_image(const std::string& glyph, float x, float y) {
  if (glyph.size() != 1 || glyph[0] < '0' || glyph[0] > '9') return nullptr;
  return detail::image("widget", "led_image", x, y, glyph);
}

// The state becomes the row's key, so nothing but the two known words gets that far.
ImagePtr led_colon_image(const std::string& state, float x, float y) {
  if (state != "on" && state != "off") return nullptr;
  return detail::image("widget", "led_colon_image", x, y, state);
}

}  // namespace widget

}  // namespace app::assets::gui
