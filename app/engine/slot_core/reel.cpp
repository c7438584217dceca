/*
 * Turns the ring motion of `ReelMotion` into pictures. Each frame `update` hands the platform's
 * time to `advance`, replaces the symbol of an entry that came round again and copies `entry_y`
 * onto the symbols. When `advance` names a stopping entry, `complete` snaps the ring to its slots
 * and gives the window symbols their cells, which `play_complete` later needs to pick the winners.
 */
#include "engine/slot_core/reel.hpp"

#include "engine/slot_core/geometry.hpp"
#include "platform/runtime.hpp"

namespace app::engine::slot_core {

Reel::Reel(platform::Group& parent, int id_, std::vector<int> strip, float x_, float y_,
           int target_count_, ReelTrack track_, SpeedLaw law_, SymbolArt art, ReelHooks hooks,
           Feed feed_)
    : ReelMotion(static_cast<int>(strip.size()), target_count_, std::move(track_), feed_),
      id(id_),
      reel_list(std::move(strip)),
      x(x_),
      y(y_),
      law(law_),
      art_(std::move(art)),
      hooks_(std::move(hooks)) {
  view = platform::display::new_group(&parent);
  view->x = x;
  view->y = y;
  const int n = entry_count();
  symbol_list.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n && i < reel_length; ++i)
    symbol_list[static_cast<std::size_t>(i)] =
        make_symbol(i + 1, track.slot_y[static_cast<std::size_t>(i)], 0);
}

Reel::~Reel() {
  symbol_list.clear();
  if (view) view->remove_self();
}

std::unique_ptr<Symbol> Reel::make_symbol(int strip_position, float sy, int from_index) {
  // Strip positions are 1-based and the vector 0-based, so position 1 reads reel_list[0].
  const int symbol_id = reel_list[static_cast<std::size_t>(strip_position - 1)];
  return std::make_unique<Symbol>(art_, *view, symbol_id + 1, 0.f, sy, id, from_index);
}

void Reel::play(int t) {
  start(t, law);
}

void Reel::update() {
  if (!active) return;
  const auto stop = advance(platform::runtime().now(), [this](int k, int position, float sy) {
    symbol_list[static_cast<std::size_t>(k)] = make_symbol(position, sy, position);
  });
  for (std::size_t k = 0; k < symbol_list.size(); ++k) {
    Symbol& s = *symbol_list[k];
    if (art_.blur && speed > 0) s.set_blur();
    s.position(0, entry_y[k]);
  }
  // Completing before the loop would let the speed, which settling does not reset, blur the
  // stopped symbols again.
  if (stop) complete(*stop);
}

void Reel::complete(int k) {
  const auto walk = settle(k);
  // With five slots last_row is 3. A stop slot of 2 walks slots 2, 3, 4, 0, 1, so slots 4 and 0
  // keep identity 0 and the hook hears 2, 3, 1.
  const int last_row = entry_count() - 2;
  for (const auto& [entry, slot] : walk) {
    Symbol& s = *symbol_list[static_cast<std::size_t>(entry)];
    s.set_still();
    s.position(0, track.slot_y[static_cast<std::size_t>(slot)]);
    s.identity_index = 0;
    if (slot < 1 || slot > last_row) continue;
    s.identity_index = cell_of(id, slot);
    if (hooks_.symbol_stopped) hooks_.symbol_stopped(s);
  }
  if (hooks_.stopped) hooks_.stopped();
}

void Reel::play_complete() {
  if (!hooks_.winning_cell) return;
  for (auto& s : symbol_list)
    if (s->identity_index > 0 && hooks_.winning_cell(s->identity_index)) s->animate_start();
}

}  // namespace app::engine::slot_core
