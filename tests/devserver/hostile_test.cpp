// Hostile use of the accounts: a shared database file, floods of error reports, and disabled
// accounts trying to be credited.

#include <sys/stat.h>

#include <fstream>

#include "fixture.hpp"

namespace devserver::test {
namespace {

using HostileTest = ServerTest;

// Both files exist with open permissions before the server starts, so setting the mode only when
// creating a file would not be enough to pass.
TEST_F(HostileTest, AnExistingDatabaseFileIsMadePrivate) {
  const std::string path = dir_.file("shared.sqlite");
  for (const std::string& file : {path, path + "-wal"}) {
    std::ofstream{file};
    // The mode is set explicitly because the one a new file gets depends on the umask of whoever
    // runs the tests.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  }
  Config c = config();
  c.db_path = path;
  // The server stays alive while the modes are read; SQLite can delete the -wal file when the last
  // connection closes.
  Server server(c, clock_);
  for (const std::string& file : {path, path + "-wal"}) {
    SCOPED_TRACE(file);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST_F(HostileTest, ClientErrorReportsAreBoundedPerPlayer) {
  // Both accounts must exist before the reports arrive, so that these are stored under a player_id
  // and the query below can find them.
  player("noisy");
  player("quiet");
  for (int i = 0; i < 130; ++i)
    call("/client_error", {{"id", "noisy"}, {"message", "failure " + std::to_string(i)}});
  // Three identical messages must give three rows, so repeats are not merged, and the noisy
  // player's flood must not push them out.
  for (int i = 0; i < 3; ++i) call("/client_error", {{"id", "quiet"}, {"message", "once"}});
  // Devices without an account share one bound.
  for (int i = 0; i < 105; ++i)
    call("/client_error", {{"id", "stranger-" + std::to_string(i)}, {"message", "who"}});

  // Sorting by id puts the oldest kept report first. Of the reports 0 to 129 the last 100 stay,
  // which makes number 30 the front.
  const auto reports = [&](const std::string& device) {
    return query(
        "SELECT detail FROM events WHERE kind = 'client_error' AND player_id = (SELECT player_id "
        "FROM devices WHERE device_id = '" +
        device + "') ORDER BY id");
  };
  const auto noisy = reports("noisy");
  ASSERT_EQ(noisy.size(), 100u);
  EXPECT_EQ(noisy.front(), "failure 30") << "the oldest are forgotten";
  EXPECT_EQ(noisy.back(), "failure 129");
  EXPECT_EQ(reports("quiet").size(), 3u);
  EXPECT_EQ(query("SELECT count(*) FROM events WHERE kind = 'client_error' AND player_id IS NULL"),
            std::vector<std::string>{"100"});
}

TEST_F(HostileTest, ADisabledRecruiterIsNotCreditedForItsCode) {
  const json owner = set_player("recruiter", {{"disabled", true}});
  const json newcomer = player("newcomer");
  const json added =
      call("/friend_add",
           {{"id", "newcomer"}, {"code", owner["code"]}, {"abe8dade", guard_.friend_check}});
  EXPECT_EQ(added["friend_add"], "OK");
  EXPECT_GT(added["player"]["credits"], newcomer["credits"]) << "the newcomer is recruited";
  // An empty set of changes alters nothing and is used here to read the recruiter's current
  // balances.
  const json after = set_player("recruiter", json::object());
  EXPECT_EQ(after["credits"], owner["credits"]);
  EXPECT_EQ(after["gems"], owner["gems"]);
  const json notices = call("/notification_list", {{"id", "recruiter"}})["notification"];
  for (const json& notice : notices) EXPECT_NE(notice["type"], "recruitment");
}

// The disabled account has three times the honest one's credit_played, so the honest player can
// only come first if the other is left out of the ranking.
TEST_F(HostileTest, ADisabledPlayerTakesNoCompetitionPlace) {
  set_player("cheat", {{"credit_played", 9000}, {"disabled", true}});
  set_player("honest", {{"credit_played", 3000}});
  const json cheat = player("cheat");
  const std::int64_t remaining = call("/competition_time", {{"id", "honest"}})["time_remaining"];
  // The remaining time is in seconds and the clock takes milliseconds. This moves to the end of
  // the competition, and the next request sees it as finished.
  clock_->advance_ms(remaining * 1000);

  const json honest = call("/notification_list", {{"id", "honest"}})["notification"];
  ASSERT_EQ(honest.size(), 2u);
  EXPECT_EQ(honest[1]["type"], "competition_winner");
  // The data field is JSON stored as a string, so it has to be parsed a second time.
  EXPECT_EQ(json::parse(honest[1]["data"].get<std::string>())["placement"], 1);
  const json cheated = call("/notification_list", {{"id", "cheat"}});
  EXPECT_EQ(cheated["notification"].size(), 1u) << "only the joining achievement";
  EXPECT_EQ(cheated["player"]["gems"], cheat["gems"]);
}

}  // namespace
}  // namespace devserver::test
