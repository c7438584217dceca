#pragma once
// The title's number display: one embossed text in a group, the value as plain digits however
// many digits the display was made for. Its kind places the text and, for the line-bet and
// lines displays, a background below it.

#include <memory>
#include <string>

#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/lib/text.hpp"

namespace app::engine::wistrel_slot::meadowslots::lib::led {

namespace wl = wistrel_slot::lib;

// Where a kind's text stands inside the display; `game_l` is the screen's left edge.
platform::Point text_position(const std::string& kind, float game_l);

// What a title makes its displays of: where a kind's text stands, the text's face and emboss,
// and whether the line-bet and lines displays draw the background they are handed.
struct Style {
  platform::Point (*offset)(const std::string& kind, float game_l) = text_position;
  std::string font = "CharlemagneStd-Bold";
  wl::text::ColorEffects effects{};
  bool backgrounds = true;
};

class Led final : public wl::TitleLed {
 public:
  explicit Led(const wl::LedSpec& spec, const Style& style = {});
  platform::GroupPtr view() const override { return view_; }
  void set(std::int64_t value) override;
  void remove() override;
  // Blanks the display.
  void clear();

  std::string type;
  float x = 0, y = 0, width = 0, height = 0;
  int led_count = 1;
  float led_x = 0, led_y = 0;
  platform::ObjectPtr background_image;
  std::shared_ptr<platform::EmbossedText> bet_total_text;

 private:
  platform::GroupPtr view_;
};

// A display of the spec's kind.
std::unique_ptr<Led> new_(const wl::LedSpec& spec, const Style& style = {});

}  // namespace app::engine::wistrel_slot::meadowslots::lib::led
