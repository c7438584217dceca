// Gift cards end to end: the app of this process redeems three cards against the dev server
// through the card view, the redeem form and the delivery dialog, one of them with a delivery
// product bought in the sandbox store; afterwards the gems match the server's.

#include "data.hpp"
#include "e2e/e2e.hpp"
#include "parameter.hpp"
#include "platform/native_ui.hpp"
#include "platform/store.hpp"
#include "platform/widgets.hpp"
#include "util/json.hpp"
#include "view/card_final.hpp"
#include "view/reward.hpp"

namespace {

using namespace e2e;
namespace reward = app::view::reward;
namespace ps = platform::store;

std::int64_t gems_of(const json& player) {
  return player.is_object() ? player.value("gems", std::int64_t{-1}) : -1;
}

class RewardEndToEnd : public EndToEnd {
 protected:
  // The object on the top layer with this name, or null.
  platform::ObjectPtr open(const std::string& name) const {
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == name && !c->removed()) return c;
    return nullptr;
  }
  platform::Button* button(const std::string& label) const {
    auto text = find_text(label);
    if (!text) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto* b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  platform::TextField* field(std::string_view id) const {
    auto f = find_if([id](const platform::DisplayObject& o) {
      auto* t = dynamic_cast<const platform::TextField*>(&o);
      return t && t->id == id;
    });
    return dynamic_cast<platform::TextField*>(f.get());
  }
  platform::Switch* option(const std::string& id) const {
    auto f = find_if([&id](const platform::DisplayObject& o) {
      auto* s = dynamic_cast<const platform::Switch*>(&o);
      return s && s->id == id && s->style() == platform::SwitchStyle::Radio;
    });
    return dynamic_cast<platform::Switch*>(f.get());
  }
  std::string text(const char* id) const { return app::text_entry(id).text; }

  // Opens the card view of a catalogue card and redeems it on a delivery option.
  void redeem(const json& card, const std::string& delivery_option) {
    reward::redeem_press(card);
    ASSERT_TRUE(open("reward_card_view")) << dump();
    tap(*button(text("ACCEPT_BUTTON")));
    ASSERT_TRUE(run_until([&] { return field("phoneText") != nullptr; }, 2000));
    const char* values[] = {"Ana", "Lima", "1 Main St", "Town", "CA", "90210", "ana@example.org"};
    for (std::size_t i = 0; i < 7; ++i)
      field(app::view::card_final::kFields[i].id)->set_text(values[i]);
    tap(*button(text("REDEEM_BUTTON")));
    ASSERT_TRUE(open("reward_delivery")) << dump();
    tap(*option(delivery_option));
    tap(*button(text("SEND_BUTTON")));
    ASSERT_TRUE(run_until([&] { return !open("reward_delivery"); }, 15000)) << dump();
    // The store's success panel of a bought option closes at a touch.
    if (auto panel = open("store_success")) tap(*panel);
  }
};

TEST_F(RewardEndToEnd, ThreeCardsOneWithABoughtDelivery) {
  DevServer server(dir_);
  ASSERT_GT(server.port, 0);
  start_client(server.url());
  ASSERT_TRUE(reach_lobby()) << dump();
  app::Data* data = app::data();
  ASSERT_TRUE(data);
  const std::string id = app::parameter().device_id;
  const json set = server.post("/_control/player", {{"id", id}, {"set", {{"gems", 3000}}}});
  ASSERT_EQ(gems_of(set.value("player", json())), 3000);
  data->player.gems = 3000;

  reward::unload();
  reward::init(*data, app::hudView());
  const json& cards = reward::list("all_list");
  ASSERT_GE(cards.size(), 3u);
  ps::store().set_outcome(ps::Outcome::Purchased);

  std::int64_t spent = 0;
  const char* options[] = {"0", "1", "0"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE("card " + std::to_string(k));
    const json card = cards[k];
    spent += app::util::json::get_int(card, "cost", 0);
    redeem(card, options[k]);
    EXPECT_EQ(data->player.gems, 3000 - spent);
    EXPECT_EQ(gems_of(server.player(id)), data->player.gems);
  }
  EXPECT_EQ(server.requests(id, "/reward_redeem").size(), 3u);
  const auto bought = server.requests(id, "/purchase_complete");
  ASSERT_EQ(bought.size(), 1u);
  const auto redeems = server.requests(id, "/reward_redeem");
  EXPECT_EQ(redeems[1]["body"].value("id_product", json()),
            bought[0]["body"].value("id_product", json()));
  EXPECT_EQ(server.requests(id, "/player_email").size(), 3u);
}

}  // namespace
