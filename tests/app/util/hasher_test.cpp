// The asset hash list: the client file in the documents folder, the server's `/hash_list`
// reply on the in-process network, and which bundles count as stale.

#include "util/hasher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace hasher = app::util::hasher;
using nlohmann::json;

// 64 characters of hexadecimal, the length of a SHA-256 digest, so these pass as real ones.
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');
const std::string kDigestC(64, 'c');
// SHA-256 of "abc".
constexpr const char* kAbcDigest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class Hasher : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-hasher-test");
    dir_ = folder_->path();
    // Has to come before the first use of the hasher, so that the client file is read and written
    // inside the test folder.
    test_support::use_folders_in(dir_);
    app::parameter().url = "https://game.example.test";
  }
  void TearDown() override {
    // Drops the folder settings before the folder they point to is deleted.
    platform::files::configure({});
    folder_.reset();
  }

  fs::path client_file() const { return dir_ / "documents" / "asset_bundles"; }

  void write_client_file(const std::string& text) {
    fs::create_directories(client_file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test calls `init`.
    std::ofstream(client_file()) << text;
  }

  void serve(const json& reply, long status = 200) {
    // The reply is turned into text now and captured by value, so the route does not depend on the
    // caller's `json`. Calling `serve` again changes what later requests receive.
    net().route("GET", "/hash_list", [body = reply.dump(), status](const http::RecordedRequest&) {
      return http::Reply::answer(body, status);
    });
  }

  // Runs `init` against the routed reply and returns how often its callback ran.
  int init_and_wait() {
    int calls = 0;
    hasher::init([&calls] { ++calls; });
    // Lets the in-process network deliver the reply. The callback refers to the local `calls`, so
    // it has to run within this step.
    advance(100);
    return calls;
  }

 private:
  // Optional so that `TearDown` can delete the folder at a chosen moment, after the settings are
  // cleared.
  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
};

TEST_F(Hasher, StaleUnlessBothSidesHoldTheSameDigest) {
  serve(
      {{"code", "success"}, {"same", kDigestA}, {"changed", kDigestB}, {"server-only", kDigestC}});
  ASSERT_EQ(init_and_wait(), 1);
  // Assigned after `init`, which empties both maps. "changed" then has digest A here against B on
  // the server, and "client-only" has no server entry at all.
  hasher::assign_client_hash("same", kDigestA);
  hasher::assign_client_hash("changed", kDigestA);
  hasher::assign_client_hash("client-only", kDigestA);

  struct Case {
    const char* name;
    bool stale;
  } cases[] = {
      {"same", false},   {"changed", true}, {"server-only", true}, {"client-only", true},
      {"unknown", true}, {"code", true},  // the reply's own `code` entry is no bundle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hasher::local_file_stale(c.name), c.stale);
    EXPECT_EQ(hasher::local_file_up_to_date(c.name), !c.stale);
  }
}

TEST_F(Hasher, InitLoadsTheFileAsksOnceAndCallsBackOnce) {
  // Written before `init`, the call that reads it.
  write_client_file(json{{"keno", kDigestA}}.dump());
  serve({{"code", "success"}, {"keno", kDigestA}});

  EXPECT_EQ(init_and_wait(), 1);
  const auto sent = net().requests_to("/hash_list");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_TRUE(sent[0].body.empty());
  EXPECT_EQ(hasher::client_hash().at("keno"), kDigestA);
  EXPECT_TRUE(hasher::local_file_up_to_date("keno"));

  // A refresh replaces the server map but never calls the cleared callback again.
  serve({{"code", "success"}, {"keno", kDigestB}});
  // The client still holds digest A while the server now lists B, which turns "keno" stale without
  // any change to the file.
  hasher::refresh_server_list();
  advance(100);
  EXPECT_EQ(net().requests_to("/hash_list").size(), 2u);
  EXPECT_EQ(hasher::server_hash().at("keno"), kDigestB);
  EXPECT_TRUE(hasher::local_file_stale("keno"));
}

TEST_F(Hasher, FailedListLeavesTheServerMapEmptyAndStillCallsBack) {
  serve({{"code", "success"}, {"keno", kDigestA}});
  ASSERT_EQ(init_and_wait(), 1);
  // Copies the server's digest to the client side, so "keno" starts out up to date and the
  // failures below have something to undo.
  hasher::update_client_hash("keno");
  ASSERT_TRUE(hasher::local_file_up_to_date("keno"));

  for (const char* body : {R"({"code":"error"})", "not json"}) {
    SCOPED_TRACE(body);
    net().route("GET", "/hash_list",
                [body](const http::RecordedRequest&) { return http::Reply::answer(body); });
    // The callback runs for a refused list and for an unreadable one too, so whoever waits for it
    // is not left hanging.
    EXPECT_EQ(init_and_wait(), 1);
    EXPECT_TRUE(hasher::server_hash().empty());
    // With no server entry to compare against, the bundle counts as stale whatever the client
    // holds.
    EXPECT_TRUE(hasher::local_file_stale("keno"));
  }
}

TEST_F(Hasher, OnlyTheLatestRequestSetsTheServerMap) {
  int n = 0;
  net().route("GET", "/hash_list", [&n](const http::RecordedRequest&) {
    // The first answer is slow and older than the second.
    if (++n == 1)
      return http::Reply::answer(json{{"code", "success"}, {"old", kDigestA}}.dump()).after(500);
    return http::Reply::answer(json{{"code", "success"}, {"new", kDigestB}}.dump()).after(10);
  });
  int calls = 0;
  hasher::init([&calls] { ++calls; });
  // Sent while the first request is still open. Its answer comes after 10 and sets the map; the
  // older one comes after 500 and must be ignored.
  hasher::refresh_server_list();
  advance(1000);
  // The callback was given to the first request only, and two requests still run it just once.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hasher::server_hash().count("old"), 0u);
  EXPECT_EQ(hasher::server_hash().count("new"), 1u);
}

TEST_F(Hasher, HostileServerEntriesAreRefused) {
  const char* hostile[] = {"../escape", "/etc/passwd", "a/b",        "..",          "UPPER",
                           "",          ".hidden",     "with space", "back\\slash", "x..y"};
  json reply = {{"code", "success"}, {"fine-name_1.zip", kDigestA}};
  for (const char* name : hostile) reply[name] = kDigestA;
  // From here on the names are acceptable and the values are tested: too short, not hexadecimal,
  // not a string, and finally upper case, which is accepted.
  reply["short-digest"] = "abc";
  reply["not-hex"] = std::string(64, 'z');
  reply["a-number"] = 5;
  reply["a-record"] = json{{"x", kDigestA}};
  reply["upper-digest"] = std::string(64, 'F');
  serve(reply);
  ASSERT_EQ(init_and_wait(), 1);

  // Only "fine-name_1.zip" and "upper-digest" remain. The latter is stored in lower case, so
  // comparing digests does not depend on letter case.
  EXPECT_EQ(hasher::server_hash().size(), 2u);
  EXPECT_EQ(hasher::server_hash().at("fine-name_1.zip"), kDigestA);
  EXPECT_EQ(hasher::server_hash().at("upper-digest"), std::string(64, 'f'));
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    // The server map holds no such name, so there is nothing to copy and the client map must not
    // gain an entry.
    hasher::update_client_hash(name);
    EXPECT_EQ(hasher::client_hash().count(name), 0u);
    EXPECT_TRUE(hasher::local_file_stale(name));
  }
}

TEST_F(Hasher, ClientFileRoundTrip) {
  serve({{"code", "success"}});
  ASSERT_EQ(init_and_wait(), 1);
  EXPECT_TRUE(hasher::client_hash().empty());  // no file yet

  // No explicit save follows: each assignment writes the file itself, as reading it back below
  // shows.
  hasher::assign_client_hash("keno", kDigestA);
  hasher::assign_client_hash("slots.pack", kDigestB);
  hasher::assign_client_hash("keno", kDigestC);  // replaces

  // The file is one JSON record of name -> digest.
  std::ifstream in(client_file());
  const json on_disk = json::parse(in);
  EXPECT_EQ(on_disk, (json{{"keno", kDigestC}, {"slots.pack", kDigestB}}));

  ASSERT_EQ(init_and_wait(), 1);  // empties both maps, then reads the file again
  EXPECT_EQ(hasher::client_hash(), (hasher::HashMap{{"keno", kDigestC}, {"slots.pack", kDigestB}}));
}

// A file that is not a JSON record gives an empty map. In a proper record only the bad entries are
// dropped: "../x" for its name and "bad" for its number, while "ok" stays.
TEST_F(Hasher, UnusableClientFilesReadAsEmptyOrFiltered) {
  serve({{"code", "success"}});
  struct Case {
    const char* what;
    std::string text;
    hasher::HashMap expected;
  } cases[] = {
      {"not json", "{oops", {}},
      {"a list", "[1,2,3]", {}},
      {"too deep", std::string(100, '[') + std::string(100, ']'), {}},
      {"hostile names dropped",
       json{{"../x", kDigestA}, {"ok", kDigestB}, {"bad", 7}}.dump(),
       {{"ok", kDigestB}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Overwrites the previous case's file; the `init` that follows empties the map and reads the
    // new text.
    write_client_file(c.text);
    ASSERT_EQ(init_and_wait(), 1);
    EXPECT_EQ(hasher::client_hash(), c.expected);
  }
}

TEST_F(Hasher, UpdateCopiesOnlyWhatTheServerLists) {
  serve({{"code", "success"}, {"listed", kDigestA}});
  ASSERT_EQ(init_and_wait(), 1);
  hasher::assign_client_hash("unlisted", kDigestB);

  hasher::update_client_hash("listed");
  // The server does not list this name, so the update removes the digest assigned above instead of
  // leaving it.
  hasher::update_client_hash("unlisted");
  EXPECT_TRUE(hasher::local_file_up_to_date("listed"));
  EXPECT_FALSE(hasher::local_file_up_to_date("unlisted"));
  EXPECT_EQ(hasher::client_hash().count("unlisted"), 0u);

  // The server changing its digest makes the copied one stale again.
  serve({{"code", "success"}, {"listed", kDigestB}});
  hasher::refresh_server_list();
  advance(100);
  EXPECT_TRUE(hasher::local_file_stale("listed"));
}

TEST_F(Hasher, LocalFileDigests) {
  const fs::path file = client_file().parent_path() / "bundle.zip";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "abc";
  EXPECT_EQ(hasher::hash_local_file(file), kAbcDigest);

  serve({{"code", "success"}, {"bundle", kAbcDigest}});
  ASSERT_EQ(init_and_wait(), 1);
  // The computed digest equals the one the server lists, so hashing a file and storing the result
  // is enough to make its bundle up to date.
  hasher::assign_client_hash("bundle", hasher::hash_local_file(file));
  EXPECT_TRUE(hasher::local_file_up_to_date("bundle"));

  // A missing file digests to "", which matches nothing and drops the entry.
  const std::string missing = hasher::hash_local_file(file.parent_path() / "missing.zip");
  EXPECT_EQ(missing, "");
  // Assigning an empty digest erases the entry, so a bundle whose file has vanished becomes stale
  // again.
  hasher::assign_client_hash("bundle", missing);
  EXPECT_EQ(hasher::client_hash().count("bundle"), 0u);
  EXPECT_TRUE(hasher::local_file_stale("bundle"));
}

TEST_F(Hasher, SaveFailsWhenTheFileCannotBeReplaced) {
  // The client file's own path becomes a folder with something in it, so neither writing to it nor
  // renaming over it can succeed.
  fs::create_directories(client_file() / "in-the-way");  // a folder where the file goes
  EXPECT_FALSE(hasher::save_hash_list());
}

TEST_F(Hasher, TablesStayInsideTheirFolder) {
  const fs::path folder = client_file().parent_path() / "tables";
  fs::create_directories(folder);
  const json table = {{"a", 1}};
  EXPECT_TRUE(hasher::save_table(table, "t", folder));
  EXPECT_EQ(hasher::load_table("t", folder), table);
  // An absent table loads as an empty record, the same result that a refused name gives below.
  EXPECT_EQ(hasher::load_table("absent", folder), json::object());
  // One name climbs out of the folder, one is an absolute path and one is empty. Saving reports
  // failure for each.
  for (const char* name : {"../t", "/tmp/t", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(hasher::save_table(table, name, folder));
    EXPECT_EQ(hasher::load_table(name, folder), json::object());
  }
  // This is where "../t" would have landed, one level above `tables`.
  EXPECT_FALSE(fs::exists(folder.parent_path() / "t"));
}

}  // namespace
