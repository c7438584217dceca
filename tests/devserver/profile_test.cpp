// What the profile's operations decide: the outcomes of a friend code, and the gems the
// competition's first three places receive when a period ends.

#include "fixture.hpp"

namespace devserver::test {
namespace {

// Checks the social side of a profile through real requests: which answer a friend code gets and
// what it pays, and how gems are handed out when the competition period ends. The friend cases run
// in sequence on the same three players, so each result depends on the codes entered before it.
// The competition test sets the credits played, moves the fixture's clock past the period and
// reads the new gems from each player's next reply.
class ProfileTest : public ServerTest {
 protected:
  json friend_add(const std::string& device, const json& code) {
    return call("/friend_add", {{"id", device}, {"code", code}, {"abe8dade", guard_.friend_check}});
  }
  std::string code_of(const std::string& device) { return player(device)["code"]; }
  std::int64_t credits_of(const std::string& device) { return player(device)["credits"]; }
};

TEST_F(ProfileTest, FriendCodeOutcomes) {
  const std::string own = code_of("newcomer");
  const std::string first = code_of("first-friend");
  const std::string second = code_of("second-friend");
  const std::int64_t start = credits_of("newcomer");
  const std::int64_t second_start = credits_of("second-friend");

  struct Case {
    const char* what;
    std::string device, code;
    const char* outcome;
  };
  std::string lower_own = own;
  // The cast keeps std::tolower within its defined range where char is signed.
  for (char& ch : lower_own) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The rows build on each other and must keep their order. 1000 answers a code that cannot be
  // used, 1001 one from an existing friend, and 1002 a further code after one was accepted.
  // Entering a code links both sides, which is why first-friend gets 1001 for the newcomer's code
  // without having entered any.
  const Case cases[] = {
      {"own code", "newcomer", own, "1000"},
      {"own code in lower case", "newcomer", lower_own, "1000"},
      {"no one's code", "newcomer", "NOSUCHCODE", "1000"},
      {"empty code", "newcomer", "", "1000"},
      {"a first code", "newcomer", first, "OK"},
      {"the same friend again", "newcomer", first, "1001"},
      {"the friend enters the newcomer's code", "first-friend", own, "1001"},
      {"a second code", "newcomer", second, "1002"},
      {"a code of someone who entered one", "second-friend", own, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const json reply = friend_add(c.device, c.code);
    EXPECT_EQ(reply["friend_add"], c.outcome);
    EXPECT_TRUE(reply["player_friend"].is_array());
    EXPECT_TRUE(reply["player"].is_object());
  }
  const json rules = call("/client", {{"id", "newcomer"}, {"country", "us"}});
  // Both awards are read from the served configuration, so the sums below still hold if the
  // amounts are changed there.
  const std::int64_t recruit = rules["configuration"]["friend"]["recruit_award"]["credit"];
  const std::int64_t recruiter = rules["configuration"]["friend"]["recruiter_award"]["credit"];
  EXPECT_EQ(credits_of("newcomer"), start + recruit + recruiter)
      << "the recruit award once, and the recruiter award for second-friend";
  EXPECT_EQ(credits_of("second-friend"), second_start + recruit)
      << "entering a code pays the recruit award even to a recruiter";
  const json friends = call("/player_friend", {{"id", "newcomer"}})["player_friend"];
  EXPECT_EQ(friends.size(), 2u) << "first-friend and second-friend";
}

TEST_F(ProfileTest, TheFirstThreePlacesWinOneHundredThirtyFiveAndTwentyFiveGems) {
  // Distinct, falling amounts rank place-1 to place-4 in that order, with no tie to settle.
  const std::int64_t played[] = {9000, 7000, 5000, 3000};
  std::int64_t gems_before[4];
  for (int i = 0; i < 4; ++i) {
    const std::string device = "place-" + std::to_string(i + 1);
    gems_before[i] = set_player(device, {{"credit_played", played[i]}})["gems"];
  }
  const std::int64_t remaining = call("/competition_time", {{"id", "place-1"}})["time_remaining"];
  // The reply counts in seconds and the clock in milliseconds; this step lands on the end of the
  // period.
  clock_->advance_ms(remaining * 1000);
  // The fourth player is there to show that nothing is paid below third place.
  const std::int64_t won[] = {100, 35, 25, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    const json reply = call("/notification_list", {{"id", "place-" + std::to_string(i + 1)}});
    EXPECT_EQ(reply["player"]["gems"], gems_before[i] + won[i]);
  }
}

}  // namespace
}  // namespace devserver::test
