/*
 * Shows the positions computed by slot_core::ReelMotion as a column of Symbol objects. play() sets
 * the motion going; update() advances it each frame, remakes the symbols whose strip entry changed
 * and moves the column. When the motion reports a stop, complete() rebuilds the column at the
 * target and calls landed and reel_complete. symbol_list is indexed by motion entry, which need
 * not equal the slot that entry stands in.
 */
#include "engine/wistrel-slot/lib/reel.hpp"

#include "platform/runtime.hpp"
#include "platform/transition.hpp"

namespace app::engine::wistrel_slot::lib {

namespace {

slot_core::ReelTrack track(const Config& c) {
  slot_core::ReelTrack t;
  t.slot_y.push_back(c.SYMBOL_ENTER);
  for (float line : c.symbol_line) t.slot_y.push_back(line);
  t.slot_y.push_back(c.SYMBOL_EXIT);
  t.exit = c.SYMBOL_EXIT;
  t.enter = -c.SYMBOL_ENTER;
  t.stop_slot = c.stop_position - 1;
  return t;
}

int wrap(int position, int length) {
  // The remainder of a negative number is negative in C++, hence the added length. With length 30,
  // position 0 gives 30 and 31 gives 1; length must be above 0.
  return ((position - 1) % length + length) % length + 1;
}

}  // namespace

std::vector<int> stopped_entries(int rows, int length, int target) {
  const auto layout = layout_of(rows);
  const std::vector<int> shown = slot_core::window(layout, length, target - 1);
  // The strip runs down the window of four rows and up the window of three.
  const int down = layout == slot_core::WindowLayout::FourRows ? 1 : -1;
  std::vector<int> out;
  // The window's entries are 0-based. If its first is 4, shown as position 5, the hidden slot
  // above gets position 4 when the strip runs down and 6 when it runs up.
  out.push_back(wrap(shown.front() + 1 - down, length));
  for (int s : shown) out.push_back(s + 1);
  out.push_back(wrap(shown.back() + 1 + down, length));
  return out;
}

// motion takes its length from reel_list after the strip has moved there, so reel_list must stay
// declared before motion.
Reel::Reel(const Config& config, Skin& skin, const slot_core::GameRecord& game,
           platform::Group& parent, int id_, std::vector<int> strip, float x, float y,
           int target_count)
    : id(id_),
      reel_list(std::move(strip)),
      motion(static_cast<int>(reel_list.size()), target_count, track(config)),
      config_(config),
      skin_(skin),
      game_(game) {
  view = platform::display::new_group(&parent);
  view->x = x;
  view->y = y;
  const int n = motion.entry_count();
  for (int s = 0; s < n; ++s)
    symbol_list.push_back(
        make(wrap(s + 1, motion.reel_length), motion.track.slot_y[static_cast<std::size_t>(s)], 0));
}

Reel::~Reel() {
  symbol_list.clear();
  if (view) view->remove_self();
}

std::unique_ptr<Symbol> Reel::make(int strip_position, float y, int reel_index) {
  const int symbol_id = reel_list[static_cast<std::size_t>(strip_position - 1)];
  const auto& names = game_.symbol_list;
  std::string name = symbol_id >= 0 && symbol_id < static_cast<int>(names.size())
                         ? names[static_cast<std::size_t>(symbol_id)].id
                         : std::string();
  return std::make_unique<Symbol>(config_, skin_, *view, symbol_id + 1, std::move(name), 0.f, y, id,
                                  reel_index);
}

void Reel::play(int target) {
  // Without the return to stills, a win animation would play on through the wind-up, where
  // update() does not blur yet.
  motion.start(target, kSpeedLaw);
  stop_play_win();
}

void Reel::update() {
  if (!motion.active) return;
  const auto stop = motion.advance(platform::runtime().now(), [this](int k, int position, float y) {
    symbol_list[static_cast<std::size_t>(k)] = make(position, y, position);
  });
  for (std::size_t k = 0; k < symbol_list.size(); ++k) {
    // A symbol remade in this frame starts as a still, so it is blurred and placed here together
    // with the others.
    Symbol& s = *symbol_list[k];
    if (motion.speed > 0) s.set_blur();
    s.position(0, motion.entry_y[k]);
  }
  // This comes after the loop, which would otherwise blur the landed symbols and overwrite the
  // start of their easing.
  if (stop) complete(*stop);
}

void Reel::complete(int k) {
  const auto walk = motion.settle(k);
  const std::vector<int> entries =
      stopped_entries(game_.reel_row_count, motion.reel_length, motion.target_index);
  const int last = motion.entry_count() - 1;
  for (const auto& [entry, slot] : walk) {
    const float sy = motion.track.slot_y[static_cast<std::size_t>(slot)];
    auto s = make(entries[static_cast<std::size_t>(slot)], sy, 0);
    // A slot at y 100 starts its symbol at 135 and eases it up to 100 plus the art's paddingY.
    s->view->y = sy + kLandingDrop;
    platform::TweenParams ease;
    ease.y = sy + s->paddingY;
    ease.time = kLandingMs;
    ease.easing = platform::Easing::InOutBack;
    platform::transition::to(s->view, ease);
    if (slot > 0 && slot < last) {
      // Cells are numbered row by row from 1: on reel 2 of 5, slot 3 is cell 2 + 2 * 5 = 12. The
      // hidden slots keep 0, which play_payline_win passes over.
      s->identity_index = id + (slot - 1) * game_.reel_column_count;
      s->reel_index_position = slot + 1;
      if (landed) landed(config_.art(s->id));
    }
    symbol_list[static_cast<std::size_t>(entry)] = std::move(s);
  }
  if (reel_complete) reel_complete();
}

void Reel::play_payline_win(const std::vector<std::uint8_t>& cells) {
  for (auto& s : symbol_list) {
    const int cell = s->identity_index;
    if (cell > 0 && cell <= static_cast<int>(cells.size()) &&
        cells[static_cast<std::size_t>(cell - 1)] == 1)
      s->animate_start();
  }
}

void Reel::play_scatter_win(const slot_core::Results& result) {
  if (result.scatter_win > 0) play_payline_win(result.scatter_win_reel);
}

void Reel::stop_play_win() {
  for (auto& s : symbol_list)
    if (s->animate) s->set_static();
}

}  // namespace app::engine::wistrel_slot::lib
