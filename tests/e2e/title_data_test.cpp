// Every title of the dev server's catalogue against the engine that plays it: the record's
// symbol list and the engine's art table have one length and one order under the same names,
// the maths file names its wild, scatter and bonus symbols as the art marks them, and the
// engine takes the record. A title whose engine this build lacks is skipped with the reason.
//
// The engines are a table; an engine added to the build adds its row.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "engine/drovel-slot/5x5_generic/config.hpp"
#include "engine/drovel-slot/main.hpp"
#include "engine/korvane-slot/5x5_generic/config.hpp"
#include "engine/korvane-slot/main.hpp"
#include "engine/nuv-blackjack/main.hpp"
#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "engine/pimsel-bingo/main.hpp"
#include "engine/pimsel-bingo/partyhall/config.hpp"
#include "engine/wistrel-slot/grimparty/config.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "engine/wistrel-slot/meadowslots/config.hpp"
#include "scene/routing.hpp"

namespace {

using nlohmann::json;
namespace cfg = app::engine::korvane_slot::generic_5x5;

// One entry of an engine's art table, as far as the record and the maths must agree with it.
struct ArtEntry {
  std::string name;
  bool wild = false, scatter = false, bonus = false;
};

// What the test reads of an engine.
struct Engine {
  std::string scene;
  // The art table the engine draws the title with, or nothing when it has none.
  std::function<std::optional<std::vector<ArtEntry>>(const std::string& index)> art;
  app::scene::routing::TitleCheck accepts;
  std::function<void()> register_packs;  // puts the engine's title packs in the registry
  // Whether every title routed to the engine must have art here; an engine whose titles come
  // as packs one at a time plays only those it has (routing refuses the others).
  bool every_title = true;
  // Whether the art marks at most one scatter; an engine whose art marks several (only its
  // stop sounds tell them apart) needs the maths' scatter to be one of them.
  bool one_scatter = true;
};

std::optional<std::vector<ArtEntry>> default_engine_art(const std::string& index) {
  const auto config = cfg::build(960);
  const auto it = config->symbol_list.find(index);
  if (it == config->symbol_list.end()) return std::nullopt;
  std::vector<ArtEntry> out;
  for (const cfg::TitleSymbol& s : it->second) out.push_back({s.name, s.wild, s.scatter, s.bonus});
  return out;
}

// A card table draws no symbols: a title with a table has an empty art table.
std::optional<std::vector<ArtEntry>> blackjack_art(const std::string& index) {
  if (!app::engine::nuv_blackjack::main::accepts(index, json())) return std::nullopt;
  return std::vector<ArtEntry>{};
}

std::optional<std::vector<ArtEntry>> animated_engine_art(const std::string& index) {
  const auto* pack = app::engine::wistrel_slot::lib::find_pack(index);
  if (!pack) return std::nullopt;
  std::vector<ArtEntry> out;
  const auto config = pack->config();
  for (const auto& s : config->symbol) out.push_back({s.name, s.wild, s.scatter, false});
  return out;
}

std::optional<std::vector<ArtEntry>> board_bonus_art(const std::string& index) {
  namespace drovel = app::engine::drovel_slot::generic_5x5;
  const auto config = drovel::build(960);
  const auto it = config->symbol_list.find(index);
  if (it == config->symbol_list.end()) return std::nullopt;
  std::vector<ArtEntry> out;
  for (const drovel::TitleSymbol& s : it->second) out.push_back({s.name, false, s.scatter, false});
  return out;
}

std::vector<Engine> engines() {
  return {
      {std::string(app::engine::korvane_slot::main::kSceneName), default_engine_art, cfg::accepts,
       cfg::register_packs},
      {std::string(app::engine::nuv_blackjack::main::kSceneName), blackjack_art,
       app::engine::nuv_blackjack::main::accepts,
       app::engine::nuv_blackjack::twentyonestandard::register_packs},
      // Bingo draws no symbols: its art is the balls, cards and patterns every title shares.
      {std::string(app::engine::pimsel_bingo::main::kSceneName),
       [](const std::string&) {
         return std::optional<std::vector<ArtEntry>>(std::vector<ArtEntry>{});
       },
       app::engine::pimsel_bingo::main::accepts,
       app::engine::pimsel_bingo::partyhall::register_pack},
      {std::string(app::engine::wistrel_slot::main::kSceneName), animated_engine_art,
       app::engine::wistrel_slot::lib::accepts,
       [] {
         app::engine::wistrel_slot::meadowslots::config::register_pack();
         app::engine::wistrel_slot::grimparty::config::register_pack();
       },
       false},
      {std::string(app::engine::drovel_slot::main::kSceneName), board_bonus_art,
       app::engine::drovel_slot::generic_5x5::accepts,
       app::engine::drovel_slot::generic_5x5::register_packs, true, false},
  };
}

json read_json(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

const std::string kData = BRIMVALE_DEVSERVER_DATA;

struct Title {
  std::string type, index;
  json record;
};
void PrintTo(const Title& t, std::ostream* os) {
  *os << t.type << "/" << t.index;
}

std::vector<Title> catalogue_titles() {
  std::vector<Title> out;
  const json catalogue = read_json(kData + "/catalogue.json");
  const json by_type = catalogue.value("games", json::object());
  for (const auto& [type, games] : by_type.items())
    for (const json& game : games) out.push_back({type, game.value("index", ""), game});
  return out;
}

std::vector<std::string> names_of(const std::vector<ArtEntry>& art) {
  std::vector<std::string> out;
  for (const ArtEntry& e : art) out.push_back(e.name);
  return out;
}

class TitleData : public ::testing::TestWithParam<Title>, public app_test::AppFixture {};

TEST_P(TitleData, RecordArtAndMathsNameTheSameSymbols) {
  const Title& t = GetParam();
  const auto scene = app::scene::routing::engine_scene(t.type, t.index);
  if (!scene) GTEST_SKIP() << "no engine plays type " << t.type;
  const std::vector<Engine> table = engines();
  const auto engine =
      std::find_if(table.begin(), table.end(), [&](const Engine& e) { return e.scene == *scene; });
  if (engine == table.end()) GTEST_SKIP() << *scene << " is not built yet";
  engine->register_packs();

  const auto art = engine->art(t.index);
  if (!art && !engine->every_title) {
    EXPECT_FALSE(engine->accepts(t.index, t.record));
    GTEST_SKIP() << *scene << " has no pack for " << t.index << "; routing refuses it";
  }
  ASSERT_TRUE(art) << *scene << " has no art table for " << t.index;
  std::vector<std::string> record_names;
  for (const json& s : t.record.value("symbol_list", json::array()))
    record_names.push_back(s.value("id", ""));
  EXPECT_EQ(record_names, names_of(*art)) << "the record's symbols against the art table's";

  const json maths = read_json(kData + "/games/" + t.index + ".json");
  ASSERT_TRUE(maths.is_object()) << "no maths file for " << t.index;
  const json wilds = maths.value("wild", json::array());
  // Scatters besides the one that starts free spins pay anywhere; the art marks them too.
  const json others = maths.value("other_scatters", json::object());
  std::string scatter, bonus;
  std::vector<std::string> scatters;
  for (const ArtEntry& e : *art) {
    if (e.scatter && others.contains(e.name)) continue;
    // An unmarked wild only lands silently; a marked one that is no wild sounds wrong.
    if (e.wild) {
      EXPECT_NE(std::find(wilds.begin(), wilds.end(), json(e.name)), wilds.end())
          << e.name << " sounds as a wild but the maths has no such wild";
    }
    if (e.scatter) {
      if (engine->one_scatter) {
        EXPECT_TRUE(scatter.empty()) << "the art marks two scatters";
      }
      scatter = e.name;
      scatters.push_back(e.name);
    }
    if (e.bonus) bonus = e.name;  // the last one counts
  }
  if (engine->one_scatter) {
    EXPECT_EQ(maths.value("scatter", ""), scatter);
  } else {
    EXPECT_NE(std::find(scatters.begin(), scatters.end(), maths.value("scatter", "")),
              scatters.end())
        << "the maths' scatter is none the art marks";
  }
  EXPECT_EQ(maths.value("bonus", ""), bonus);
  for (const auto& [name, pay] : others.items())
    EXPECT_NE(std::find(record_names.begin(), record_names.end(), name), record_names.end())
        << name << " is another scatter of the maths but no symbol of the record";
  for (const json& wild : wilds)
    EXPECT_NE(std::find(record_names.begin(), record_names.end(), wild), record_names.end())
        << wild << " is a wild of the maths but no symbol of the record";
  const json pays = maths.value("pays", json::object());
  for (const auto& [name, pay] : pays.items())
    EXPECT_NE(std::find(record_names.begin(), record_names.end(), name), record_names.end())
        << name << " is paid by the maths but no symbol of the record";

  EXPECT_TRUE(engine->accepts(t.index, t.record)) << *scene << " refuses the record";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, TitleData, ::testing::ValuesIn(catalogue_titles()),
                         [](const auto& info) { return info.param.index; });

}  // namespace
