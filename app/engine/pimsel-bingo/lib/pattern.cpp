/*
 * Draws a small grid for each pattern of the game and blinks those that the enabled cards
 * anticipate or have won. `init` builds the grids in their plain look; `list_update` collects the
 * states per pattern from the last result and starts one timer for each pattern concerned. Its
 * `tick` steps through the states and back to the plain look until `list_reset` or `list_destroy`
 * cancels it.
 */
#include "engine/pimsel-bingo/lib/pattern.hpp"

#include "engine/pimsel-bingo/lib/host.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/pimsel-bingo/partyhall/gui.hpp"

namespace app::engine::pimsel_bingo::lib {

PatternBoard::~PatternBoard() {
  list_destroy();
}

platform::GroupPtr PatternBoard::init(float x, float y) {
  const partyhall::Config& c = main_.config();
  const GameRecord& g = main_.game();
  group = platform::display::new_group();
  group->x = x;
  group->y = y;
  win_count = 0;
  const int per_row = g.column_count + 1;
  // The configured positions cap the count too, so a game with more patterns than positions shows
  // just the first ones.
  for (int i = 1; i <= g.pattern_count && i <= static_cast<int>(c.pattern.position.size()); ++i) {
    const Pattern& entry = g.pattern_list[static_cast<std::size_t>(i - 1)];
    auto p = std::make_unique<BingoPattern>();
    p->match_list = entry.pattern;
    p->cell_count = g.spot_count;
    p->group = platform::display::new_group(group.get());
    p->group->name = "pattern-" + std::to_string(i);
    p->group->x = c.pattern.position[static_cast<std::size_t>(i - 1)].x;
    p->group->y = c.pattern.position[static_cast<std::size_t>(i - 1)].y;
    p->group->insert(partyhall::gui::pattern_image(c, "background", 0, 0));
    p->index_text = assets::gui::general::text_outline(
        static_cast<double>(entry.paytable), c.pattern.text_position.x, c.pattern.text_position.y,
        60, 0, c.font_default, 24, 1, platform::TextAlign::Left);
    p->group->insert(p->index_text);
    for (int k = 1; k <= g.spot_count; ++k) {
      // `k` counts from 1, column and row from 0: with 5 cells per row, k = 7 gives column 1, row
      // 1.
      const int col = (k - 1) % per_row, row = (k - 1) / per_row;
      p->cell_list.push_back(std::make_unique<Cell>(c, *p->group, k,
                                                    c.cell.position.x + col * c.cell.padding.x,
                                                    c.cell.position.y + row * c.cell.padding.y));
    }
    plain(*p);
    list.push_back(std::move(p));
  }
  return group;
}

void PatternBoard::plain(BingoPattern& p) {
  const auto& colour = main_.config().pattern.text_match;
  p.index_text->color(colour.text, colour.outline);
  for (std::size_t k = 0; k < p.cell_list.size(); ++k) {
    // A match list shorter than the grid is allowed; cells past its end count as outside the
    // pattern.
    if (k < p.match_list.size() && p.match_list[k] == 1)
      p.cell_list[k]->set("match");
    else
      p.cell_list[k]->clear();
  }
}

void PatternBoard::show(BingoPattern& p, const std::string& state) {
  const auto& c = main_.config().pattern;
  const auto& colour = state == "win" ? c.text_win : c.text_anticipation;
  p.index_text->color(colour.text, colour.outline);
  for (std::size_t k = 0; k < p.cell_list.size(); ++k)
    if (k < p.match_list.size() && p.match_list[k] == 1) p.cell_list[k]->set(state);
}

void PatternBoard::tick(BingoPattern& p) {
  if (p.animation.empty()) return;
  for (std::size_t k = 0; k < p.cell_list.size(); ++k)
    if (k < p.match_list.size() && p.match_list[k] == 1) p.cell_list[k]->clear();
  // The states take the indexes from 1 and the plain look takes 0: with two states the index goes
  // 1, 2, then 3 wraps to 0 and shows the plain look.
  p.animation_index += 1;
  if (p.animation_index > static_cast<int>(p.animation.size())) {
    p.animation_index = 0;
    plain(p);
  } else {
    show(p, p.animation[static_cast<std::size_t>(p.animation_index - 1)]);
  }
}

void PatternBoard::list_update() {
  const Result& r = main_.result();
  animation_list.clear();
  win_count = 0;
  for (const Card& card : r.card_list) {
    if (!card.enabled) continue;
    // The result numbers patterns from 0 and the map from 1, so 0 becomes key 1. The set folds the
    // same state from several cards into one step of the animation.
    for (int a : card.pattern_anticipation_list) animation_list[a + 1].insert("anticipation");
    for (int w : card.pattern_win_list) {
      animation_list[w + 1].insert("win");
      // Counted per card: two cards winning the same pattern add 2, though it animates once.
      win_count += 1;
    }
  }
  for (const auto& [number, states] : animation_list) {
    if (number < 1 || number > static_cast<int>(list.size())) continue;
    BingoPattern& p = *list[static_cast<std::size_t>(number - 1)];
    // A pattern already animating keeps its states and timer, so new states show after a
    // `list_reset` first.
    if (!p.animation.empty()) continue;
    p.animation.assign(states.begin(), states.end());
    // The pointer stays good when `list` changes size, as each pattern has its own allocation.
    BingoPattern* animated = &p;
    p.timer = platform::timer::perform_with_delay(
        main_.config().pattern.animation_time,
        [this, animated](const platform::TimerEvent&) { tick(*animated); }, 0, &main_.timers());
  }
}

void PatternBoard::reset(BingoPattern& p) {
  if (p.timer) platform::timer::cancel(p.timer);
  p.timer = 0;
  p.animation_index = 1;
  p.animation.clear();
  plain(p);
}

void PatternBoard::list_reset() {
  for (auto& p : list) reset(*p);
  animation_list.clear();
}

void PatternBoard::list_destroy() {
  // The timer callbacks hold plain pointers to the patterns, so the timers must stop before the
  // list frees them.
  for (auto& p : list) {
    if (p->timer) platform::timer::cancel(p->timer);
    p->timer = 0;
  }
  list.clear();
  if (group) group->remove_self();
  // With the list empty and the group null, a second call, as from the destructor, does nothing.
  group.reset();
}

}  // namespace app::engine::pimsel_bingo::lib
