/*
 * Draws one ticket row and keeps its prize text and place up to date. The row's id is fixed when
 * it is built; the prize and the number of rows come later through the update methods.
 */
#include "engine/korvane-keno/lib/pick.hpp"

namespace app::engine::korvane_keno::lib {

namespace gui = assets::gui;

// A comma goes in wherever the digits left are a multiple of three: 1234567 has 6 left at the
// second digit and 3 at the fifth, giving 1,234,567. The sign is added last, so it never counts as
// a digit.
std::string format_comma(std::int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

PickRow::PickRow(const Config& c, int index, int id, float x, float y, float width, float height,
                 float font_size)
    : index(index), id(id), x(x), y(y), width(width), height(height), c_(c) {
  const Title::Ticket& t = c.t->ticket;
  view = platform::display::new_group();
  view->x = x;
  view->y = y;
  number_text = gui::general::text_shadow({std::to_string(id), 1, 1}, 0, t.pick_position, 0, 0,
                                          c.t->font_ticket, font_size, t.text_color.foreground,
                                          t.text_color.background);
  view->insert(number_text);
  const float d = t.payout_drop;
  // The shadow lies one unit right of and below the face, and is inserted first so that the face
  // is drawn over it.
  payout_text_1 =
      gui::general::text({"0", 1, 1}, t.payout_position + 1, t.pick_position + 4 + d, width, 30,
                         c.t->font_ticket, font_size, platform::TextAlign::Right);
  payout_text_1->set_color(
      {t.text_color.background.r, t.text_color.background.g, t.text_color.background.b, 1});
  view->insert(payout_text_1);
  payout_text_2 = gui::general::text({"0", 1, 1}, t.payout_position, t.pick_position + 3 + d, width,
                                     30, c.t->font_ticket, font_size, platform::TextAlign::Right);
  payout_text_2->set_color(
      {t.text_color.foreground.r, t.text_color.foreground.g, t.text_color.foreground.b, 1});
  view->insert(payout_text_2);
}

void PickRow::update_payout(std::int64_t value) {
  const std::string shown = value > 0 ? format_comma(value) : "--";
  payout_text_1->set_text(shown);
  payout_text_2->set_text(shown);
}

// Counts from the stored base `y`, so repeated calls do not add up. With a step of 25 and 5 rows,
// id 5 stays at the base and id 2 sits 75 lower.
void PickRow::update_position(int count) {
  view->y = y + static_cast<float>(count - id) * c_.t->ticket.step();
}

std::string PickRow::payout() const {
  return payout_text_2->text();
}

}  // namespace app::engine::korvane_keno::lib
