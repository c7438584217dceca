// The red-or-black gamble with the shipped program, headless against the dev server: the client
// plays a forced winning nightheist spin, whose win the server then stakes for the gamble's
// rounds (played here over HTTP, as nothing in the client opens the gamble), and a second run
// of the client shows the credits those rounds left. With BRIMVALE_SHOTS_DIR set the second run
// writes its last frame.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/e2e.hpp"

namespace {

using namespace e2e;

constexpr const char* kGamble = "/the-red-and-the-black/play";

// Each test gets its own folder, server and player id. The client runs and the direct posts name
// the same player, so credits left by one are what the other sees.
class BoardGambleEndToEndShell : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping comes before either optional is filled, so without the built programs no folder is
    // made and no server starts.
    if (!fs::exists(BRIMVALE_DEVSERVER_BINARY) || !fs::exists(BRIMVALE_CLIENT_BINARY))
      GTEST_SKIP() << "programs not built";
    folder_.emplace("bv-e2e-gamble-shell");
    server_.emplace(folder_->path());
    ASSERT_GT(server_->port, 0);
  }

  // Runs the client on nightheist with a script; its exit status, its output in `out_`.
  int run(const std::string& script, const fs::path& state_out, std::vector<std::string> more,
          int run_ms) {
    const fs::path file = folder_->path() / "script.txt";
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the client starts. Each run overwrites the previous script.
    std::ofstream(file) << script;
    // The documents folder and device id stay the same from run to run, so a second run comes back
    // as the same player.
    std::vector<std::string> args{BRIMVALE_CLIENT_BINARY,
                                  "--headless",
                                  "--run-ms",
                                  std::to_string(run_ms),
                                  "--server",
                                  server_->url(),
                                  "--documents",
                                  (folder_->path() / "docs").string(),
                                  "--device-id",
                                  player_,
                                  "--script",
                                  file.string(),
                                  "--game",
                                  "nightheist",
                                  "--state-out",
                                  state_out.string()};
    args.insert(args.end(), more.begin(), more.end());
    Program client(args, {Program::Stderr::Capture});
    const int status = client.wait(90000);
    out_ = client.output();
    return status;
  }
  // With exceptions off, a missing, empty or malformed file gives a discarded value instead of
  // throwing. Callers must check is_object() before they index the result.
  static json read_json(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
  }
  void force(const std::string& path, const json& outcome) {
    ASSERT_FALSE(
        server_->post("/_control/force", {{"id", player_}, {"path", path}, {"outcome", outcome}})
            .is_null());
  }
  // Rounds count from 1. The request names no stake, so the win in the reply shows what the server
  // itself had at stake.
  json guess(int round, const char* choice) {
    return server_->post(kGamble, {{"id", player_}, {"round", round}, {"choice", choice}});
  }
  fs::path file(const char* name) const { return folder_->path() / name; }

  // Members are destroyed in reverse order, so the server goes before the folder whose path it was
  // given.
  std::optional<test_support::TestFolder> folder_;
  std::optional<DevServer> server_;
  std::string player_ = "e2e-gamble-shell-" + std::to_string(::getpid());
  std::string out_;
};

TEST_F(BoardGambleEndToEndShell, AWinningSpinsWinIsGambledAndTheNextRunShowsTheCredits) {
  ASSERT_FALSE(server_->post("/_control/player", {{"id", player_}, {"set", {{"credits", 50000}}}})
                   .is_null());
  // Queued before the client starts, since from then on the script alone drives it.
  force("/drovel_slot_play", {{"kind", "line"}});
  // The state is written once before the spin is tapped and again through --state-out. The
  // script's waits add up to 10800, inside the 13000 the run is given.
  ASSERT_EQ(
      run("wait 800\ntap_source flag-germany.png\nwait 5000\nstate " +
              file("before.json").string() + "\ntap_source spin-button-default.png\nwait 5000\n",
          file("after_spin.json"), {}, 13000),
      0)
      << out_;
  const json before = read_json(file("before.json")), after = read_json(file("after_spin.json"));
  ASSERT_TRUE(before.is_object() && after.is_object()) << out_;
  EXPECT_EQ(after["scene"], "engine.drovel-slot.main") << out_;
  const auto spins = server_->requests(player_, "/drovel_slot_play");
  // The win is worked out from a credit difference, which holds for one spin only.
  ASSERT_EQ(spins.size(), 1u) << out_;
  const std::int64_t stake = spins[0]["body"]["line_bet"].get<std::int64_t>() *
                             spins[0]["body"]["lines"].get<std::int64_t>();
  const std::int64_t credits = after["credits"];
  ASSERT_EQ(credits, server_->player(player_)["credits"]);
  // The spin took the stake and paid the win, so the win is the difference plus the stake: from
  // 50000 to 50150 with a stake of 100 gives 250.
  const std::int64_t win = credits - before["credits"].get<std::int64_t>() + stake;
  ASSERT_GT(win, 0) << out_;

  // Three right guesses on the spin's win, then Collect (which sends nothing).
  const std::vector<std::pair<const char*, const char*>> rounds = {
      {"h", "red"}, {"s", "black"}, {"d", "red"}};
  // Doubles with each right guess: 250 becomes 500, 1000, then 2000.
  std::int64_t at_stake = win;
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // The forced suite matches the colour guessed, hearts and diamonds for red and spades for
    // black, so each round is won.
    force(kGamble, {{"suite", rounds[i].first}, {"index", 4}});
    const json reply = guess(static_cast<int>(i) + 1, rounds[i].second);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["code"], "success") << reply.dump();
    EXPECT_EQ(reply["suite"], rounds[i].first);
    at_stake *= 2;
    EXPECT_EQ(reply["win"], at_stake);
    // The credits already hold the spin's win, so the new amount replaces it rather than adding to
    // it: 50150 - 250 + 500 = 50400 after round one.
    EXPECT_EQ(reply["player"]["credits"], credits - win + at_stake);
  }
  const std::int64_t after_rounds = credits - win + at_stake;
  EXPECT_EQ(server_->player(player_)["credits"], after_rounds);

  std::vector<std::string> more;
  if (const char* dir = std::getenv("BRIMVALE_SHOTS_DIR"); dir && *dir)
    more = {"--screenshot", (fs::path(dir) / "board_gamble_shell_after_rounds.png").string()};
  // This script opens the game but taps no spin, so the credits shown should be just those the
  // rounds left.
  ASSERT_EQ(
      run("wait 800\ntap_source flag-germany.png\nwait 5000\n", file("second.json"), more, 8000), 0)
      << out_;
  const json second = read_json(file("second.json"));
  ASSERT_TRUE(second.is_object()) << out_;
  EXPECT_EQ(second["scene"], "engine.drovel-slot.main") << out_;
  EXPECT_EQ(second["credits"], after_rounds) << out_;
  // Exactly the three posts made above: neither client run sent a guess of its own.
  EXPECT_EQ(server_->requests(player_, kGamble).size(), 3u);
}

}  // namespace
