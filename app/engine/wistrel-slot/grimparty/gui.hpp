#pragma once
// The skin of the title grimparty: every picture, button and text of its slot screen, read
// from the title's bundle folder. Texts are fixed English embossed texts in the title's display
// face with a black highlight and shadow.

#include <memory>
#include <string>

#include "engine/wistrel-slot/grimparty/lib/button.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"

namespace app::engine::wistrel_slot::grimparty::gui {

namespace wl = wistrel_slot::lib;
using ButtonPtr = lib::button::ButtonPtr;
using Handler = lib::button::Handler;

inline constexpr const char* kDisplayFont = "GrimDisplay";
inline constexpr const char* kBodyFont = "GrimBody";

class Gui final : public wl::Skin {
 public:
  explicit Gui(const wl::Config& config);

  // [slot]
  platform::ImagePtr slot_background_image(float x, float y) override;
  platform::ImagePtr slot_background_freespin_image(float x, float y) override;
  std::string slot_reel_mask() override;
  platform::GroupPtr reelline_left_numbers() override;
  platform::GroupPtr reelline_right_numbers() override;
  platform::ObjectPtr symbol_image(int index, const std::string& file, float x, float y) override;
  platform::ObjectPtr symbol_image_blur(int index, const std::string& file, float x,
                                        float y) override;
  // A symbol without frame data (the wreath) gets a one-frame sprite of its still picture.
  platform::SpritePtr symbol_sprite(int index, const std::string& file, float x, float y,
                                    int stage) override;
  // The sprite's one sequence: its frames, one pass and loop count for an art entry.
  static platform::SpriteSequence symbol_sequence(const wl::Config& config,
                                                  const wl::TitleSymbol& art);
  // Where the number columns stand for a screen edge `game_r` and height factor `k`.
  static platform::Point left_numbers_at(float game_r, float k);
  static platform::Point right_numbers_at(float game_r, float k);

  // [banners]
  platform::ObjectPtr banner_background(float x, float y) override;
  platform::ObjectPtr big_win_banner_background(float x, float y) override;
  platform::GroupPtr banner_info(const std::string& kind, const wl::BannerInfo& info) override;
  wl::SkinButton start_button(wl::Release release) override;
  wl::SkinButton continue_button(wl::Release release) override;
  wl::SkinButton collect_button(wl::Release release) override;

  // [console]
  platform::ImagePtr bet_line_background(float x, float y);
  platform::ImagePtr payline_background(float x, float y);
  ButtonPtr bet_button(float x, float y, Handler release);
  ButtonPtr payline_button(float x, float y, Handler release);
  ButtonPtr bet_max_button(float x, float y, Handler release);
  ButtonPtr play_button(float x, float y, Handler release, Handler press);
  ButtonPtr auto_button(float x, float y, Handler release);
  ButtonPtr gamble_button(float x, float y, Handler release);

 private:
  platform::ImagePtr image(const std::string& relative, float x, float y, float w, float h) const;
  wl::SkinButton banner_button(const char* stem, float w, float h, const char* label, float size,
                               float pressed_size, float scale, wl::Release release);
  const wl::Config& config_;
  float k_;  // the screen's height against the content's
};

}  // namespace app::engine::wistrel_slot::grimparty::gui
