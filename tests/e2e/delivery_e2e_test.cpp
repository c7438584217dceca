// The delivery dialog on the dev server's own configuration, against an in-process dev server on
// the virtual clock: each option reads what it costs, a paid option buys the product whose price
// it shows, and the redemption takes the card's gems and no more.

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "data.hpp"
#include "e2e/in_process_server.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "platform/widgets.hpp"
#include "support/test_support.hpp"
#include "util/json.hpp"
#include "util/shop.hpp"
#include "view/card_final.hpp"
#include "view/hud.hpp"
#include "view/reward.hpp"

namespace {

using nlohmann::json;
namespace reward = app::view::reward;
namespace uj = app::util::json;

// Plays the delivery dialog through the real client: reach_lobby starts it, to_delivery gets from
// a card to the dialog, and the lookup helpers search the live display tree on each call. They
// return null when nothing matches, so a test asserts or waits before it uses a widget that may
// not be up yet.
class DeliveryEndToEnd : public e2e::InProcessServerTest {
 protected:
  void SetUp() override { start_server("delivery", 3); }

  // The server address and the shop reset come before app::start(), so the client starts on this
  // test's server. An ASSERT that fails here leaves this method only, which is why the test wraps
  // the call in ASSERT_NO_FATAL_FAILURE.
  void reach_lobby() {
    app::parameter().url = "http://127.0.0.1:" + std::to_string(port_);
    app::util::shop::reset();
    app::start();
    platform::input().app_event(platform::AppEventKind::Start);
    auto flag = [&] { return find_source("assets/general/flag-germany.png"); };
    ASSERT_TRUE(run_until([&] { return flag() != nullptr; })) << dump();
    tap(*flag());
    ASSERT_TRUE(run_until([] {
      return platform::scenes().current_scene_name() == "scene.lobby" && !platform::scenes().busy();
    }));
  }
  bool open(const std::string& name) const {
    // A removed dialog can still be among the layer's children, so the name alone does not prove
    // that it is open.
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return true;
    return false;
  }
  // Goes by the label: finds the localized text on the stage, then takes the first Button among
  // its siblings. It works where label and button share a parent.
  platform::Button* button(const char* id) const {
    auto text = find_text(app::text_entry(id).text);
    if (!text) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  // The radio style is part of the match, so a switch of another style with the same id is passed
  // over.
  platform::Switch* option(const std::string& id) const {
    auto f = find_if([&id](const platform::DisplayObject& o) {
      auto* s = dynamic_cast<const platform::Switch*>(&o);
      return s && s->id == id && s->style() == platform::SwitchStyle::Radio;
    });
    return dynamic_cast<platform::Switch*>(f.get());
  }
  platform::TextField* field(std::string_view id) const {
    auto f = find_if([id](const platform::DisplayObject& o) {
      auto* t = dynamic_cast<const platform::TextField*>(&o);
      return t && t->id == id;
    });
    return dynamic_cast<platform::TextField*>(f.get());
  }
  // Fills the redeem form of the card and passes REDEEM.
  void to_delivery(const json& card) {
    reward::card_final(card);
    ASSERT_TRUE(run_until([&] { return field("phoneText") != nullptr; })) << dump();
    // Paired with kFields by index, so the two lists must keep the same order: values[0], "Ana",
    // goes into kFields[0].
    const char* values[] = {"Ana", "Lima", "1 Main St", "Town", "CA", "90210", "ana@example.org"};
    for (std::size_t i = 0; i < 7; ++i)
      field(app::view::card_final::kFields[i].id)->set_text(values[i]);
    tap(*button("REDEEM_BUTTON"));
    ASSERT_TRUE(open("reward_delivery")) << dump();
  }
  std::vector<json> requests(std::string_view path) {
    return test_support::player_requests(post("/_control/requests", json::object()), id(), path);
  }
  std::int64_t server_gems() {
    // Falls back to -1 when the reply has no gems, a value that cannot be mistaken for an empty
    // balance of 0.
    return post("/player", {{"id", id()}})["player"].value("gems", std::int64_t{-1});
  }
};

TEST_F(DeliveryEndToEnd, OptionsReadTheirStorePriceAndAPaidOneTakesNoGems) {
  ASSERT_NO_FATAL_FAILURE(reach_lobby());
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  // The control call sets the server's gems and the next line the client's copy. Both must start
  // at 3000 for the two checks at the end to agree.
  control("/_control/player", {{"set", {{"gems", 3000}}}});
  data->player.gems = 3000;
  reward::unload();
  reward::init(*data, app::hudView());
  const json& cards = reward::list("all_list");
  ASSERT_FALSE(cards.empty());
  // A copy, so the card stays valid whatever later happens to the reward list.
  const json card = cards[0];
  const std::int64_t cost = uj::get_int(card, "cost", 0);
  ASSERT_GT(cost, 0);
  ASSERT_NO_FATAL_FAILURE(to_delivery(card));

  struct Case {
    const char* option;
    const char* text_id;
    const char* days_begin;
    const char* days_end;
    const char* price;  // what the store purchase of SEND costs; null: nothing to buy
  };
  // Option ids count from 0 but text ids from 1, so option "1" reads REWARDDELIVERY_OPTION_2 with
  // 15 to 20 days and $1.99.
  const Case cases[] = {
      {"0", "REWARDDELIVERY_OPTION_1", "40", "45", nullptr},
      {"1", "REWARDDELIVERY_OPTION_2", "15", "20", "$1.99"},
      {"2", "REWARDDELIVERY_OPTION_3", "7", "10", "$3.99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(option(c.option));
    EXPECT_TRUE(option(c.option)->enabled());
    const std::string shown =
        app::locale::replace(app::text_entry(c.text_id), {{"<day_begin>", c.days_begin},
                                                          {"<day_end>", c.days_end},
                                                          {"<price>", c.price ? c.price : ""}})
            .text;
    EXPECT_TRUE(find_text(shown)) << shown << dump();
  }

  // Option 1 buys the $1.99 product, and the order takes the card's gems only.
  platform::store::store().set_outcome(platform::store::Outcome::Purchased);
  tap(*option("1"));
  tap(*button("SEND_BUTTON"));
  // The dialog closing marks the end of the order, so the request logs are read after it.
  ASSERT_TRUE(run_until([&] { return !open("reward_delivery"); })) << dump();
  const auto bought = requests("/purchase_complete");
  ASSERT_EQ(bought.size(), 1u);
  const std::string id_product = bought[0]["body"].value("id_product", "");
  // Looks up the product the server was told about, which ties the price on the chosen row to what
  // was really bought.
  const json& product = uj::get_obj(*data->product_list_by_id, id_product);
  EXPECT_EQ(uj::get_str(product, "price_view"), "$1.99") << id_product;
  const auto redeemed = requests("/reward_redeem");
  ASSERT_EQ(redeemed.size(), 1u);
  EXPECT_EQ(redeemed[0]["body"]["id_product"], id_product);
  // With a card of 500 gems both sides must read 2500. A gem charge for the delivery on top would
  // show as a lower balance.
  EXPECT_EQ(server_gems(), 3000 - cost);
  EXPECT_EQ(data->player.gems, 3000 - cost);
}

}  // namespace
