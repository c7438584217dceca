/*
 * Starts from a default Title, overwrites the layout, font and timing fields of card, ticket and
 * launcher, and then attaches the sounds and the skin from gui(). A field not assigned here keeps
 * its default from Title. The table is built anew on each call and returned by value.
 */
#include "engine/korvane-keno/tesskeno/config.hpp"

#include "engine/korvane-keno/lib/title_defaults.hpp"
#include "engine/korvane-keno/tesskeno/gui.hpp"

namespace app::engine::korvane_keno::tesskeno {

// The logo and the ticket stand left of the card, the pan with its fire lower right.
Title pack() {
  Title t;
  t.title = "tesskeno";
  t.font_card = t.font_launcher = t.font_message = "HappySans";
  t.font_ticket = "GothamBookCondensed";

  Title::Card& k = t.card;
  k.position = {-240, -244};
  k.message_list = {"EMPTY_TEXT"};
  k.message_font = 23;
  k.message_offset = {268, 234};
  k.message_text = {268, 234};
  k.split_enabled = true;
  k.split_top_position = {-20, 60};
  k.split_bottom_position = {-20, 310};
  k.split_widget_position = {0, -225};
  k.split_count_shift = {0, 0};
  k.split_count_up = 27;
  k.spot_text_offset = 3;
  k.spot_marks = true;

  Title::Ticket& tk = t.ticket;
  tk.position = {-360, 80};
  tk.type = HeaderType::Font;
  tk.pick_font = 20;
  tk.pick_width = 170;
  tk.pick_height = 24;
  tk.pick_offset = 2.8f;
  tk.pick = {-57, -100};
  tk.pick_position = 0;
  tk.payout_position = 40;
  tk.payout_drop = 4;
  tk.header = {5, -130};
  tk.marker_y = -104;
  tk.hit_sound_delay = 0;

  Title::Launcher& l = t.launcher;
  l.position = {0, 300};
  l.default_delay = 200;
  l.special_delay = 300;
  l.ball_width = l.ball_height = 64;
  l.ball_font = 24;
  l.start_position = 85;
  // Goes with `pan = true` in this title's skin; change the two together.
  l.flight = FlightStyle::Pan;
  l.ball_tint = Rgb{1, 0.92f, 0.8f};

  t.logo = {-360, -230};
  t.special_sprite = {352, 235};
  t.sprite_xScale = 0.7f;
  t.special_text = SpecialText::None;
  t.paytable = default_paytable();

  // `s` is this title's own copy, so the sizzle is not added to the common table. Edit it before
  // the assignment to `t.sounds`, which copies it.
  SoundFiles s = common_sounds();
  s.pan_sizzle = "pan-sizzle.mp3";
  t.sounds = s;
  t.skin = gui();
  return t;
}

}  // namespace app::engine::korvane_keno::tesskeno
