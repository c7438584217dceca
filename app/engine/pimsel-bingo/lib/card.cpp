/*
 * Builds the bingo cards from the last reply and later repaints them from whatever reply the host
 * then holds. The cards keep display objects and an index, not the reply's data, so each update
 * looks its entry up again and skips cards that have none or are not enabled. Drawn numbers and
 * winning paylines end as states set on spots; bets and wins go through set_texts, which also
 * refits the label. Winning cards flash by a timer of their own, which has to stop before the card
 * goes.
 */
#include "engine/pimsel-bingo/lib/card.hpp"

#include "engine/pimsel-bingo/lib/host.hpp"
#include "engine/pimsel-bingo/lib/label_fit.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"
#include "parameter.hpp"

namespace app::engine::pimsel_bingo::lib {

CardBoard::~CardBoard() {
  list_destroy();
}

platform::GroupPtr CardBoard::init(float x, float y) {
  const partyhall::Config& c = main_.config();
  const GameRecord& g = main_.game();
  const Result& r = main_.result();
  group = platform::display::new_group();
  group->x = x;
  group->y = y;
  const int per_row = g.column_count + 1;
  // Cards beyond the configured positions are not built. The reply has to hold an entry for each
  // card built, with a number for each of its spots, since neither list is checked here.
  for (int i = 1; i <= g.card_count && i <= static_cast<int>(c.card.position.size()); ++i) {
    const Card& entry = r.card_list[static_cast<std::size_t>(i - 1)];
    auto card = std::make_unique<BingoCard>();
    card->index = i;
    card->spot_count = g.spot_count;
    card->group = platform::display::new_group(group.get());
    card->group->name = "card-" + std::to_string(i);
    card->group->x = c.card.position[static_cast<std::size_t>(i - 1)].x;
    card->group->y = c.card.position[static_cast<std::size_t>(i - 1)].y;
    card->group->insert(partyhall::gui::card_image(c, "background", 0, 0));
    card->betwin_label =
        assets::gui::general::text_outline(text_entry("BINGOLATIN_BET"), 6, 45, 200, 0,
                                           c.font_default, 32, 2, platform::TextAlign::Left);
    card->betwin_text =
        assets::gui::general::text_outline(static_cast<double>(entry.bet), -10, 45, 200, 0,
                                           c.font_default, 32, 2, platform::TextAlign::Right);
    // Kept before the first fit, which may narrow x_scale; later fits start from this value, so a
    // label can widen again.
    card->betwin_label_scale = card->betwin_label->x_scale;
    fit_label(*card->betwin_label, card->betwin_label_scale, *card->betwin_text);
    card->group->insert(card->betwin_label);
    card->group->insert(card->betwin_text);
    const float step_x = c.spot.width + c.spot.padding.x;
    const float step_y = c.spot.height + c.spot.padding.y;
    for (int k = 1; k <= g.spot_count; ++k) {
      // Spots fill row by row: with a column_count of 4 a row holds 5, so spot 7 gets column 1 and
      // row 1, both counted from 0.
      const int col = (k - 1) % per_row, row = (k - 1) / per_row;
      card->spot_list.push_back(std::make_unique<Spot>(
          c, *card->group, k, entry.spot_list[static_cast<std::size_t>(k - 1)],
          c.spot.position.x + col * step_x, c.spot.position.y + row * step_y, c.spot.width,
          c.spot.height));
    }
    paint(*card);
    list.push_back(std::move(card));
  }
  return group;
}

namespace {

const Card* entry_of(const Result& r, const BingoCard& card) {
  // An index of 0 would wrap to the largest size_t and so yield null as well. The pointer leads
  // into the reply, so it is fetched anew for each update and not kept.
  const auto i = static_cast<std::size_t>(card.index - 1);
  return i < r.card_list.size() ? &r.card_list[i] : nullptr;
}

}  // namespace

void CardBoard::list_spot_update(int ball) {
  const Result& r = main_.result();
  for (auto& card : list) {
    const Card* e = entry_of(r, *card);
    if (!e || !e->enabled) continue;
    // The map leads from a ball's number to its place, from 0, in spot_list; a number the card
    // lacks is no error.
    const auto it = e->spot_index_list.find(ball);
    if (it == e->spot_index_list.end()) continue;
    const auto at = static_cast<std::size_t>(it->second);
    if (at < card->spot_list.size()) card->spot_list[at]->set("match");
  }
}

void CardBoard::list_spot_match() {
  const Result& r = main_.result();
  const GameRecord& g = main_.game();
  for (auto& card : list) {
    const Card* e = entry_of(r, *card);
    if (!e || !e->enabled) continue;
    for (int p : e->payline_win_list) {
      if (p < 0 || p >= static_cast<int>(g.payline_list.size())) continue;
      const std::int64_t mask = g.payline_list[static_cast<std::size_t>(p)];
      for (int k = kMostSpots; k >= 1; --k) {
        // Bit k-1 of the mask stands for spot k: a mask of 5 (binary 101) picks spots 3 and 1. The
        // number at that spot then leads through spot_index_list to the spot to mark.
        if ((mask & (std::int64_t{1} << (k - 1))) == 0) continue;
        if (k > static_cast<int>(e->spot_list.size())) continue;
        const auto it = e->spot_index_list.find(e->spot_list[static_cast<std::size_t>(k - 1)]);
        if (it == e->spot_index_list.end()) continue;
        const auto at = static_cast<std::size_t>(it->second);
        if (at < card->spot_list.size()) card->spot_list[at]->set("win");
      }
    }
  }
}

void CardBoard::set_texts(BingoCard& card, bool win, std::int64_t amount) {
  card.betwin_label->set(text_entry(win ? "BINGOLATIN_WIN" : "BINGOLATIN_BET"));
  card.betwin_text->set(static_cast<double>(amount));
  fit_label(*card.betwin_label, card.betwin_label_scale, *card.betwin_text);
}

void CardBoard::paint(BingoCard& card) {
  const auto& colour =
      main_.config().card.text_win_color[static_cast<std::size_t>(card.text_win_color_index - 1)];
  card.betwin_label->color(colour.text, colour.outline);
  card.betwin_text->color(colour.text, colour.outline);
}

void CardBoard::list_bet_update(std::int64_t stake) {
  const Result& r = main_.result();
  // Whole division drops the rest: a stake of 10 on 4 cards shows 2 on each. The lower bound of 1
  // avoids dividing by zero when the reply counts no cards.
  const std::int64_t share = stake / std::max(1, r.card_count);
  for (auto& card : list) {
    const Card* e = entry_of(r, *card);
    if (e && e->enabled) set_texts(*card, false, share);
  }
}

void CardBoard::list_win_update() {
  const Result& r = main_.result();
  for (auto& card : list) {
    const Card* e = entry_of(r, *card);
    if (!e || !e->enabled) continue;
    if (e->win <= 0) {
      set_texts(*card, false, e->bet);
      continue;
    }
    set_texts(*card, true, e->win);
    // A repeated update renews the text but must not start a second timer, whose id would
    // overwrite the first and leave that one beyond cancelling.
    if (card->text_win_timer) continue;
    // The card is held by a unique_ptr, so this address stays good when the list grows; it ends
    // with the card, hence stop_flashing before any removal.
    BingoCard* flashing = card.get();
    card->text_win_timer = platform::timer::perform_with_delay(
        main_.config().card.animation_time,
        [this, flashing](const platform::TimerEvent&) {
          flashing->text_win_color_index = flashing->text_win_color_index == 1 ? 2 : 1;
          paint(*flashing);
        },
        0, &main_.timers());
  }
}

void CardBoard::stop_flashing(BingoCard& card) {
  if (card.text_win_timer) platform::timer::cancel(card.text_win_timer);
  card.text_win_timer = 0;
}

void CardBoard::list_reset() {
  for (auto& card : list) {
    stop_flashing(*card);
    // The first colour is the resting one, whichever of the two the flashing stopped on.
    const auto& colour = main_.config().card.text_win_color[0];
    card->betwin_label->color(colour.text, colour.outline);
    card->betwin_text->color(colour.text, colour.outline);
    for (auto& spot : card->spot_list) spot->clear();
  }
}

void CardBoard::list_destroy() {
  for (auto& card : list) {
    // Every timer stops before list.clear(), as its callback points at a card. With the list empty
    // and the group null, the destructor's later call finds nothing to do.
    stop_flashing(*card);
    for (auto& spot : card->spot_list) spot->clear();
  }
  list.clear();
  if (group) group->remove_self();
  group.reset();
}

}  // namespace app::engine::pimsel_bingo::lib
