/*
 * Builds the title's configuration record on the first request and hands out the same shared
 * record afterwards. The pay-table texts are formatted while the record is built, whereas the
 * sounds wait for a call to audio_init(). Sound paths go through title_file(), which turns a
 * refused path into an empty string.
 */
#include "engine/frenn-videopoker/jacksorbetter/config.hpp"

#include <cstdio>

#include "app.hpp"

namespace app::engine::frenn_videopoker::jacksorbetter {

namespace {

struct ConfigRecord {
  std::shared_ptr<Config> config;
};

// Wide enough for the largest value (400000), so the right-aligned digits line up.
std::string padded(std::int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(value));
  return text;
}

std::shared_ptr<Config> build() {
  auto c = std::make_shared<Config>();
  c->title = std::string(kTitle);
  // The indices swap here, since kPays goes by row then level and the lists by level then row:
  // level 4, row 0 takes kPays[0][4] and stores 400000, while level 0, row 8 stores 100 behind
  // three blanks.
  for (int level = 0; level < kLevels; ++level)
    for (int row = 0; row < kRows; ++row)
      c->paytable_list[static_cast<std::size_t>(level)][static_cast<std::size_t>(row)] =
          padded(kPays[static_cast<std::size_t>(row)][static_cast<std::size_t>(level)]);
  return c;
}

}  // namespace

const std::shared_ptr<Config>& config() {
  auto& record = App::current().state<ConfigRecord>();
  if (!record.config) record.config = build();
  return record.config;
}

std::string Config::title_file(std::string_view relative) const {
  const auto file = game_core::title_file(path, relative);
  return file ? file->string() : std::string();
}

void Config::audio_init() {
  if (audio_loaded_) return;
  // Set before loading, so a later call returns at once even if some file gave no sound.
  audio_loaded_ = true;
  const auto sound = [this](const std::string& file) {
    return sound_cache_.sound(title_file("audio/" + file));
  };
  audio.card_flip = sound("card.mp3");
  audio.card_hold = sound("hold.mp3");
  audio.win_deal_hand = sound("win-deal.mp3");
  audio.win_draw_hand = sound("win-tail.mp3");
  audio.done_evaluation = sound("done.mp3");
  // The file number starts at 1 and the position at 0: linebet-01.mp3 lands in bet[0],
  // linebet-10.mp3 in bet[9].
  for (int n = 1; n <= 10; ++n) {
    char file[24];
    std::snprintf(file, sizeof file, "linebet-%02d.mp3", n);
    audio.bet[static_cast<std::size_t>(n - 1)] = sound(file);
  }
  audio.bet_max = audio.bet[9];
  audio.bet_button = sound("button.mp3");
}

}  // namespace app::engine::frenn_videopoker::jacksorbetter
