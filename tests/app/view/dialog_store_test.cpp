// The shared dialog frame and the store dialogs: texts by kind, card order and rows, the
// package gem flag, closing once, the offer wall's purchase, and what a confirmed purchase does.

#include <algorithm>

#include "dialog_fixture.hpp"
#include "platform/input.hpp"

namespace {

using namespace dialog_test;
namespace dialog = app::view::dialog;

// Fills the catalogue with four packages of 1000 to 4000 credits, without boost or gems, and four
// boosters of 15 to 60 minutes. They have no price of their own, so add_product makes it
// "$package.2" and the like, which the tests use as button labels.
class StoreTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (int n = 1; n <= 4; ++n)
      add_product("package." + std::to_string(n), {{"credit", 1000 * n}, {"boost", 0}, {"gem", 0}});
    for (int n = 1; n <= 4; ++n) add_product("booster." + std::to_string(n), {{"boost", 15 * n}});
  }
  void open_store(const std::string& kind = "1") { dialog::store(*data, kind, &data->player, hud); }
  // The number is the place on screen, not the product: card(1) shows package.4. Null when the
  // store is closed or that place was left empty.
  std::shared_ptr<platform::Group> card(int position) const {
    auto store = open_dialog("store");
    if (!store) return nullptr;
    for (const auto& c : store->children())
      if (c->name == "package." + std::to_string(position))
        return std::dynamic_pointer_cast<platform::Group>(c);
    return nullptr;
  }
};

TEST_F(StoreTest, TextsByKind) {
  struct Case {
    std::string kind;
    const char* title;
    const char* description;
    // Whether the tagline is expected. It belongs to the general store only, not to the two shown
    // for a lack of gems or credits.
    bool red_line;
  };
  const Case cases[] = {
      {"gem", "INSUFFICIENTGEM_TITLE", "INSUFFICIENTGEM_DESCRIPTION", false},
      {"coin", "INSUFFICIENTCREDIT_TITLE", "INSUFFICIENTCREDIT_DESCRIPTION", false},
      {"1", "LIGHTNINGBOOST_TITLE", "LIGHTNINGBOOST_DESCRIPTION", true},
      {"", "LIGHTNINGBOOST_TITLE", "LIGHTNINGBOOST_DESCRIPTION", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind '" + c.kind + "'");
    open_store(c.kind);
    EXPECT_TRUE(find_text(text_of(c.title)));
    EXPECT_TRUE(find_text(text_of(c.description)));
    EXPECT_EQ(find_text(text_of("TAGLINE_DESCRIPTION")) != nullptr, c.red_line);
    // Closed in every round, since texts left by the previous store would satisfy the next
    // lookups.
    close_button(*open_dialog("store"))->on_release({});
    EXPECT_FALSE(open_dialog("store"));
  }
}

TEST_F(StoreTest, PackageFourStandsLeftmostWithTheDealLabel) {
  open_store();
  float last_x = 0;
  for (int position = 1; position <= 4; ++position) {
    auto c = card(position);
    ASSERT_TRUE(c);
    // Cards stand 180 apart: position 1 at x 206 and position 4 at 746.
    EXPECT_FLOAT_EQ(c->x, position * (172.f + 8) + 26);
    EXPECT_FLOAT_EQ(c->y, 280);
    EXPECT_GT(c->x, last_x);
    last_x = c->x;
    // Position p shows package 5 - p.
    const std::string price = "$package." + std::to_string(5 - position);
    // Searches inside this card only, because all four prices are on the stage at once.
    bool has_price = false;
    platform::display::walk(*c, [&](const platform::DisplayObject& o, int) {
      if (auto t = dynamic_cast<const platform::Text*>(&o); t && t->text() == price)
        has_price = true;
    });
    EXPECT_TRUE(has_price) << position;
    bool deal = false, popular = false;
    platform::display::walk(*c, [&](const platform::DisplayObject& o, int) {
      deal |= o.source == "assets/store/label-deal.png";
      popular |= o.source == "assets/store/label-popular.png";
    });
    // Checked on every card, so a label on a wrong card fails as well as a missing one. Position 1
    // is package 4 and position 3 is package 2.
    EXPECT_EQ(deal, position == 1);
    EXPECT_EQ(popular, position == 3);
  }
}

TEST_F(StoreTest, RowsSpreadOverTheUpperThreeQuarters) {
  // Package 1 now has no boost or gem field at all, which must give no row, just like a zero.
  add_product("package.1", {{"credit", 500}});
  add_product("package.2", {{"credit", 500}, {"boost", 30}, {"gem", 5}});
  open_store();
  // Rows divide the upper three quarters evenly: with n rows, row k lies k * 3/4 / (n + 1) of the
  // height below the top. y counts from the card's centre, so the top is -114; one row lands at
  // -28.5, and three rows at -71.25, -28.5 and 14.25.
  const float h = 228;
  auto y_of = [](const platform::Group& g, const std::string& source) {
    // Stays at this huge value when no image matches, so a missing row fails the comparison.
    float y = 1e9f;
    platform::display::walk(g, [&](const platform::DisplayObject& o, int) {
      if (o.source.find(source) != std::string::npos) y = o.y;
    });
    return y;
  };
  // Package 1 (position 4): the coin row alone at 3/8 of the height from the top.
  EXPECT_FLOAT_EQ(y_of(*card(4), "coin"), -h / 2 + 3 * h / 8);
  // Package 2 (position 3): three rows at 3/16, 6/16 and 9/16.
  EXPECT_FLOAT_EQ(y_of(*card(3), "coin"), -h / 2 + 3 * h / 16);
  EXPECT_FLOAT_EQ(y_of(*card(3), "bolt"), -h / 2 + 6 * h / 16);
  EXPECT_FLOAT_EQ(y_of(*card(3), "gem"), -h / 2 + 9 * h / 16);
  EXPECT_TRUE(find_text("30 MIN"));
}

// Opens the store three times: without gems, with gems in package 3, and without them again. The
// third opening must still show the gem text, so the flag outlives both the dialog and the product
// that set it.
TEST_F(StoreTest, GemFlagStaysOnOnceAPackageCarriedGems) {
  open_store();
  EXPECT_TRUE(find_text(text_of("TAGLINE_DESCRIPTION")));
  close_button(*open_dialog("store"))->on_release({});
  add_product("package.3", {{"credit", 3000}, {"gem", 10}});
  open_store();
  EXPECT_TRUE(find_text(text_of("FREEGEMS_DESCRIPTION")));
  close_button(*open_dialog("store"))->on_release({});
  add_product("package.3", {{"credit", 3000}});
  open_store();
  EXPECT_TRUE(find_text(text_of("FREEGEMS_DESCRIPTION")));
  EXPECT_FALSE(find_text(text_of("TAGLINE_DESCRIPTION")));
}

TEST_F(StoreTest, DoubleTapOnXClosesOnce) {
  open_store();
  // Holding the dialog keeps the object alive after it leaves the stage, so it can still be asked
  // whether it was removed.
  auto store = open_dialog("store");
  auto* x = close_button(*store);
  ASSERT_TRUE(x);
  // Both taps reach the X before the stage changes.
  const auto release = x->on_release;
  release({});
  release({});
  EXPECT_TRUE(store->removed());
  EXPECT_FALSE(x->enabled());
  EXPECT_FALSE(open_dialog("store"));
}

TEST_F(StoreTest, OfferWallBuysListedProductsWithTheLastStoresRecordAndBar) {
  app::Data other;
  auto& g = app::globals();
  open_store();
  close_button(*open_dialog("store"))->on_release({});
  // Opening a store installs this hook, and it stays usable after the store has closed.
  ASSERT_TRUE(g.tapjoy_purchase);
  // An id that is not in the record must not even cause a ping.
  g.tapjoy_purchase("not.listed");
  advance(100);
  EXPECT_EQ(sent("/ping"), 0u);
  // The hook takes the product's id, not its name in the list. The balance goes from 1000 straight
  // to the server's 51000; the package's own 2000 credits are not added on the client.
  g.tapjoy_purchase("id.package.2");
  advance(500);
  EXPECT_EQ(sent("/ping"), 1u);
  EXPECT_EQ(sent("/purchase_complete"), 1u);
  EXPECT_EQ(data->player.credits, 51000);  // this store's record took the server's figure
}

TEST_F(StoreTest, PackagePriceClosesTheStoreAndActivatesTheBoostAfterConfirmation) {
  open_store();
  press("$package.2");
  // Checked before the clock moves: the credit store closes on the press itself, unlike the boost
  // store, which waits for the purchase.
  EXPECT_FALSE(open_dialog("store"));
  advance(100);
  EXPECT_EQ(sent("/purchase_complete"), 1u);
  EXPECT_EQ(last_body("/purchase_complete")["id_product"], "id.package.2");
  advance(100);
  // The two paths are added because either one counts as asking for the boost. Package 2 carries a
  // boost of 0 here, and the request is made all the same.
  EXPECT_EQ(sent("/boost_update") + sent("/boost_activate"), 1u);
  EXPECT_EQ(data->player.credits, 51000);
}

TEST_F(StoreTest, MissingOrMistypedProductsAreLeftOut) {
  // Three kinds of bad entry: a missing key, a string and a null. The remaining cards must keep
  // their places, so package 1 stays at position 4 and does not move up.
  json list = *data->product_list;
  list.erase("apple-package.2");
  list["apple-package.3"] = "not a record";
  list["apple-booster.1"] = nullptr;
  data->product_list = list;
  open_store();
  EXPECT_TRUE(card(1));
  EXPECT_FALSE(card(2));  // package 3
  EXPECT_FALSE(card(3));  // package 2
  EXPECT_TRUE(card(4));
  auto b = dialog::boost(*data, hud);
  EXPECT_FALSE(find_text("$booster.1"));
  EXPECT_TRUE(find_text("$booster.2"));
}

TEST_F(StoreTest, BoostStoreShowsMinutesAndSecondsAndStaysOpenWhileBuying) {
  // A boost of 1.5 minutes must read 1:30. Sixty minutes stays 60:00 and does not turn into hours.
  add_product("booster.1", {{"boost", 1.5}});
  std::vector<std::string> order;
  // Records how many boost requests had gone out when it ran, so "on_close:0" proves the order and
  // a single entry proves it ran once.
  auto b = dialog::boost(*data, hud, [&] {
    order.push_back("on_close:" + std::to_string(sent("/boost_update") + sent("/boost_activate")));
  });
  EXPECT_TRUE(find_text("1:30"));
  EXPECT_TRUE(find_text("30:00"));
  EXPECT_TRUE(find_text("60:00"));
  // The delay holds the purchase open: the check at 100 falls before the reply and the one at 500
  // after it.
  answer("/purchase_complete", R"({"code":"success","player":{"credits":2000}})", 300);
  press("$booster.3");
  advance(100);
  EXPECT_TRUE(open_dialog("boost_store"));  // open while the purchase runs
  advance(400);
  EXPECT_FALSE(open_dialog("boost_store"));
  advance(100);
  // on_close ran before the boost was asked for, and once.
  EXPECT_EQ(order, (std::vector<std::string>{"on_close:0"}));
  EXPECT_EQ(sent("/boost_update") + sent("/boost_activate"), 1u);
}

TEST_F(StoreTest, BoostStoreXCallsOnCloseOnce) {
  int closes = 0;
  auto b = dialog::boost(*data, hud, [&] { ++closes; });
  auto* x = close_button(*b);
  ASSERT_TRUE(x);
  tap(*x);
  tap(*x);
  // A third way to close, after two taps on the X; b keeps the dialog alive so that the call is
  // valid. Together they may run the callback only once.
  b->close();
  EXPECT_EQ(closes, 1);
}

TEST_F(StoreTest, FailedPurchaseLeavesTheBoostStoreOpen) {
  // Takes the place of the Purchased outcome set by the fixture. The error dialog then opens
  // beside the boost store, so the player can try again; neither on_close nor a boost request may
  // follow.
  platform::store::store().script({platform::store::Outcome::Failed});
  int closes = 0;
  auto b = dialog::boost(*data, hud, [&] { ++closes; });
  press("$booster.1");
  advance(500);
  EXPECT_TRUE(open_dialog("boost_store"));
  EXPECT_TRUE(open_dialog("store_error"));
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(sent("/boost_update") + sent("/boost_activate"), 0u);
}

TEST_F(StoreTest, HeaderBarStoreButtonOpensTheCreditStore) {
  // The handler is given only an empty event, so the bar has to be known to the app beforehand.
  app().set_hudView(hud);
  app::view::hud::openStoreDialog({});
  EXPECT_TRUE(open_dialog("store"));
  EXPECT_TRUE(find_text(text_of("LIGHTNINGBOOST_TITLE")));
}

TEST_F(StoreTest, ShopDialogsAreFramedAndCloseByX) {
  open_store();
  // The delay keeps the waiting dialog up long enough to be seen. The reply has no player record,
  // and a plain success is still enough for the success dialog.
  answer("/purchase_complete", R"({"code":"success"})", 1000);
  press("$package.1");
  advance(100);
  auto wait = open_dialog("store_wait");
  ASSERT_TRUE(wait);
  EXPECT_TRUE(find_text(text_of("STORE_WAIT")));
  advance(1000);
  EXPECT_FALSE(open_dialog("store_wait"));
  auto success = open_dialog("store_success");
  ASSERT_TRUE(success);
  EXPECT_TRUE(find_text(text_of("STORE_SUCCESSTITLE")));
  tap(*close_button(*success));
  EXPECT_FALSE(open_dialog("store_success"));
}

TEST_F(StoreTest, GemRequirementClosesByOkOrX) {
  auto n = dialog::gem_requirement(*data);
  EXPECT_TRUE(find_text(text_of("REWARDMOREGEM_TITLE")));
  press(text_of("OK_BUTTON"));
  EXPECT_TRUE(n->removed());
  // A second dialog is needed because the first is already gone; each way of closing gets its own.
  auto m = dialog::gem_requirement(*data);
  tap(*close_button(*m));
  EXPECT_TRUE(m->removed());
}

// keyboard_remove takes effect once. The first resume drops the focus; the focus is then set
// again, and the second resume must leave it alone, or a player would lose the keyboard on each
// return to the app.
TEST_F(StoreTest, KeyboardIsClearedAtTheNextResumeOnly) {
  auto field =
      platform::native::new_text_field(platform::stage().top_layer().get(), 100, 100, 100, 30);
  dialog::keyboard_remove();
  platform::set_keyboard_focus(field.get());
  platform::input().app_event(platform::AppEventKind::Suspend);
  platform::input().app_event(platform::AppEventKind::Resume);
  EXPECT_EQ(platform::keyboard_focus(), nullptr);
  platform::set_keyboard_focus(field.get());
  platform::input().app_event(platform::AppEventKind::Suspend);
  platform::input().app_event(platform::AppEventKind::Resume);
  EXPECT_EQ(platform::keyboard_focus(), field.get());
}

}  // namespace
