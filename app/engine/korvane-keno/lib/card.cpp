/*
 * Keeps the player's picks and the marks of the current draw on one grid of spots. Taps on the
 * spots come back to spot_add and spot_remove, which keep spot_count equal to the number of
 * selected spots and tell the scene. For a draw, reset has to come before spot_process, since it
 * would wipe the hits that spot_process marks; ball_update then reads those hits as the balls
 * land. The spots belong to the card, and the pointers handed out end with destroy.
 */
#include "engine/korvane-keno/lib/card.hpp"

#include "parameter.hpp"

namespace app::engine::korvane_keno::lib {

namespace gui = assets::gui;

Card::Card(Config& c, CardMain main, platform::Lifetime& lifetime, float x, float y)
    : c_(c), main_(std::move(main)), lifetime_(lifetime) {
  const Title::Card& k = c.t->card;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  box_ = skin::card_message_widget(c, k.message_offset.x, k.message_offset.y);
  view->insert(box_.view);

  // column_count is the index of the last column, not the number of columns: with 9 there are 10
  // spots to a row, and number 25 falls in row 2, column 4, both counted from 0.
  const int per_row = k.column_count + 1;
  const float step_x = k.spot_width + k.padding_x, step_y = k.spot_height + k.padding_y;
  const int half = c.game.spot_count / 2;
  for (int n = 1; n <= c.game.spot_count; ++n) {
    const int row = (n - 1) / per_row, col = (n - 1) % per_row;
    const float sx = static_cast<float>(col) * step_x;
    float sy = static_cast<float>(row) * step_y;
    // Opens the gap between the halves: with 80 spots of height 40, numbers 41 and up sit 30
    // lower.
    if (n > half) sy += k.spot_height - 10;
    // The callbacks hold `this`, so the card must not be moved once built.
    auto spot = std::make_unique<Spot>(
        c, n, sx, sy, k.spot_width, k.spot_height, [this](int number) { spot_add(number, true); },
        [this](int number) { spot_remove(number, true); });
    view->insert(spot->view);
    spot_list.push_back(std::move(spot));
  }

  if (k.split_enabled) {
    top_widget = skin::card_split_indicator_widget(c, "KENO_TOP", k.split_top_position.x,
                                                   k.split_top_position.y);
    bottom_widget = skin::card_split_indicator_widget(c, "KENO_BOTTOM", k.split_bottom_position.x,
                                                      k.split_bottom_position.y);
    view->insert(top_widget);
    view->insert(bottom_widget);
  }

  if (!k.message_list.empty()) message_set(text_entry(k.message_list.front()));
  if (k.rotate && k.message_list.size() > 1) {
    // Fires once less than there are messages, as the first is already shown. A message set by a
    // caller meanwhile is overwritten by the next guide line.
    guide_timer_ = platform::timer::perform_with_delay(
        3000,
        [this](const platform::TimerEvent&) {
          const auto& list = c_.t->card.message_list;
          if (flint_message_count >= static_cast<int>(list.size())) return;
          flint_message_count += 1;
          message_set(text_entry(list[static_cast<std::size_t>(flint_message_count - 1)]));
        },
        static_cast<int>(k.message_list.size()) - 1, &lifetime_);
  }
  spot_count = 0;
}

// A number off the card or already picked is ignored silently; only the pick limit sounds. The
// count is raised before the report, so the scene sees the new value.
void Card::spot_add(int number, bool with_sound) {
  if (number < 1 || number > static_cast<int>(spot_list.size())) return;
  Spot& s = *spot_list[static_cast<std::size_t>(number - 1)];
  if (s.selected) return;
  if (spot_count >= c_.game.pick_max) {
    play_sound(c_.audio.spot_disabled);
    return;
  }
  s.add(with_sound);
  spot_count += 1;
  if (main_.spot_add) main_.spot_add(number);
}

// Unlike spot_add, this answers a spot that is not picked with the disabled sound.
void Card::spot_remove(int number, bool with_sound) {
  if (number < 1 || number > static_cast<int>(spot_list.size())) return;
  Spot& s = *spot_list[static_cast<std::size_t>(number - 1)];
  if (spot_count == 0 || !s.selected) {
    play_sound(c_.audio.spot_disabled);
    return;
  }
  s.remove(with_sound);
  spot_count -= 1;
  if (main_.spot_remove) main_.spot_remove(number);
}

void Card::enable() {
  for (auto& s : spot_list) s->enable();
}

void Card::disable() {
  for (auto& s : spot_list) s->disable();
}

// Leaves the picks alone, so the same numbers can be played again.
void Card::reset() {
  for (auto& s : spot_list) {
    s->matched = false;
    s->clear_marks();
  }
  top_count = bottom_count = 0;
  if (number_top) number_top->remove_self();
  if (number_bottom) number_bottom->remove_self();
  number_top.reset();
  number_bottom.reset();
}

// Goes to the spots directly, because spot_remove would report each dropped pick to the scene.
void Card::clear() {
  for (auto& s : spot_list)
    if (s->selected) s->remove(false);
  spot_count = 0;
  reset();
}

std::vector<std::int64_t> Card::pick_process() const {
  std::vector<std::int64_t> picks;
  for (const auto& s : spot_list)
    if (s->selected) picks.push_back(s->index);
  return picks;
}

std::vector<Spot*> Card::spot_process(const std::vector<std::pair<int, bool>>& balls) {
  std::vector<Spot*> spots;
  for (const auto& [number, matched] : balls) {
    // A number outside the card makes at() throw; 0 does too, since the index wraps to a huge
    // value.
    Spot* s = spot_list.at(static_cast<std::size_t>(number - 1)).get();
    if (matched) s->matched = true;
    spots.push_back(s);
  }
  return spots;
}

void Card::draw_counts() {
  const Title::Card& k = c_.t->card;
  const auto place = [&](const Point& at, int count, gui::ShadowTextPtr& text) {
    if (text) text->remove_self();
    text = gui::general::text_shadow(
        {std::to_string(count), 1, 1}, at.x - 15 + k.split_count_shift.x,
        at.y - k.split_count_up + k.split_count_shift.y, 0, 0, c_.t->font_card, 20);
    text->name = "split_count";
    view->insert(text);
  };
  place(k.split_top_position, top_count, number_top);
  place(k.split_bottom_position, bottom_count, number_bottom);
}

// Expects one call per landed ball, as a repeat would count twice. With card_split 40 and 80
// spots, 40 counts for the top and 41 for the bottom.
void Card::ball_update(const Spot& spot) {
  if (c_.t->card.split_enabled) {
    if (spot.index >= 1 && spot.index <= c_.game.card_split)
      top_count += 1;
    else if (spot.index > c_.game.card_split && spot.index <= c_.game.spot_count)
      bottom_count += 1;
    draw_counts();
  }
  if (c_.t->card.spot_marks) {
    Spot& s = *spot_list[static_cast<std::size_t>(spot.index - 1)];
    if (s.matched)
      s.match();
    else
      s.miss();
  }
}

void Card::message_set(const gui::Entry& entry) {
  if (message_text_) message_text_->remove_self();
  const Title::Card& k = c_.t->card;
  message_text_ = gui::general::text_shadow(entry, k.message_text.x, k.message_text.y, 0, 0,
                                            c_.t->font_card, 30, {1, 1, 1}, {0.25f, 0.25f, 0.25f});
  message_text_->name = "card_message";
  skin::fit_width(*message_text_, 530);
  view->insert(message_text_);
  message_ = entry.text;
}

// The guide timer runs on a lifetime borrowed from the caller, which may outlast the card, so it
// is cancelled here before its callback can reach a card that is gone.
void Card::destroy() {
  if (guide_timer_) platform::timer::cancel(guide_timer_);
  guide_timer_ = 0;
  for (auto& s : spot_list)
    if (s->selected) s->remove(false);
  spot_count = 0;
  spot_list.clear();
}

}  // namespace app::engine::korvane_keno::lib
