// The session data record: its start-up fields, the product maps, the scene reference and the
// boxed server records.

#include "data.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace {

using app::Data;
using app::JsonValue;
using app::SceneRef;
using nlohmann::json;
namespace uj = app::util::json;

// Builds a complete record with a fixed price, boost and gem, so the tests vary just the fields
// that decide filing and replacement, plus a credit that shows which record won.
json product(const char* id, const char* key, const char* store, int credit) {
  return json{{"id", id},         {"key", key}, {"store", store}, {"price_view", "$0.99"},
              {"credit", credit}, {"boost", 0}, {"gem", 0}};
}

TEST(DataProducts, KeepsOnlyTheCurrentStoresProductsByKeyAndById) {
  Data data;
  const json list = json::array({
      product("g.p1", "google-package.1", "google", 1000),
      product("a.p1", "apple-package.1", "apple", 1000),
      product("g.p2", "google-package.2", "google", 5000),
      product("g.p1b", "google-package.1", "google", 1500),          // same key: replaces
      product("g.p2", "google-package.2b", "google", 7000),          // same id: replaces
      json("junk"), json{{"id", "x"}, {"key", "amazon-package.1"}},  // no store
  });
  // The two maps replace independently. The second "google-package.1" takes over the key but
  // leaves "g.p1" in the id map, and the second "g.p2" takes over the id but leaves
  // "google-package.2" in the key map.
  data.set_products(list, "google");
  const json& by_key = data.product_list;
  const json& by_id = data.product_list_by_id;
  // The keys left are package.1, package.2 and package.2b.
  EXPECT_EQ(by_key.size(), 3u);
  EXPECT_EQ(uj::get_int(uj::get_obj(by_key, "google-package.1"), "credit", 0), 1500);
  EXPECT_EQ(uj::get_str(uj::get_obj(by_key, "google-package.1"), "id"), "g.p1b");
  EXPECT_FALSE(by_key.contains("apple-package.1"));
  // The ids left are g.p1, g.p1b and g.p2.
  EXPECT_EQ(by_id.size(), 3u);
  EXPECT_EQ(uj::get_int(uj::get_obj(by_id, "g.p2"), "credit", 0), 7000);
  EXPECT_FALSE(by_id.contains("a.p1"));

  // A second reply starts from empty maps.
  data.set_products(json::array({product("a.p1", "apple-package.1", "apple", 1000)}), "google");
  // The reply held just an apple product while the store is google, so anything found here would
  // be left over from the first call.
  EXPECT_TRUE(data.product_list->empty());
  EXPECT_TRUE(data.product_list_by_id->empty());
  data.set_products(json("not a list"), "google");
  // Input that is not a list must still leave an object, so later lookups by key keep working.
  EXPECT_TRUE(data.product_list->is_object());
}

TEST(DataStartup, CreatesEmptyFieldsAgainOnARetry) {
  Data data;
  EXPECT_TRUE(data.achievement_list->is_array());
  EXPECT_TRUE(data.game_list->is_object());
  EXPECT_EQ(data.promotion_text, "");
  EXPECT_FALSE(data.country.has_value());
  EXPECT_FALSE(data.startup);

  // Dirty the fields first; otherwise the checks after the second call would pass even if it did
  // nothing.
  data.player.credits = 500;
  data.promotion_text = "promo";
  data.reward_list = json::array({1, 2});
  data.create_startup_fields();
  EXPECT_EQ(data.player.credits, 0);
  EXPECT_EQ(data.player.id, "tester");
  EXPECT_EQ(data.promotion_text, "");
  EXPECT_TRUE(data.reward_list->empty());
}

TEST(DataScene, HoldsACodeOrAName) {
  Data data;
  data.scene = 3;
  EXPECT_TRUE(data.scene.is_code());
  EXPECT_EQ(data.scene.code(), 3);
  // Asking for the form that is not held gives an empty name or a zero code instead of an error,
  // so callers should test is_code or is_name first.
  EXPECT_EQ(data.scene.name(), "");
  data.scene = "scene.lobby";
  EXPECT_TRUE(data.scene.is_name());
  EXPECT_EQ(data.scene.name(), "scene.lobby");
  EXPECT_EQ(data.scene.code(), 0);
  EXPECT_EQ(data.scene, SceneRef("scene.lobby"));
  EXPECT_NE(data.scene, SceneRef(1));
}

TEST(DataJsonValue, CopiesDeeplyAndReadsThroughTheAccessors) {
  JsonValue a = json{{"ad_config", {{"game_display", 1}}}};
  JsonValue b = a;
  (*b)["ad_config"]["game_display"] = 0;
  // The default of -1 differs from both stored values, so a lost key cannot pass for a 1 or a 0.
  EXPECT_EQ(uj::get_int(uj::get_obj(a, "ad_config"), "game_display", -1), 1);
  EXPECT_EQ(uj::get_int(uj::get_obj(b, "ad_config"), "game_display", -1), 0);
  JsonValue moved = std::move(b);
  EXPECT_EQ(uj::get_int(uj::get_obj(moved, "ad_config"), "game_display", -1), 0);
  // A default value is null and reads as every accessor's default.
  JsonValue none;
  EXPECT_TRUE(none->is_null());
  EXPECT_EQ(uj::get_str(none, "x", "d"), "d");
}

}  // namespace
