/*
 * Fits the shared console to this title by describing it in one style: skin factory, layout
 * function, LED style, faces and the fade of GAMBLE. `init` passes that style on with the scene's
 * handlers, and the shared code does the building.
 */
#include "engine/wistrel-slot/grimparty/lib/console.hpp"

#include "engine/wistrel-slot/grimparty/gui.hpp"
#include "engine/wistrel-slot/grimparty/lib/led.hpp"

namespace app::engine::wistrel_slot::grimparty::lib::console {

namespace ml = meadowslots::lib::console;

// At W = 960 and s = 1, `d` and the lifts are 0, so `bet_line` is (-125, 44) and `play_button`
// (338, 30). At W = 1136, `d` is 20 and `play_button` moves to x = 446. With s = 1.5 the lifts are
// 30, 60 and 65 points upwards.
Places layout_places(float W, float s) {
  const float d = W > 960 ? 20.f : 0.f;
  const float up60 = 60 * (s - 1), up120 = 120 * (s - 1), up130 = 130 * (s - 1);
  Places p;
  p.bet_line = {-W / 4 + 115, 44 - up60};
  p.bet_button = {-W / 4 + 30, 30};
  p.payline = {W / 4 - 125, 44 - up60};
  p.payline_button = {25, 30};
  p.bet_max_button = {W / 2 - 285, 31 - up120};
  p.bet_total = {-W / 2 + 160, -40 - up120};
  p.win = {W / 2 - 160, -40 - up120};
  p.play_button = {W / 2 - 142 + d, 30};
  p.boost_button = {W - 560, -470};
  p.gamble = {W / 4 + 40, -69 - up120};
  p.bet_total_text = {-W / 1.8f + 195 - d / 1.6f, -56 - up130};
  p.win_text = {W / 1.8f - 185 + d / 8, -56 - up130};
  p.bet_text = {-113, 13 - up60};
  p.lines_text = {W / 4 - 127, 13 - up60};
  p.freespins_text = {0, -29 - up120};
  return p;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid.
const ml::Style& style() {
  static const ml::Style s = [] {
    ml::Style out;
    // The style is shared, so it holds a factory: each call makes a separate skin bound to the
    // configuration it is given.
    out.skin = [](const wl::Config& c) -> std::unique_ptr<ml::ButtonSkin> {
      return std::make_unique<ml::SkinAdapter<gui::Gui>>(c);
    };
    out.places = layout_places;
    out.led = led::style();
    out.display_font = gui::kDisplayFont;
    out.body_font = gui::kBodyFont;
    out.gamble_entry = ml::GambleEntry::Fade;
    out.gamble_fade_ms = kGambleFadeMs;
    return out;
  }();
  return s;
}

std::unique_ptr<Console> init(wl::ConsoleMain main, wl::Config& config, float x, float y) {
  return ml::init(std::move(main), config, x, y, style());
}

}  // namespace app::engine::wistrel_slot::grimparty::lib::console
