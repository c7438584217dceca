#include "engine/korvane-keno/orbitkeno/config.hpp"

#include "engine/korvane-keno/lib/title_defaults.hpp"
#include "engine/korvane-keno/orbitkeno/gui.hpp"

namespace app::engine::korvane_keno::orbitkeno {

// The logo and the ticket stand left of the card, the launching machine right of it.
Title pack() {
  Title t;
  t.title = "orbitkeno";
  t.font_card = t.font_launcher = "HappySans";
  t.font_ticket = "Optima-Regular";
  t.font_message = "GothamBoldCondensed";

  Title::Card& k = t.card;
  k.position = {-200, -244};
  k.message_list = {"KENO_ORBIT_GUIDE"};
  k.message_font = 28;
  k.message_offset = {268, 234};
  k.message_text = {268, 234};
  k.split_enabled = false;

  Title::Ticket& tk = t.ticket;
  tk.position = {-370, 70};
  tk.type = HeaderType::Graphic;
  tk.pick_font = 22;
  tk.pick_width = 170;
  tk.pick_height = 24;
  tk.pick_offset = 5.8f;
  tk.pick = {-75, -120};
  tk.pick_position = -1;
  tk.payout_position = 80;
  tk.payout_drop = 0;
  tk.marker_y = -121;
  tk.hit_sound_delay = 350;

  Title::Launcher& l = t.launcher;
  l.position = {440, 150};
  l.default_delay = 200;
  l.special_delay = 300;
  l.ball_width = l.ball_height = 64;
  l.ball_font = 38;
  l.start_position = -7;
  l.flight = FlightStyle::Machine;

  t.logo = {-370, -180};
  t.special_sprite = {400, 0};
  t.special_text = SpecialText::SpecialWin;

  SoundFiles s = common_sounds();
  s.launcher_default = "launcher-default.mp3";
  s.launcher_special = "launcher-orbit.mp3";
  s.ball_hit_special = "ball-hit-orbit.mp3";
  s.bet[9] = "bet-10.mp3";
  s.bet_max = "bet-10.mp3";
  t.sounds = s;
  t.skin = gui();
  // The machines' one-shots last as long as the pause before their ball leaves (the special
  // one 700 ms longer).
  for (SheetSequence& q : t.skin.launcher_default->sequences)
    q.time = q.name == "once" ? l.default_delay : 2 * l.default_delay;
  for (SheetSequence& q : t.skin.launcher_special->sequences) q.time = l.special_delay + 700;
  return t;
}

}  // namespace app::engine::korvane_keno::orbitkeno
