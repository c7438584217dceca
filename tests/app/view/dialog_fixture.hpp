/*
 * Gives each dialog and banner test a fresh stage and the helpers to drive it. SetUp prepares the
 * store, the shop and the session record, then builds the header bar from that record and puts it
 * on the scene layer, while open_dialog looks for dialogs on the top layer. Replies are registered
 * per path with answer and refuse, and sent and last_body read the request log to show what a
 * dialog asked for. Products go into the record through add_product before a store opens, and
 * buttons are found through their label text or the dialog's frame.
 */
#pragma once
// A stage with a session data record, a header bar, the sandbox Apple store and a game server
// answering the requests the dialogs send, for the dialog and banner tests.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "globals.hpp"
#include "platform/files.hpp"
#include "platform/native_ui.hpp"
#include "platform/net.hpp"
#include "platform/store.hpp"
#include "platform/widgets.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "util/functions.hpp"
#include "util/shop.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/hud.hpp"
#include "view_fixture.hpp"

namespace dialog_test {

namespace http = platform::http;
using nlohmann::json;
using view_test::text_of;

class DialogTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-dialog-test");
    test_support::use_folders_in(folder_->path());
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.device_id = "dev-1";
    p.store = "apple";
    // Reset before the shop starts, with Purchased as the outcome; a test that needs a failure
    // scripts it afterwards.
    platform::store::store().reset();
    platform::store::store().set_outcome(platform::store::Outcome::Purchased);
    app::util::shop::reset();
    app::util::shop::init();
    app::view::dialog::load();
    app::view::boost::init(*data);
    data->player.credits = 1000;
    data->player.level = 3;
    hud = app::view::hud::init(app::Parameter::typeLobby, *data);
    platform::stage().scene_layer()->insert(hud);
    answer("/ping", R"({"code":"success"})");
    answer("/purchase_complete", R"({"code":"success","player":{"credits":51000}})");
    answer("/boost_update", R"({"code":"success","player":{"boost_active":0}})");
    answer("/boost_activate", R"({"code":"success","player":{"boost_active":0}})");
  }
  // googletest runs this even when SetUp skipped, so it relies on nothing SetUp made. folder_ goes
  // later, with the fixture object.
  void TearDown() override {
    app::util::shop::reset();
    platform::store::store().reset();
    platform::files::configure({});
  }

  // Registers one reply for both POST and GET. The body is captured by value because the route is
  // called long after this returns.
  void answer(const std::string& path, std::string body, double delay = 0) {
    net().route("POST", path, [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
    net().route("GET", path, [body, delay](const http::RecordedRequest&) {
      return http::Reply::answer(body).after(delay);
    });
  }
  void refuse(const std::string& path) {
    net().route("POST", path, [](const http::RecordedRequest&) { return http::Reply::refuse(); });
  }
  std::size_t sent(const std::string& path) { return net().requests_to(path).size(); }
  // Null when nothing was sent, so a comparison on a field fails instead of reading the back of an
  // empty list.
  json last_body(const std::string& path) {
    auto r = net().requests_to(path);
    return r.empty() ? json() : json::parse(r.back().body);
  }

  // A product of the Apple store in the record.
  void add_product(const std::string& name, json fields) {
    // Works on copies and writes both tables back, so a repeated name replaces the earlier
    // product. "package.2" is stored as "apple-package.2" in one table and "id.package.2" in the
    // other.
    json list = data->product_list->is_object() ? *data->product_list : json::object();
    json by_id = data->product_list_by_id->is_object() ? *data->product_list_by_id : json::object();
    fields["id"] = "id." + name;
    if (!fields.contains("price_view")) fields["price_view"] = "$" + name;
    list["apple-" + name] = fields;
    by_id["id." + name] = fields;
    data->product_list = list;
    data->product_list_by_id = by_id;
  }

  // The dialog on the top layer with this name, or null.
  std::shared_ptr<platform::Group> open_dialog(const std::string& name) const {
    auto top = platform::stage().top_layer();
    for (const auto& c : top->children())
      if (c->name == name && !c->removed()) return std::dynamic_pointer_cast<platform::Group>(c);
    return nullptr;
  }

  // The button whose label reads `label`.
  platform::Button* button_labelled(const std::string& label) const {
    // The button is the first one that shares a parent with the label, so a label grouped with
    // several buttons yields the first.
    auto text = find_text(label);
    if (!text) return nullptr;
    for (const auto& c : text->parent()->children())
      if (auto b = dynamic_cast<platform::Button*>(c.get())) return b;
    return nullptr;
  }
  void press(const std::string& label) {
    // A failed assertion leaves only this helper; the calling test goes on.
    auto* b = button_labelled(label);
    ASSERT_TRUE(b) << "no button " << label << "\n" << dump();
    tap(*b);
  }
  // The close button X of the dialog's frame.
  platform::Button* close_button(const platform::Group& dialog) const {
    platform::Button* found = nullptr;
    platform::display::walk(dialog, [&](const platform::DisplayObject& o, int) {
      if (auto* f = dynamic_cast<const app::assets::gui::Frame*>(&o); f && f->button && !found)
        found = f->button.get();
    });
    return found;
  }

  platform::TextField* field() const {
    auto f = find_if([](const platform::DisplayObject& o) {
      return dynamic_cast<const platform::TextField*>(&o) != nullptr;
    });
    return dynamic_cast<platform::TextField*>(f.get());
  }

  std::shared_ptr<app::view::hud::Hud> hud;

 private:
  // Empty until SetUp runs, so a derived fixture that skips first creates no folder.
  std::optional<test_support::TestFolder> folder_;
};

}  // namespace dialog_test
