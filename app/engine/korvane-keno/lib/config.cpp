/*
 * Reads a game's JSON record and builds the shared Config of a title. read_game accepts a record
 * as a whole or not at all, so its callers never see a half-checked game. config_for makes one
 * Config per title name, loads its sounds and keeps it in the app's state for later calls. The
 * payout lookups answer 0 outside their tables, and a sound that could not be found is null, which
 * play_sound skips.
 */
#include "engine/korvane-keno/lib/config.hpp"

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "util/json.hpp"

namespace app::engine::korvane_keno {

namespace {

namespace jsn = util::json;
using Json = nlohmann::json;

// Upper bound for each entry of both paytables; a larger one rejects the record.
constexpr std::int64_t kMostPrize = 1'000'000'000;

// One bad entry rejects the list, while an empty array is valid and gives an empty list.
std::optional<std::vector<std::int64_t>> whole_list(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::int64_t> out;
  for (const Json& v : list) {
    const auto n = jsn::as_whole(v, 0, kMostPrize);
    if (!n) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

struct Configs {
  std::map<std::string, std::shared_ptr<Config>, std::less<>> by_title;
};

platform::audio::SoundPtr load(const Config& c, const std::string& file) {
  if (file.empty()) return nullptr;
  const std::string path = c.file("audio/" + file);
  return path.empty() ? nullptr : platform::audio::load_sound(path);
}

}  // namespace

// Range checks come before the checks between fields, because card_split and the special positions
// are bounded by the spot and ball counts read first.
std::optional<GameRecord> read_game(const Json& game) {
  GameRecord g;
  const auto id = jsn::get_whole(game, "id", 0, INT32_MAX);
  const auto spots = jsn::get_whole(game, "spot_count", 10, 80);
  const auto pick_min = jsn::get_whole(game, "pick_min", 1, 10);
  const auto pick_max = jsn::get_whole(game, "pick_max", 1, 10);
  const auto balls = jsn::get_whole(game, "ball_count", 1, 80);
  if (!id || !spots || !pick_min || !pick_max || !balls) return std::nullopt;
  // No more balls can be drawn than there are spots, and the pick range must not be reversed.
  if (*pick_min > *pick_max || *balls > *spots) return std::nullopt;
  const auto split = jsn::get_whole(game, "card_split", 0, *spots);
  if (!split) return std::nullopt;
  g.id = *id;
  g.index = jsn::get_str(game, "index");
  g.spot_count = static_cast<int>(*spots);
  g.card_split = static_cast<int>(*split);
  g.pick_min = static_cast<int>(*pick_min);
  g.pick_max = static_cast<int>(*pick_max);
  g.ball_count = static_cast<int>(*balls);
  const Json& specials = jsn::field(game, "special_list");
  // A null list means a game without special balls; anything else must be an array. With 20 balls,
  // positions 1 to 20 are accepted.
  if (!specials.is_null()) {
    if (!specials.is_array()) return std::nullopt;
    for (const Json& s : specials) {
      const auto at = jsn::get_whole(s, "index", 1, *balls);
      if (!at) return std::nullopt;
      g.special_list.push_back({static_cast<int>(*at)});
    }
  }
  // Unlike the split table below, this one is required, though it may be empty.
  const Json& table = jsn::field(game, "paytable");
  if (!table.is_array()) return std::nullopt;
  for (const Json& row : table) {
    auto r = whole_list(row);
    if (!r) return std::nullopt;
    g.paytable.push_back(std::move(*r));
  }
  const Json& split_table = jsn::field(game, "paytable_split");
  if (!split_table.is_null()) {
    auto r = whole_list(split_table);
    if (!r) return std::nullopt;
    g.paytable_split = std::move(*r);
  }
  return g;
}

std::string Config::file(std::string_view relative) const {
  const auto p = game_core::title_file(title, relative);
  return p ? p->string() : std::string();
}

// Rows go by picks and columns by hits, both from 1: pays(4, 2) reads paytable[3][1]. Zero hits,
// or more hits than the row has entries, pay 0.
std::int64_t Config::pays(int picks, int hits) const {
  if (picks < 1 || hits < 1 || picks > static_cast<int>(paytable.size())) return 0;
  const auto& row = paytable[static_cast<std::size_t>(picks - 1)];
  return hits > static_cast<int>(row.size()) ? 0 : row[static_cast<std::size_t>(hits - 1)];
}

std::int64_t Config::split_pays(int balls) const {
  if (balls < 1 || balls > static_cast<int>(paytable_split.size())) return 0;
  return paytable_split[static_cast<std::size_t>(balls - 1)];
}

// The title name alone is the key: a second call with the same name returns the first Config, even
// if the rest of `t` differs.
std::shared_ptr<Config> config_for(const Title& t) {
  auto& slot = App::current().state<Configs>().by_title[t.title];
  if (slot) return slot;
  slot = std::make_shared<Config>();
  Config& c = *slot;
  c.title = t.title;
  c.pack = t;
  // Points into this same object, so a copied Config would still refer to the pack of the one it
  // came from. Share it by pointer.
  c.t = &c.pack;
  c.paytable = t.paytable;
  const SoundFiles& f = t.sounds;
  Sounds& a = c.audio;
  a.play = load(c, f.play);
  a.card_clear = load(c, f.card_clear);
  a.card_new = load(c, f.card_new);
  a.spot_select = load(c, f.spot_select);
  a.spot_deselect = load(c, f.spot_deselect);
  a.spot_disabled = load(c, f.spot_disabled);
  for (std::size_t i = 0; i < a.launcher_music.size(); ++i)
    a.launcher_music[i] = load(c, f.launcher_music[i]);
  a.launcher_default = load(c, f.launcher_default);
  a.launcher_special = load(c, f.launcher_special);
  a.flint_breathe = load(c, f.flint_breathe);
  a.pan_sizzle = load(c, f.pan_sizzle);
  for (std::size_t i = 0; i < a.ball_hit.size(); ++i) a.ball_hit[i] = load(c, f.ball_hit[i]);
  a.ball_hit_special = load(c, f.ball_hit_special);
  a.ball_miss = load(c, f.ball_miss);
  for (std::size_t i = 0; i < a.bet.size(); ++i) a.bet[i] = load(c, f.bet[i]);
  a.bet_max = load(c, f.bet_max);
  for (std::size_t i = 0; i < a.win.size(); ++i) a.win[i] = load(c, f.win[i]);
  return slot;
}

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

}  // namespace app::engine::korvane_keno
