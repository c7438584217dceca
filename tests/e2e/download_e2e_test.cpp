// The download dialog over real HTTP against the dev server's asset host: a whole bundle
// installs and launches; every scripted fault ends in the failure text within seconds, with
// nothing half-installed.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "data.hpp"
#include "devserver/assets.hpp"
#include "e2e.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "support/test_folder.hpp"
#include "view/game_download.hpp"

namespace e2e {
namespace {

namespace gd = app::view::game_download;

// Each test scripts a fault on the dev server's asset host, runs the dialog against it and then
// checks three places: the documents folder, the current scene and the server's request log. The
// server and its folder are made anew for each test.
class DownloadEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // A skip in the base SetUp returns from that method only, so it has to be checked again before
    // the server is started.
    if (IsSkipped()) return;
    server_.emplace(dir_);
    ASSERT_GT(server_->port, 0);
    app::parameter().url = server_->url();
    app::parameter().assetsUrl = server_->url() + "/assets";
    data_ = &app().make_data();
    // An empty scene stands under the name a launch goes to, so a launch can be seen without
    // loading a game.
    platform::scenes().register_scene("scene.gameloading",
                                      [] { return std::make_unique<platform::Scene>(); });
    fs::create_directories(docs());
  }
  fs::path docs() const { return dir_ / "documents"; }
  std::string text(const char* id) const { return app::parameter().locale->get(id).text; }

  // Opens the dialog for the title, presses OK and waits until it launched or failed.
  enum class End { Launched, Failed, Hung };
  End download(const json& game) {
    auto dialog = gd::download_dialog(*data_, game);
    // No dialog at all counts as a failure, not as a hang.
    if (!dialog) return End::Failed;
    tap(*find_text(text("OK_BUTTON")));
    End end = End::Hung;
    run_until(
        [&] {
          if (dialog->removed()) end = End::Launched;
          // Checked after removal, so the failure text wins if both hold in the same step. If
          // neither shows within 20 seconds the result stays Hung, which no test accepts.
          if (find_text(text("DOWNLOAD_FAILURE"))) end = End::Failed;
          return end != End::Hung;
        },
        20000);
    return end;
  }

  // The requests the server received on one path.
  std::vector<json> received(const std::string& path) const {
    std::vector<json> out;
    const json log = server_->post("/_control/requests", json::object());
    for (const json& r : log.value("requests", json::array()))
      if (r.value("path", "") == path) out.push_back(r);
    return out;
  }

  std::optional<DevServer> server_;
  app::Data* data_ = nullptr;
  // Index and version make up the bundle's file name, here bayrunner-1.0.zip.
  const json bayrunner_ = {{"id", 1},
                           {"index", "bayrunner"},
                           {"version", "1.0"},
                           {"title", "Bay Runner"},
                           {"type", "slot"}};
};

TEST_F(DownloadEndToEnd, ASlowBundleShowsItsProgressThenInstallsAndLaunches) {
  server_->post("/_control/asset",
                {{"path", "/assets/game/bayrunner-1.0.zip"}, {"fault", "slow"}, {"delay_ms", 150}});
  auto dialog = gd::download_dialog(*data_, bayrunner_);
  ASSERT_TRUE(dialog);
  tap(*find_text(text("OK_BUTTON")));
  // Some percentage strictly between 0 and 100 is shown on the way.
  bool midway = false;
  run_until(
      [&] {
        // Looks for "1%" to "99%" at each step until one is found, then midway stays true and the
        // search stops. 0% and 100% are left out because they would not prove progress.
        for (int p = 1; p < 100 && !midway; ++p)
          midway = find_text(std::to_string(p) + "%") != nullptr;
        return dialog->removed();
      },
      20000);
  EXPECT_TRUE(midway);
  EXPECT_TRUE(dialog->removed());
  EXPECT_TRUE(gd::installed(bayrunner_));
  EXPECT_TRUE(fs::exists(docs() / "bayrunner" / "README.txt"));
  EXPECT_FALSE(fs::exists(docs() / "bayrunner-1.0.zip"));
  EXPECT_EQ(platform::scenes().current_scene_name(), "scene.gameloading");
  // One request in all: the slow transfer was neither repeated nor restarted.
  EXPECT_EQ(received("/assets/game/bayrunner-1.0.zip").size(), 1u);
}

TEST_F(DownloadEndToEnd, ABundleWithoutALengthStillInstalls) {
  server_->post("/_control/asset",
                {{"path", "/assets/game/bayrunner-1.0.zip"}, {"fault", "no_length"}});
  EXPECT_EQ(download(bayrunner_), End::Launched);
  EXPECT_TRUE(gd::installed(bayrunner_));
}

TEST_F(DownloadEndToEnd, BadRepliesOfTheAssetHostLeaveNothingHalfInstalled) {
  std::vector<json> faults = {
      {{"fault", "cut_off"}, {"bytes", 60}}, {{"fault", "corrupt"}}, {{"fault", "not_zip"}}};
  // The kinds come from the dev server's own list, so a kind added there is covered here too.
  for (const std::string& kind : devserver::hostile_kinds())
    faults.push_back({{"fault", "hostile"}, {"kind", kind}});
  // An unrelated file makes the snapshot show that a failed install leaves other files alone. The
  // stream closes at the end of the statement, so the text is written before the snapshot is
  // taken.
  std::ofstream(docs() / "keep.txt") << "unrelated";
  const auto before = test_support::folder_snapshot(docs());
  for (json fault : faults) {
    SCOPED_TRACE(fault.dump());
    fault["path"] = "/assets/game/bayrunner-1.0.zip";
    ASSERT_EQ(server_->post("/_control/asset", fault).value("code", ""), "success");
    EXPECT_EQ(download(bayrunner_), End::Failed);
    EXPECT_FALSE(gd::installed(bayrunner_));
    EXPECT_EQ(test_support::folder_snapshot(docs()), before);
    // Closes the failed dialog. Its failure text would otherwise still be on the stage and end the
    // next download as Failed at once.
    tap(*find_text(text("CLOSE_BUTTON")));
  }
  // Each failure was reported once.
  run_until([&] { return received("/client_error").size() >= faults.size(); }, 5000);
  // The wait ends once enough reports are in, and the equality then also catches one too many.
  EXPECT_EQ(received("/client_error").size(), faults.size());
}

TEST_F(DownloadEndToEnd, AMissingBundleIsReportedAsNotFound) {
  const json missing = {{"index", "nosuch"}, {"version", "1.0"}, {"title", "Nothing"}};
  EXPECT_EQ(download(missing), End::Failed);
  run_until([&] { return !received("/client_error").empty(); }, 5000);
  auto reports = received("/client_error");
  ASSERT_EQ(reports.size(), 1u);
  // Searches the whole report as text, so it does not matter which field carries the status.
  EXPECT_NE(reports[0].dump().find("status 404"), std::string::npos) << reports[0].dump();
}

}  // namespace
}  // namespace e2e
