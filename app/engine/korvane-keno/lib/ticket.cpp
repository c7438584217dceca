/*
 * Keeps a stack of prize rows as tall as the pick count, and recomputes every prize through
 * pick_update whenever a pick or the bet changes. The header count is redrawn on the same path,
 * which ends in the split panel. During a draw only the marker moves: reset places it from the
 * current pick count, then each pick_matched lifts it one step, so reset has to come after the
 * last pick change and before the first hit.
 */
#include "engine/korvane-keno/lib/ticket.hpp"

#include "parameter.hpp"

namespace app::engine::korvane_keno::lib {

namespace gui = assets::gui;

Ticket::Ticket(Config& c, platform::Lifetime& lifetime, float x, float y)
    : c_(c), lifetime_(lifetime) {
  const Title::Ticket& t = c.t->ticket;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  view->insert(skin::ticket_image(c, 0, 0));
  if (t.type == HeaderType::Graphic) {
    auto word = skin::pick_text_image(c, -80, -185);
    word->x_scale = word->y_scale = 0.7f;
    view->insert(word);
  } else {
    auto label = gui::general::text_shadow(text_entry("KENO_PICKS"), t.header.x + 40, t.header.y,
                                           100, 0, "GothamBoldCondensed", t.pick_font + 6,
                                           t.header_color.foreground, t.header_color.background);
    view->insert(label);
  }
  pick_marker_sprite_y = t.marker_y;
  pick_marker_sprite = skin::pick_marker_sprite(c, 0, pick_marker_sprite_y);
  pick_marker_sprite->visible = false;
  view->insert(pick_marker_sprite);
  if (c.t->card.split_enabled) {
    split_widget = skin::ticket_card_split(c, c.t->card.split_widget_position.x,
                                           c.t->card.split_widget_position.y);
    view->insert(split_widget->view);
  }
  pick_count = 0;
  // With no rows yet, this draws the header's 0; the zero option leaves the split panel as it was
  // built.
  pick_update(0);
}

void Ticket::pick_add(int spot_index, std::int64_t option) {
  if (pick_count >= c_.game.pick_max) return;
  // Counted before the row is built, because the row is given its place in the stack: the third
  // pick makes row 3. At the title's maximum the call changes nothing.
  pick_count += 1;
  const Title::Ticket& t = c_.t->ticket;
  auto row = std::make_unique<PickRow>(c_, spot_index, pick_count, t.pick.x, t.pick.y, t.pick_width,
                                       t.pick_height, t.pick_font);
  view->insert(row->view);
  pick_list.push_back(std::move(row));
  pick_update(option);
}

// Rows stand for hit counts and not for particular spots, so the last one goes whichever spot was
// dropped. On an empty ticket nothing happens.
void Ticket::pick_remove(std::int64_t option) {
  if (pick_list.empty()) return;
  pick_list.back()->view->remove_self();
  pick_list.pop_back();
  pick_count -= 1;
  pick_update(option);
}

void Ticket::pick_update(std::int64_t option) {
  for (auto& row : pick_list) {
    // The table value depends on the pick count, so one added or dropped pick changes all rows. A
    // value of 20 at option 5 and modifier 4 shows 400.
    row->update_payout(c_.pays(pick_count, row->id) * option * c_.t->modifier);
    row->update_position(pick_count);
  }
  const Title::Ticket& t = c_.t->ticket;
  if (t.type == HeaderType::Graphic) {
    if (pick_number_image) pick_number_image->remove_self();
    pick_number_image = skin::pick_int_image(c_, pick_count, 90, -185);
    pick_number_image->x_scale = pick_number_image->y_scale = 0.7f;
    pick_number_image->name = "pick_count";
    view->insert(pick_number_image);
  } else {
    if (pick_number_text) pick_number_text->remove_self();
    pick_number_text = gui::general::text_shadow(
        {std::to_string(pick_count), 1, 1}, t.header.x, t.header.y, 64, 0, "GothamBoldCondensed",
        t.pick_font + 6, t.header_color.foreground, t.header_color.background);
    pick_number_text->name = "pick_count";
    view->insert(pick_number_text);
  }
  split_update(option * c_.t->modifier);
}

// `amount` already includes the modifier. Zero is ignored, which is how clear leaves the panel's
// prizes standing.
void Ticket::split_update(std::int64_t amount) {
  if (!split_widget || amount <= 0) return;
  for (int balls = 18; balls <= 20; ++balls) {
    const std::string shown = format_comma(c_.split_pays(balls) * amount);
    const auto& value = split_widget->values[static_cast<std::size_t>(balls - 18)];
    value->text_shadow->set_text(shown);
    value->text_default->set_text(shown);
  }
}

void Ticket::reset() {
  pick_marker_sprite->visible = false;
  // With 5 picks the marker starts 5 steps below its top place, and the fifth hit brings it
  // exactly there.
  pick_marker_sprite->y = pick_marker_sprite_y - c_.t->skin.pick_marker.dy +
                          static_cast<float>(pick_count) * c_.t->ticket.step();
  pick_marker_sprite->set_sequence("loop");
}

// Hits 1 to 10 use sounds 0 to 9; beyond that there is no sound, but the marker still climbs. A
// special ball has its own sound at any count. The delayed call captures the sound and not the
// ticket.
void Ticket::pick_matched(BallType type, int match_count) {
  platform::audio::SoundPtr sound;
  if (type == BallType::Special)
    sound = c_.audio.ball_hit_special;
  else if (match_count >= 1 && match_count <= 10)
    sound = c_.audio.ball_hit[static_cast<std::size_t>(match_count - 1)];
  const double delay = c_.t->ticket.hit_sound_delay;
  if (sound) {
    if (delay <= 0)
      play_sound(sound);
    else
      platform::timer::perform_with_delay(
          delay, [sound](const platform::TimerEvent&) { play_sound(sound); }, 1, &lifetime_);
  }
  pick_marker_sprite->visible = true;
  pick_marker_sprite->play();
  pick_marker_sprite->y -= c_.t->ticket.step();
}

void Ticket::clear() {
  reset();
  while (!pick_list.empty()) {
    pick_list.back()->view->remove_self();
    pick_list.pop_back();
    pick_count -= 1;
    pick_update(0);
  }
  pick_count = 0;
  pick_update(0);
}

void Ticket::destroy() {
  clear();
  pick_list.clear();
}

}  // namespace app::engine::korvane_keno::lib
