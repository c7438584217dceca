#pragma once
// The gift-card store over the dialog fixture: a small catalogue, a player with gems, and
// lookups of the store's dialogs and cards.

#include <string>

#include "dialog_fixture.hpp"
#include "util/json.hpp"
#include "view/reward.hpp"
#include "view/reward_detail.hpp"

namespace reward_test {

using dialog_test::json;
using view_test::text_of;
namespace reward = app::view::reward;

// A complete gift-card record.
inline json card(int id, const std::string& name, int cost, int category, bool featured = false) {
  return {{"id", id},
          {"sku", "sku" + std::to_string(id)},
          {"name", name},
          {"logo", "rewards/card-" + std::to_string(id) + ".png"},
          {"description", "About " + name},
          {"cost", cost},
          {"value", 10},
          {"value_view", "$10"},
          {"category", category},
          {"featured", featured}};
}

class RewardTest : public dialog_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    app::parameter().country = "us";
  }
  void TearDown() override {
    reward::unload();
    DialogTest::TearDown();
  }
  // Sets the catalogue and (re)loads the store.
  void catalogue(json list) {
    data->reward_list = std::move(list);
    reward::unload();
    reward::init(*data, hud);
  }
  // The ids of a list's records, in list order.
  static std::vector<std::string> ids(const json& list) {
    std::vector<std::string> out;
    for (const json& r : list) out.push_back(app::util::json::get_str(r, "id"));
    return out;
  }
  static std::vector<std::string> ids(const std::vector<json>& list) { return ids(json(list)); }
};

}  // namespace reward_test
