/*
 * Resolves a title's files, loads its sounds and decides whether a game record fits the pack
 * registered for it. `read_record` holds all the checks and `accepts` merely asks whether it
 * yields a record, so the two cannot disagree. The sound table and the art list belong to the
 * configuration and are reached through it.
 */
#include "engine/wistrel-slot/lib/pack.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/game_core/packs.hpp"
#include "platform/files.hpp"
#include "util/json.hpp"

namespace app::engine::wistrel_slot::lib {

namespace audio = platform::audio;

namespace {

// Matches the numbering in the sound file names: 7 becomes "07" and 10 stays "10".
std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

std::string Config::title_file(std::string_view relative) const {
  const auto p = game_core::title_file(game_path, relative);
  return p ? p->string() : std::string();
}

// Number 1 is position 0; 0, negative numbers and those past the list give nullptr. The pointer
// leads into `symbol`, so it is valid only while that vector is unchanged.
const TitleSymbol* Config::art(int index) const {
  if (index < 1 || index > static_cast<int>(symbol.size())) return nullptr;
  return &symbol[static_cast<std::size_t>(index - 1)];
}

// A path that `title_file` refuses becomes a null entry. Before `::` the name `audio` means the
// namespace alias; on its own it means the member being filled.
void Config::audio_init() {
  const auto title = [this](const std::string& relative) -> audio::SoundPtr {
    const std::string path = title_file(relative);
    return path.empty() ? nullptr : audio::load_sound(path);
  };
  // The two lists below are appended to, so without this reset a second call would leave 20 bet
  // sounds where 10 are expected.
  audio = {};
  audio.button = audio::load_sound("assets/general/button_press.mp3");
  audio.maxbet_click = title("audio/maxbet_click.mp3");
  audio.intro = title("audio/intro.mp3");
  audio.bigwin = title("audio/bigwin.mp3");
  audio.freespin_music = title("audio/freespin-music.mp3");
  // Null sounds are pushed as well, which keeps sound p at position p - 1.
  for (int p = 1; p <= bet_sound_count; ++p)
    audio.bet_list.push_back(title("audio/linebet-" + two_digits(p) + ".mp3"));
  for (int p = 1; p <= payline_sound_count; ++p)
    audio.payline_list.push_back(title("audio/payline-" + two_digits(p) + ".mp3"));
  audio.reelspin = title("audio/reelspin.mp3");
  audio.reelstop = title("audio/reelstop.mp3");
  audio.play = title("audio/play.mp3");
  audio.scatter = title("audio/scatter.mp3");
  audio.wild = title("audio/wild.mp3");
  audio.win = title("audio/win.mp3");
  audio.win_scatters = title("audio/win-scatters.mp3");
  audio.gamble_start = title("gamble/audio/gamble_start.mp3");
}

const TitlePack* find_pack(std::string_view index) {
  return game_core::packs::find<TitlePack>(index);
}

std::optional<slot_core::GameRecord> read_record(std::string_view index,
                                                 const nlohmann::json& game) {
  // The name is checked before the lookup, and a pack without a configuration factory is turned
  // down because its art could not be compared.
  if (!platform::files::valid_name(index)) return std::nullopt;
  const TitlePack* pack = find_pack(index);
  if (!pack || !pack->config) return std::nullopt;
  slot_core::Shape shape;
  shape.rows = pack->rows;
  shape.max_lines = pack->lines;
  auto record = slot_core::read_game(game, shape);
  // The shape gives the reader a maximum for the lines; here the record must have exactly the
  // pack's number, and carry the key it was asked for.
  if (!record || record->index != index || record->line_count != pack->lines) return std::nullopt;
  // A configuration is made just for this comparison; the local pointer keeps it alive while `art`
  // refers into it.
  const auto config = pack->config();
  const auto& art = config->symbol;
  // Giving both ends makes lists of different length unequal instead of reading past the shorter
  // one. Order counts too: each name must match at its own position.
  if (!std::equal(record->symbol_list.begin(), record->symbol_list.end(), art.begin(), art.end(),
                  [](const auto& s, const TitleSymbol& a) { return s.id == a.name; }))
    return std::nullopt;
  return record;
}

bool accepts(std::string_view index, const nlohmann::json& game) {
  return read_record(index, game).has_value();
}

}  // namespace app::engine::wistrel_slot::lib
