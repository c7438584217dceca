#pragma once
// What the keno titles' tables share: the default pay table and the sound files most titles
// name alike. A title's table starts from these and changes what is its own.

#include "engine/korvane-keno/lib/config.hpp"

namespace app::engine::korvane_keno {

// Rows by pick count, entries by hit count, times the option and the bet modifier.
inline std::vector<std::vector<std::int64_t>> default_paytable() {
  return {{0},
          {1, 6},
          {0, 3, 20},
          {0, 1, 6, 60},
          {0, 1, 2, 10, 140},
          {0, 0, 2, 6, 35, 400},
          {0, 0, 1, 4, 12, 100, 500},
          {0, 0, 1, 2, 6, 30, 110, 600},
          {0, 0, 0, 2, 6, 15, 50, 150, 750},
          {0, 0, 0, 1, 4, 10, 25, 125, 500, 1000}};
}

// "name-01.mp3" ... for n sounds, the rest left empty.
template <std::size_t N>
std::array<std::string, N> numbered_sounds(const std::string& name, std::size_t n) {
  std::array<std::string, N> out{};
  for (std::size_t i = 0; i < n && i < N; ++i) {
    const std::size_t k = i + 1;
    out[i] = name + "-" + (k < 10 ? "0" : "") + std::to_string(k) + ".mp3";
  }
  return out;
}

// The sounds every title names alike; the launch, special and bet-max sounds are the title's.
inline SoundFiles common_sounds() {
  SoundFiles s;
  s.play = "play.mp3";
  s.card_clear = "card-clear.mp3";
  s.card_new = "card-new.mp3";
  s.spot_select = "spot-select.mp3";
  s.spot_deselect = "spot-deselect.mp3";
  s.spot_disabled = "spot-disabled.mp3";
  s.launcher_music = numbered_sounds<4>("launcher-music", 4);
  s.ball_hit = numbered_sounds<10>("ball-hit", 10);
  s.ball_miss = "ball-miss.mp3";
  s.bet = numbered_sounds<10>("bet", 9);
  s.win = numbered_sounds<3>("win", 3);
  return s;
}

}  // namespace app::engine::korvane_keno
