// The settings file: fields, overrides, errors, and guard values kept out of the log.

#include "platform/settings.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ads.hpp"
#include "platform/files.hpp"
#include "platform/runtime.hpp"
#include "platform/social.hpp"
#include "platform/store.hpp"
#include "support/names.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;

namespace {

using test_support::test_tag;

fs::path shipped_file() {
  return fs::path(BRIMVALE_SOURCE_ASSETS) / "settings.json";
}

// Each call parses the file afresh, so a test can erase or change fields in its copy without
// affecting another test. A missing or malformed file makes the parse throw.
json shipped() {
  return json::parse(std::ifstream(shipped_file()));
}

// Tests either load the shipped file directly or take a parsed copy, change it, and write it with
// put() into a temporary folder that exists only for that test. The folder is created here because
// put() opens its file without making directories.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brimvale-settings-" + std::to_string(::getpid()) + "-" + test_tag());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every call writes the same path and replaces the earlier text, so a test loads one variant
  // before putting the next. The stream is a temporary and is closed before the path is returned.
  fs::path put(const std::string& text) {
    fs::path f = dir_ / "settings.json";
    std::ofstream(f) << text;
    return f;
  }

  fs::path dir_;
};

TEST_F(Settings, ReadsTheShippedFile) {
  std::string error;
  auto s = settings::load(shipped_file(), {}, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->product, "brimvaleinternationalcasino");
  EXPECT_EQ(s->server_url, "http://127.0.0.1:8520");
  EXPECT_EQ(s->assets_url, "http://127.0.0.1:8520/assets");
  EXPECT_EQ(s->edition().id, "com.brimvale.internationalcasino");
  EXPECT_EQ(s->edition().apple_id.size(), 9u);
  EXPECT_EQ(s->store_ids("google").chartboost_id.size(), 24u);
  EXPECT_EQ(s->store_ids("apple").chartboost_signature.size(), 40u);
  EXPECT_EQ(s->store_ids("amazon").kochava_id, "");
  EXPECT_EQ(s->store_ids("amazon").chartboost_id, "");
  // A store name that is not in the file gives empty ids instead of an error, just as a known
  // store does for ids it lacks.
  EXPECT_EQ(s->store_ids("nowhere").kochava_id, "");
  EXPECT_EQ(s->editions.size(), 2u);
  EXPECT_FALSE(s->editions.at("brimvalecasino").stores.at("apple").facebook_link.empty());
  // The section is held as JSON text, not as a parsed value, so the comparison is with the string
  // "{}".
  EXPECT_EQ(s->services, "{}");
}

TEST_F(Settings, ShippedGuardValuesHaveTheFormsTheServerExpects) {
  auto s = settings::load(shipped_file());
  ASSERT_TRUE(s);
  // True when no character falls outside the set. It is also true for an empty string, so the size
  // checks beside it are needed.
  auto all_of = [](const std::string& t, const char* set) {
    return t.find_first_not_of(set) == std::string::npos;
  };
  EXPECT_EQ(s->guard.boost_reset.size(), 32u);
  EXPECT_TRUE(all_of(s->guard.boost_reset, "abcdefghijklmnopqrstuvwxyz0123456789"));
  EXPECT_EQ(s->guard.boost_update.size(), 32u);
  EXPECT_TRUE(all_of(s->guard.boost_update, "0123456789abcdef"));
  EXPECT_EQ(s->guard.request_salt.size(), 13u);
  EXPECT_FALSE(s->guard.migrate_key.empty());
  EXPECT_FALSE(s->guard.email_award_key.empty());
  EXPECT_FALSE(s->guard.friend_check.empty());
  EXPECT_FALSE(s->guard.store_receipt_key.empty());
}

TEST_F(Settings, ShellOptionsReplaceTheAddresses) {
  auto s = settings::load(shipped_file(), {.server_url = "https://game.example.test:443/",
                                           .assets_url = "https://cdn.example.test/bundles//"});
  ASSERT_TRUE(s);
  // Trailing slashes are dropped, however many: "/bundles//" becomes "/bundles", while the port
  // stays.
  EXPECT_EQ(s->server_url, "https://game.example.test:443");
  EXPECT_EQ(s->assets_url, "https://cdn.example.test/bundles");
  auto only_server = settings::load(shipped_file(), {.server_url = "http://127.0.0.1:9000"});
  ASSERT_TRUE(only_server);
  EXPECT_EQ(only_server->server_url, "http://127.0.0.1:9000");
  // The two addresses are overridden separately. Moving the server to port 9000 leaves the assets
  // at the file's port 8520, so one is not derived from the other.
  EXPECT_EQ(only_server->assets_url, "http://127.0.0.1:8520/assets");
}

TEST_F(Settings, BrokenFilesAreRefusedWithAReason) {
  json no_product = shipped();
  no_product.erase("product");
  json unknown_edition = shipped();
  // The product has to name one of the editions in the file; being a string is not enough.
  unknown_edition["product"] = "brimvaleothercasino";
  json no_server = shipped();
  // A number where text is required counts as a broken file, unlike a mistyped guard value, which
  // only loads as empty.
  no_server["server_url"] = 8520;
  const std::string texts[] = {
      "", "not json", "[1,2]", no_product.dump(), unknown_edition.dump(), no_server.dump()};
  for (const std::string& t : texts) {
    std::string error;
    EXPECT_FALSE(settings::load(put(t), {}, &error)) << t.substr(0, 40);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(settings::load(dir_ / "missing.json", {}, &error));
  EXPECT_FALSE(error.empty());
}

// Lists nested `depth` deep: "[[[...]]]".
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(Settings, FilesNestedDeeperThanARepliesMayBeAreRefused) {
  const std::string start = shipped().dump();
  // dump() writes no trailing whitespace, so the last character is the closing brace. Without it a
  // case can append one more member as raw text and close the object again.
  const std::string open = start.substr(0, start.size() - 1);  // without the closing brace
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  // The outer object counts as a level: 1 + 63 lists make 64 and load, 1 + 64 make 65 and are
  // refused. The limit also holds inside keys the settings have no use for, such as "extra".
  const Case cases[] = {
      {"400,000 deep at the top", nested(400000), false},
      {"400,000 deep in services", open + R"(,"services":)" + nested(400000) + "}", false},
      {"400,000 deep in an edition", open + R"(,"extra":{"a":)" + nested(400000) + "}}", false},
      {"64 levels in all", open + R"(,"extra":)" + nested(63) + "}", true},
      {"65 levels in all", open + R"(,"extra":)" + nested(64) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto s = settings::load(put(c.text), {}, &error);
    EXPECT_EQ(s.has_value(), c.loads) << error;
    if (!c.loads) {
      // Checking the message shows that the depth caused the refusal and not a slip in the text
      // assembled above.
      EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
    }
  }
}

TEST_F(Settings, TheServicesSectionReachesTheStoreTheAdsAndTheSocialNetwork) {
  json j = shipped();
  // One object holds a part for each service, and each part scripts how that service will answer.
  j["services"] = {{"store", {{"outcome", "purchased"}, {"amazon_user_id", "settings-user"}}},
                   {"ads", {{"cache", "failed"}}},
                   {"facebook", {{"login", "cancelled"}, {"name", "Settings Player"}}}};
  auto s = settings::load(put(j.dump()));
  ASSERT_TRUE(s);
  // The settings are handed to the process-wide store, ads and social objects, so this has to come
  // before the calls whose answers they script.
  settings::apply_services(*s);

  EXPECT_EQ(store::store().user_id(), "settings-user");
  std::vector<store::TransactionEvent> bought;
  store::store().init(store::Flavour::Amazon, dir_.string(), "key",
                      [&bought](const store::TransactionEvent& ev) { bought.push_back(ev); });
  store::store().purchase("prod.1");
  EXPECT_FALSE(store::store().asking()) << "the outcome comes from the settings, not a question";

  std::vector<ads::Event> ad_events;
  ads::ads().init("id", "signature",
                  [&ad_events](const ads::Event& ev) { ad_events.push_back(ev); });
  ads::ads().cache();

  std::vector<social::Event> logins;
  social::social().login("app", {}, [&logins](const social::Event& ev) { logins.push_back(ev); });
  // Answers are delivered through the runtime rather than from inside the calls, so time has to
  // move before the collected events are checked.
  runtime().advance(100);

  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].transaction.state, store::TransactionState::Purchased);
  EXPECT_FALSE(ads::ads().has_cached());
  ASSERT_FALSE(ad_events.empty());
  // Only the last event is compared, since others may come before the failure.
  EXPECT_EQ(ad_events.back().type, "failed");
  EXPECT_EQ(social::social().profile().name, "Settings Player");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].phase, "loginCancelled");

  // These services outlive the test, so their scripted answers would otherwise carry over into
  // whatever runs next.
  store::store().reset();
  ads::ads().reset();
  social::social().reset();
}

TEST_F(Settings, GuardValuesNeverReachTheLogOrErrors) {
  json j = shipped();
  std::vector<std::string> secrets;
  // The values are collected before the two edits below, so the original texts of the removed and
  // the mistyped entries are searched for as well.
  for (const auto& [key, value] : j["guard"].items()) secrets.push_back(value.get<std::string>());
  j["guard"].erase("friend_check");
  j["guard"]["boost_reset"] = 12;  // mistyped

  std::ostringstream log;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  auto s = settings::load(put(j.dump()));
  // The first load succeeds and exercises the log; this copy lacks its product, so the second load
  // fails and fills the error text too.
  json broken = j;
  broken.erase("product");
  std::string error;
  settings::load(put(broken.dump()), {}, &error);
  // The old logger goes back before the first assertion. A failing ASSERT returns at once and
  // would otherwise leave a default logger that writes to a destroyed local stream.
  spdlog::set_default_logger(previous);

  ASSERT_TRUE(s);
  EXPECT_EQ(s->guard.friend_check, "");
  EXPECT_EQ(s->guard.boost_reset, "");
  // The log names the missing key, so a maintainer can find the problem without seeing a value.
  EXPECT_NE(log.str().find("friend_check"), std::string::npos) << log.str();
  for (const std::string& secret : secrets) {
    EXPECT_EQ(log.str().find(secret), std::string::npos);
    EXPECT_EQ(error.find(secret), std::string::npos);
  }
}

TEST_F(Settings, CurrentHoldsWhatWasSet) {
  auto s = settings::load(shipped_file());
  ASSERT_TRUE(s);
  settings::set_current(*s);
  EXPECT_EQ(settings::current().product, "brimvaleinternationalcasino");
  // The current settings are shared by the process, so the defaults are put back for later tests.
  settings::set_current({});
  EXPECT_EQ(settings::current().product, "");
}

TEST_F(Settings, ResourceFolderHoldsTheShippedFile) {
  // An empty configuration has to be enough for the resource folder to resolve to the place of the
  // shipped file.
  files::configure({});
  EXPECT_TRUE(settings::load(files::resource_folder() / "settings.json"));
}

}  // namespace
