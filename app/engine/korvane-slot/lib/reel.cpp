#include "engine/korvane-slot/lib/reel.hpp"

#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/lib/slot_main.hpp"
#include "engine/slot_core/geometry.hpp"
#include "platform/audio.hpp"
#include "platform/runtime.hpp"

namespace app::engine::korvane_slot::lib {

namespace {
void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}
}  // namespace

Reel::Reel(SlotMain& main, platform::Group& parent, int id_, std::vector<int> strip, float x_,
           float y_, int target_count_)
    : id(id_), reel_list(std::move(strip)), x(x_), y(y_), target_count(target_count_), main_(main) {
  reel_length = static_cast<int>(reel_list.size());
  view = platform::display::new_group(&parent);
  view->x = x;
  view->y = y;
  const auto& c = *main.config;
  position_list = {platform::Point{0, -c.SYMBOL_EXIT},
                   {0, c.SYMBOL_LINE_1},
                   {0, c.SYMBOL_LINE_2},
                   {0, c.SYMBOL_LINE_3},
                   {0, c.SYMBOL_EXIT}};
  for (int i = 0; i < symbol_count && i < reel_length; ++i)
    symbol_list[i] = make_symbol(i + 1, position_list[i].y, 0);
}

Reel::~Reel() {
  for (auto& s : symbol_list) s.reset();
  if (view) view->remove_self();
}

std::unique_ptr<Symbol> Reel::make_symbol(int strip_position, float sy, int from_index) {
  const int symbol_id = reel_list[static_cast<std::size_t>(strip_position - 1)];
  return std::make_unique<Symbol>(main_, *view, symbol_id + 1, 0.f, sy, id, from_index);
}

int Reel::next_index(int n) const {
  int i = reel_index + n;
  if (i < 1) i += reel_length;
  if (i > reel_length) i -= reel_length;
  return i;
}

void Reel::play(int t) {
  const double n = id;
  target_index = t;
  target_queue = target_count;
  time_run = 0;
  first_frame_ = true;
  speed = -28;
  speed_max = 50 * (2 - 1 / n) + n;
  acceleration = 15 + (1 - 1 / n);
  reel_index = t;
  reel_index = next_index(((-target_count) % reel_length + reel_length) % reel_length);
  active = true;
}

void Reel::update() {
  if (!active) return;
  const double now = platform::runtime().now();
  if (first_frame_) {
    time_run = now;
    first_frame_ = false;
  }
  time_delta = (now - time_run) / time_fps;
  time_run = now;
  speed += acceleration * time_delta * 10;
  if (speed > speed_max) speed = speed_max;

  const auto& c = *main_.config;
  int stop = -1;
  for (int k = 0; k < symbol_count; ++k) {
    Symbol& s = *symbol_list[k];
    const float ny = s.y + static_cast<float>(speed);
    s.position(0, ny);
    if (s.reel_index == target_index && ny >= 0 && ny < speed && target_queue <= 0) stop = k;
    if (ny > c.SYMBOL_EXIT) {
      reel_index = next_index(1);
      target_queue -= 1;
      symbol_list[k] = make_symbol(reel_index, -c.SYMBOL_ENTER + (ny - c.SYMBOL_EXIT), reel_index);
    }
  }
  if (stop >= 0) complete(stop);
}

void Reel::complete(int k) {
  active = false;
  const auto& c = *main_.config;
  bool can_show_bonus = false;
  if (main_.bonus_symbol != 0 && main_.game &&
      main_.bonus_symbol <= static_cast<int>(main_.game->symbol_list.size()))
    can_show_bonus = main_.game->symbol_list[static_cast<std::size_t>(main_.bonus_symbol - 1)]
                         .distribution[static_cast<std::size_t>(id - 1)] > 0;
  bool landed = false;

  constexpr int kSlots[5] = {2, 3, 4, 0, 1};  // middle, bottom, hidden bottom, hidden top, top
  for (int step = 0; step < symbol_count; ++step) {
    Symbol& s = *symbol_list[(k + step) % symbol_count];
    const int slot = kSlots[step];
    s.position(position_list[slot].x, position_list[slot].y);
    s.identity_index = 0;
    if (slot < 1 || slot > 3) continue;
    s.identity_index = slot_core::cell_of(id, slot);
    const generic_5x5::TitleSymbol* art =
        c.symbol && s.id >= 1 && s.id <= static_cast<int>(c.symbol->size())
            ? &(*c.symbol)[static_cast<std::size_t>(s.id - 1)]
            : nullptr;
    if (!art) continue;
    if (art->wild) {
      play_sound(c.audio.wild);
    } else if (art->scatter) {
      play_sound(c.audio.scatter);
    } else if (art->bonus) {
      landed = true;
      if (main_.bonus_valid) {
        play_sound(c.audio.bonus_list[static_cast<std::size_t>(id - 1)]);
        s.animate_start();
      }
    }
  }
  if (can_show_bonus && !landed) main_.bonus_valid = false;
  if (main_.reel_complete) main_.reel_complete();
}

void Reel::play_complete() {
  if (!main_.result) return;
  const auto& r = *main_.result;
  for (auto& s : symbol_list) {
    if (s->identity_index <= 0) continue;
    const auto cell = static_cast<std::size_t>(s->identity_index - 1);
    const bool line = cell < r.payline_win_reel.size() && r.payline_win_reel[cell] == 1;
    const bool scatter =
        cell < r.scatter_win_reel.size() && r.scatter_win_reel[cell] == 1 && r.scatter_win > 0;
    if (line) s->animate_start();
    if (scatter) s->animate_start();
  }
}

}  // namespace app::engine::korvane_slot::lib
