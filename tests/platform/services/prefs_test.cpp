// The preference store: values survive reopening and crashes, text is kept verbatim, the file
// is private.

#include "platform/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/names.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;

namespace {

using test_support::test_tag;

// Each test works in a folder of its own under the temp directory, with the process id and the
// test's tag in its name, so processes running at the same time do not meet in one file. SetUp
// only clears the path and does not create it: a test that opens a store and saves straight away
// also relies on the store making the folder.
class Prefs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brimvale-prefs-" + std::to_string(::getpid()) + "-" + test_tag());
    // A process id can be reused, so a folder left by an aborted run could otherwise supply old
    // values.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Prefs, ValuesOfEveryKindSurviveAReopen) {
  json record = {{"error_last", "network result: nil"},
                 {"freespin_count", 12},
                 {"ratio", 0.25},
                 {"first_spin", true},
                 {"install_new", false},
                 {"redeem_data", {{"card", "amazon"}, {"amount", 25}, {"tags", {1, 2, 3}}}}};
  {
    // The inner scope destroys this store before the next one opens, so the reads below must come
    // from the file and not from anything the first object held in memory.
    prefs::Store store(dir_);
    ASSERT_TRUE(store.save(record));
  }
  prefs::Store again(dir_);
  for (const auto& [key, value] : record.items()) {
    auto got = again.read(key);
    ASSERT_TRUE(got) << key;
    EXPECT_EQ(*got, value) << key;
  }
  EXPECT_FALSE(again.read("missing"));
}

TEST_F(Prefs, LaterSavesReplaceEarlierValuesAndLeaveOthers) {
  prefs::Store store(dir_);
  ASSERT_TRUE(store.save({{"bayrunner.version", "1.0"}, {"orbitkeno.version", "1.0"}}));
  ASSERT_TRUE(store.save({{"bayrunner.version", "1.1"}}));
  EXPECT_EQ(store.read("bayrunner.version"), json("1.1"));
  EXPECT_EQ(store.read("orbitkeno.version"), json("1.0"));
  // The same key now changes from a string to a number, so a save has to replace the kind of the
  // value along with its content.
  ASSERT_TRUE(store.save({{"bayrunner.version", 2}}));
  EXPECT_EQ(store.read("bayrunner.version"), json(2));
  // An empty object is still a record: saving it succeeds with nothing to write, unlike the array
  // and the bare string in OnlyRecordsAreSaved.
  EXPECT_TRUE(store.save(json::object()));
}

TEST_F(Prefs, KeysAndValuesAreStoredVerbatim) {
  const std::string texts[] = {
      "it's",
      "\"quoted\"",
      "'; DROP TABLE preferences; --",
      "\") OR 1=1 --",
      "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",      // Cyrillic
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",  // Japanese
      "\xf0\x9f\x8e\xb0 jackpot",              // emoji
      "{\"looks\":\"like json\"}",
      "line\nbreak\ttab\\backslash",
      "%_ wildcards",
      "",
  };
  prefs::Store store(dir_);
  for (const std::string& t : texts) {
    // Each text serves as key and value at once, so both paths into the database and back out are
    // covered by one save.
    ASSERT_TRUE(store.save({{t, t}})) << t;
  }
  prefs::Store reopened(dir_);
  for (const std::string& t : texts) {
    auto got = reopened.read(t);
    ASSERT_TRUE(got) << t;
    // A string that looks like JSON must come back as a string, not as the object it spells.
    ASSERT_TRUE(got->is_string()) << t;
    EXPECT_EQ(got->get<std::string>(), t);
  }
  // Lookup is by exact key. Under SQL LIKE, "%" would match any key and "IT'S" would match the
  // stored "it's", since LIKE ignores ASCII case by default.
  EXPECT_FALSE(reopened.read("%"));
  EXPECT_FALSE(reopened.read("IT'S"));
}

TEST_F(Prefs, InvalidUtf8IsKeptAsReplacementCharacters) {
  prefs::Store store(dir_);
  ASSERT_TRUE(store.save({{"error_last", std::string("bad \xff body")}}));
  // The lone byte ff becomes U+FFFD, which is the three bytes ef bf bd, while the text around it
  // stays. By default nlohmann's dump() throws on invalid UTF-8, so the store has to replace such
  // bytes for the save to succeed.
  EXPECT_EQ(store.read("error_last"), json("bad \xef\xbf\xbd body"));
}

TEST_F(Prefs, OnlyRecordsAreSaved) {
  prefs::Store store(dir_);
  EXPECT_FALSE(store.save(json::array({1, 2})));
  EXPECT_FALSE(store.save(json("text")));
}

TEST_F(Prefs, FileIsPrivateWhateverTheUmask) {
  // With an empty mask the system removes no permission bits, so the 0600 seen below has to come
  // from the store itself.
  mode_t old = ::umask(0);
  {
    prefs::Store store(dir_);
    ASSERT_TRUE(store.save({{"a", 1}}));
    struct stat st {};
    ASSERT_EQ(::stat(store.file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(store.file().parent_path(), dir_);
  }
  ::umask(old);
}

TEST_F(Prefs, AnOlderWiderFileIsNarrowed) {
  fs::create_directories(dir_);
  fs::path file = dir_ / prefs::kFileName;
  // This leaves a file of zero bytes, which SQLite accepts as a new, empty database, so the save
  // below can succeed and only the mode is in question.
  std::ofstream(file).close();
  ::chmod(file.c_str(), 0644);
  prefs::Store store(dir_);
  ASSERT_TRUE(store.save({{"a", 1}}));
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Prefs, ASavedValueSurvivesACrashRightAfterSave) {
  // The save runs in a child process that ends without closing the store, so the parent sees only
  // what save() had already put in the file when it returned.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    prefs::Store store(dir_);
    bool ok = store.save({{"first_deal", true}, {"error_last", "x"}});
    ::_exit(ok ? 0 : 1);  // no destructors: the store is never closed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit. Code 1 would mean that save() itself
  // returned false in the child.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  prefs::Store store(dir_);
  EXPECT_EQ(store.read("first_deal"), json(true));
  EXPECT_EQ(store.read("error_last"), json("x"));
}

TEST_F(Prefs, DamagedFileFailsQuietly) {
  fs::create_directories(dir_);
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // store opens it.
  std::ofstream(dir_ / prefs::kFileName) << "this is not a database, just some text........."
                                            "................................................";
  prefs::Store store(dir_);
  EXPECT_FALSE(store.save({{"a", 1}}));
  EXPECT_FALSE(store.read("a"));
}

TEST_F(Prefs, ValuesNestedDeeperThanTheAppSavesReadAsNothing) {
  {
    prefs::Store store(dir_);
    // The store creates the table and the three rows first. The UPDATE below would report
    // SQLITE_DONE even if no row matched, so these keys must already exist.
    ASSERT_TRUE(store.save({{"shallow", 1}, {"deep", 1}, {"limit", 1}}));
  }
  // Written behind the store's back, as a damaged or tampered file would hold them.
  const auto nested = [](std::size_t depth) {
    // A depth of 3 gives "[[[]]]", which is valid JSON, so only the depth can make a read fail.
    return std::string(depth, '[') + std::string(depth, ']');
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / prefs::kFileName).c_str(), &db), SQLITE_OK);
  for (const auto& [key, text] : {std::pair{"deep", nested(400000)}, {"limit", nested(64)}}) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE preferences SET value = ?1 WHERE key = ?2", -1, &st,
                                 nullptr),
              SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text; the key can be bound as static
    // because it is a literal that outlives the statement.
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, key, -1, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);

  prefs::Store store(dir_);
  // One value that is too deep reads as nothing without spoiling its neighbours, and a depth of
  // exactly 64 is still accepted.
  EXPECT_EQ(store.read("shallow"), json(1));
  EXPECT_FALSE(store.read("deep"));
  auto limit = store.read("limit");
  ASSERT_TRUE(limit);
  // What was read can be saved again.
  EXPECT_TRUE(store.save({{"limit", *limit}}));
}

TEST_F(Prefs, AppStoreCanBePointedAtAnotherFolder) {
  // The free functions save() and read() work on one store shared by the process, and use_folder()
  // decides where it lives.
  prefs::use_folder(dir_);
  ASSERT_TRUE(prefs::save({{"install_new", true}}));
  EXPECT_EQ(prefs::read("install_new"), json(true));
  EXPECT_TRUE(fs::exists(dir_ / prefs::kFileName));
  prefs::use_folder(dir_ / "other");
  // After the switch the value saved a moment ago is gone from view, so nothing read or written in
  // the first folder is carried over to the second.
  EXPECT_FALSE(prefs::read("install_new"));
}

}  // namespace
