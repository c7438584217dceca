/*
 * Puts together the data that makes the shared keno code play as flintkeno: layout, fonts,
 * timings, paytable, sounds and skin in one Title value. It opens no file itself; config_for
 * copies the value and loads the sounds it names. Fields left unset keep the defaults of Title.
 */
#include "engine/korvane-keno/flintkeno/config.hpp"

#include "engine/korvane-keno/flintkeno/gui.hpp"
#include "engine/korvane-keno/lib/title_defaults.hpp"

namespace app::engine::korvane_keno::flintkeno {

// The logo and the ticket stand right of the card, the creature left of it.
Title pack() {
  Title t;
  t.title = "flintkeno";
  t.font_card = t.font_launcher = t.font_message = "GothamBoldCondensed";
  t.font_ticket = "GothamBookCondensed";

  Title::Card& k = t.card;
  k.position = {-300, -244};
  // With rotate on, the card shows the first key at once, the second after 3 seconds and the third
  // after 6, where the guide stops.
  k.message_list = {"KENO_FLINT_GUIDE1", "KENO_FLINT_GUIDE2", "KENO_FLINT_GUIDE3"};
  k.rotate = true;
  k.message_font = 30;
  k.message_offset = {268, 234};
  k.message_text = {268, 234};
  k.split_enabled = true;
  k.split_top_position = {-90, 110};
  k.split_bottom_position = {-90, 360};
  k.split_widget_position = {0, -206};

  Title::Ticket& tk = t.ticket;
  tk.position = {320, 80};
  tk.type = HeaderType::Font;
  tk.pick_font = 20;
  tk.pick_width = 100;
  tk.pick_height = 20;
  tk.pick_offset = 5;
  tk.pick = {-57, -100};
  tk.pick_position = 4;
  tk.payout_position = 75;
  tk.payout_drop = 4;
  tk.header = {0, -122};
  tk.marker_y = -96;
  tk.hit_sound_delay = 350;

  Title::Launcher& l = t.launcher;
  l.position = {-330, 0};
  // In creature flight Ball waits this long between a ball's due time and its take-off, special
  // balls included.
  l.default_delay = 200;
  l.special_delay = 1000;
  l.ball_width = l.ball_height = 59;
  l.ball_font = 26;
  l.start_position = 85;
  l.flight = FlightStyle::Creature;

  t.logo = {320, -225};
  t.special_sprite = {-330, 20};
  t.sprite_xScale = 1;
  t.special_text = SpecialText::Multiplier;
  t.paytable = default_paytable();

  // Starts from the common set, so sounds not named below stay common.
  SoundFiles s = common_sounds();
  s.launcher_default = "launcher-default.mp3";
  s.launcher_special = "launcher-flint.mp3";
  s.flint_breathe = "flint-breathe.mp3";
  s.ball_hit_special = "ball-hit-10.mp3";
  s.bet_max = "bet-max.mp3";
  t.sounds = s;
  t.skin = gui();
  return t;
}

}  // namespace app::engine::korvane_keno::flintkeno
