/*
 * Lays out the pay table once and afterwards changes only its background and the visibility of its
 * lines. The constructor creates the name, the pays and a hidden line for each row; update swaps
 * the picture beneath them. Row 1 is the highest hand, so callers convert a rank to 10 minus the
 * rank.
 */
#include "engine/frenn-videopoker/lib/paytable.hpp"

#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"
#include "parameter.hpp"

namespace app::engine::frenn_videopoker::lib {

namespace gui = jacksorbetter::gui;

namespace {

// The hand-name ids of rows 1..9.
constexpr const char* kHandNames[jacksorbetter::kRows] = {
    "JACKSORBETTER_ROYRALFLUSH", "JACKSORBETTER_STRAIGHTFLUSH", "JACKSORBETTER_4OFAKIND",
    "JACKSORBETTER_FULLOFHOUSE", "JACKSORBETTER_FLUSH",         "JACKSORBETTER_STRAIGHT",
    "JACKSORBETTER_3OFAKIND",    "JACKSORBETTER_TWOPAIR",       "JACKSORBETTER_JACKSORBETTER",
};
// The centres of the five level columns.
constexpr float kColumnX[jacksorbetter::kLevels] = {15, 108, 202, 295, 455};
constexpr float kFontSize = 13;

}  // namespace

Paytable::Paytable(const jacksorbetter::Config& c, float x, float y) : config_(c) {
  view = platform::display::new_group();
  view->name = "paytable";
  view->x = x;
  view->y = y;
  paytable_background = gui::paytable_background_image(c, 0, 0, "paytable0");
  view->insert(paytable_background);
  // Bounded by kRows as well as by the configured count, so the arrays are never overrun. A
  // smaller count leaves null entries, which the line methods test for.
  for (int r = 1; r <= c.paytable.levels_count && r <= jacksorbetter::kRows; ++r) {
    const auto i = static_cast<std::size_t>(r - 1);
    // Rows are 15 apart around the centre: row 1 at -60, row 5 at 0 and row 9 at 60.
    const float row_y = -60 + 15 * static_cast<float>(r - 1);
    winline_list[i] = gui::paytable_line(*view, -400, row_y, 400, row_y);
    winline_list[i]->visible = false;
    levels_list[i] = gui::newtextawards(text_entry(kHandNames[i]), -290, row_y, 200, 15, gui::kFont,
                                        kFontSize, platform::TextAlign::Left, view.get());
    for (int level = 1; level <= jacksorbetter::kLevels; ++level) {
      const auto l = static_cast<std::size_t>(level - 1);
      // The pays are stored by level first and row second.
      gui::newtext(c.paytable_list[l][i], kColumnX[l], row_y, 200, 15, gui::kFont, kFontSize,
                   platform::TextAlign::Right, view.get());
    }
  }
}

void Paytable::update(const std::string& name) {
  if (paytable_background) paytable_background->remove_self();
  paytable_background = gui::paytable_background_image(config_, 0, 0, name);
  // Index 0 puts the picture behind the lines and texts; a plain insert would cover them.
  view->insert(0, paytable_background);
}

void Paytable::show_winlevel_line(int row) {
  if (row < 1 || row > jacksorbetter::kRows) return;
  if (auto& line = winline_list[static_cast<std::size_t>(row - 1)]) line->visible = true;
}

void Paytable::remove_winlevel_line() {
  for (auto& line : winline_list)
    if (line) line->visible = false;
}

}  // namespace app::engine::frenn_videopoker::lib
