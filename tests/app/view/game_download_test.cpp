// A title's bundle: the download dialog against an in-process asset host, what counts as
// installed, and the first-install unpacking of the packaged bundles.

#include "view/game_download.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/scene.hpp"
#include "platform/zip.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"
#include "support/zip_maker.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/tutorial.hpp"
#include "view_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace gd = app::view::game_download;
using nlohmann::json;
using test_support::folder_snapshot;
using test_support::make_zip;
using test_support::ZipEntry;
using view_test::text_of;

// The path part of assetsUrl, then "/game/", then index and version of the title joined by a
// hyphen. It must match game_ in the fixture, or the host answers nothing.
constexpr const char* kBundlePath = "/assets/game/bayrunner-1.1.zip";

// Reads in binary so that zip bytes come through unchanged on any platform. A file that cannot be
// opened gives an empty string, which the content checks then report as a mismatch.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class GameDownload : public view_test::ViewTest {
 protected:
  void SetUp() override {
    // Every test gets its own folders for documents and resources, set before anything reads or
    // writes a file, so real installs are not touched.
    folder_.emplace("brimvale-download-test");
    const auto folders =
        test_support::use_folders_in(folder_->path(), test_support::Resources::OfTheTest);
    docs_ = folders.documents;
    resources_ = folders.resources;
    auto& p = app::parameter();
    p.url = "https://game.example.test";
    p.assetsUrl = "https://game.example.test/assets";
    p.device_id = "dev-1";
    net().route("POST", "/client_error", [](const http::RecordedRequest&) {
      return http::Reply::answer(R"({"code":"success"})");
    });
    platform::scenes().register_scene("scene.gameloading",
                                      [] { return std::make_unique<platform::Scene>(); });
    game_ = {{"id", 1},
             {"index", "bayrunner"},
             {"version", "1.1"},
             {"title", "Bay Runner"},
             {"type", "slot"}};
  }
  void TearDown() override {
    // Joins the unpacking threads before the folder settings are reset, so that none is still
    // working with the test's folders at that moment.
    platform::zip::join_workers();
    platform::files::configure({});
  }

 public:
  // A bundle of the title as the host serves it.
  std::string bundle(const std::vector<ZipEntry>& entries) {
    // Public because the replies of the failure cases are built by lambdas outside the class. The
    // zip is read back into memory, and from then on the bytes are what counts.
    fs::path file = folder_->path() / "made.zip";
    make_zip(file, entries);
    return read(file);
  }
  std::string good_bundle() {
    return bundle(
        {{"bayrunner/", "", ZipEntry::Folder}, {"bayrunner/README.txt", "bayrunner 1.1"}});
  }

 protected:
  void host(http::Reply reply) {
    // The handler holds a copy of the reply, so a local one in the test may go out of scope and
    // repeated requests get the same answer.
    net().route("GET", kBundlePath, [reply](const http::RecordedRequest&) { return reply; });
  }

  std::shared_ptr<platform::Group> open() {
    auto d = gd::download_dialog(*data, game_);
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_TRUE(d);
    return d;
  }
  void press(const std::string& label) {
    auto b = find_text(label);
    // A failed ASSERT leaves press() but not the test that called it, so the stage is printed here
    // to explain the failures that follow.
    ASSERT_TRUE(b) << label << "\n" << dump();
    tap(*b);
  }
  // Lets a running unpacking finish and report.
  void settle() {
    // The order matters. Joining makes sure the unpacking has ended and posted its result,
    // run_posted() delivers that result on the test's thread, and advance(0) lets through what is
    // due at once, such as a report sent by the callback.
    platform::zip::join_workers();
    platform::runtime().run_posted();
    advance(0);
  }
  std::optional<std::string> stored_version() {
    auto v = platform::prefs::read("bayrunner.version");
    // A missing entry and one that is not text are treated alike, so "nothing stored" can be
    // checked with a plain EXPECT_FALSE.
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
  }
  std::vector<json> reports() {
    std::vector<json> out;
    for (const auto& r : net().requests_to("/client_error")) out.push_back(json::parse(r.body));
    return out;
  }
  bool launched() { return platform::scenes().current_scene_name() == "scene.gameloading"; }

  std::optional<test_support::TestFolder> folder_;
  fs::path docs_, resources_;
  json game_;
};

TEST_F(GameDownload, OkDownloadsWithProgressThenUnpacksRecordsDeletesAndLaunches) {
  const std::string body = good_bundle();
  // The five parts arrive at 0, 100, 200, 300 and 400 ms after OK, which the advances below are
  // timed to.
  host(http::Reply::answer(body).in_steps(5, 100));
  auto dialog = open();
  EXPECT_TRUE(find_text(text_of("DOWNLOAD_TITLE")));
  EXPECT_TRUE(find_if([](const platform::DisplayObject& o) {
    return std::string(o.kind()) == "text" && o.source.find("Bay Runner") != std::string::npos;
  })) << dump();
  EXPECT_TRUE(find_text("0%"));
  EXPECT_FALSE(find_text(text_of("CANCEL_BUTTON")));

  press(text_of("OK_BUTTON"));
  advance(0);
  advance(100);
  // Two fifths came: the percentage is rounded down, the cover hides the rest from the right.
  const double fraction =
      static_cast<double>(body.size() * 2 / 5) / static_cast<double>(body.size());
  // The part is computed in whole bytes first and the percentage is then cut, not rounded. For a
  // body of 203 bytes, 406 / 5 gives 81, and 81 / 203 is 39.9 %, shown as "39%".
  EXPECT_TRUE(find_text(std::to_string(static_cast<int>(fraction * 100)) + "%")) << dump();
  EXPECT_TRUE(find_text(text_of("CANCEL_BUTTON")));
  EXPECT_FALSE(find_text(text_of("OK_BUTTON")));
  auto cover = find_if([](const platform::DisplayObject& o) {
    return std::string(o.kind()) == "rect" && o.anchor_x == 1;
  });
  ASSERT_TRUE(cover);
  // The bar is 410 wide and centred on 0, so its right end is at 205. The cover is anchored there
  // and shrinks as bytes arrive: at two fifths about 246 is still hidden.
  EXPECT_NEAR(cover->width(), 410 * (1 - fraction), 0.01);
  EXPECT_FLOAT_EQ(cover->x, 205);

  auto sent = net().requests_to(kBundlePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, "https://game.example.test/assets/game/bayrunner-1.1.zip");
  EXPECT_TRUE(sent[0].is_download);
  EXPECT_EQ(sent[0].header("accept"), "*/*");
  EXPECT_EQ(sent[0].header("accept-charset"), "*");
  EXPECT_EQ(sent[0].header("accept-language"), "en-US");
  EXPECT_EQ(sent[0].header("accept-encoding"), "gzip,deflate");

  // Brings the last three parts. The bytes are complete, but the launch has to wait for the
  // unpacking, which settle() lets finish.
  advance(300);
  EXPECT_FALSE(launched());
  settle();
  EXPECT_EQ(stored_version(), "1.1");
  EXPECT_EQ(read(docs_ / "bayrunner/README.txt"), "bayrunner 1.1");
  // The zip is deleted once unpacked, so the documents hold the title's folder and not a second
  // copy of its data.
  EXPECT_FALSE(fs::exists(docs_ / "bayrunner-1.1.zip"));
  EXPECT_TRUE(dialog->removed());
  EXPECT_EQ(app::util::json::get_str(*data->game, "index"), "bayrunner");
  // The dialog is gone at once, while the change of scene takes a little more time on the clock.
  advance(300);
  EXPECT_TRUE(launched());
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(gd::installed(game_));
}

TEST_F(GameDownload, NoExpectedSizeShowsARunningBarAndStillInstalls) {
  http::Reply reply = http::Reply::answer(good_bundle()).in_steps(4, 100);
  // Without a total there is nothing to divide by, so the dialog counts kilobytes and moves a bar
  // instead of showing a percentage.
  reply.length_known = false;
  host(reply);
  auto dialog = open();
  press(text_of("OK_BUTTON"));
  advance(0);
  auto sweep = find_if([](const platform::DisplayObject& o) {
    return std::string(o.kind()) == "rect" && o.anchor_x == 0 && o.visible;
  });
  ASSERT_TRUE(sweep) << dump();
  // The position is noted before the frames run. Any change proves that the bar is animated,
  // whatever its speed or direction.
  const float x0 = sweep->x;
  frames(10);
  EXPECT_NE(sweep->x, x0);
  EXPECT_TRUE(find_text("0 KB")) << dump();
  EXPECT_FALSE(find_text("NaN%"));
  advance(400);
  settle();
  EXPECT_EQ(stored_version(), "1.1");
  EXPECT_TRUE(dialog->removed());
}

// Every failure: one report naming the address, status, reason and bytes, the failure text
// with CLOSE, the bar at 0 %, nothing stored, no zip left and the documents as they were.
struct FailureCase {
  const char* name;
  // A function and not a ready reply, because the parameters are listed before a fixture exists,
  // while building a bundle needs the folder that SetUp makes.
  std::function<http::Reply(GameDownload&)> reply;
  // A piece of text the report must contain, which ties the failure to its cause and not just to
  // some failure.
  const char* in_report;
};
// gtest finds this by the argument's namespace and uses it to print a case by name; without it the
// struct would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class GameDownloadFailure : public GameDownload,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GameDownloadFailure, ReportsShowsFailureAndChangesNothing) {
  // Lays down an older install, an unrelated file and the stored version 1.0, so that a failed
  // update can be seen to leave a working title as it was.
  fs::create_directories(docs_ / "bayrunner");
  std::ofstream(docs_ / "bayrunner" / "old.txt") << "1.0";
  std::ofstream(docs_ / "keep.txt") << "unrelated";
  platform::prefs::save(json{{"bayrunner.version", "1.0"}});
  // Taken after all the files are written and before the download. The comparison later covers
  // names left over, such as the zip, as well as files changed.
  const auto before = folder_snapshot(docs_);
  host(GetParam().reply(*this));
  auto dialog = open();
  press(text_of("OK_BUTTON"));
  advance(1000);
  settle();

  auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  const std::string message = sent[0].value("message", "");
  EXPECT_EQ(sent[0].value("id", ""), "dev-1");
  EXPECT_NE(message.find("https://game.example.test/assets/game/bayrunner-1.1.zip"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find(GetParam().in_report), std::string::npos) << message;
  EXPECT_NE(message.find("bytes"), std::string::npos) << message;
  EXPECT_FALSE(dialog->removed());
  EXPECT_TRUE(find_text(text_of("DOWNLOAD_FAILURE")));
  EXPECT_TRUE(find_text(text_of("CLOSE_BUTTON")));
  EXPECT_FALSE(find_text(text_of("CANCEL_BUTTON")));
  EXPECT_TRUE(find_text("0%"));
  EXPECT_EQ(stored_version(), "1.0");
  EXPECT_EQ(folder_snapshot(docs_), before);
  EXPECT_FALSE(launched());

  press(text_of("CLOSE_BUTTON"));
  EXPECT_TRUE(dialog->removed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDownloadFailure,
    ::testing::Values(
        FailureCase{"not_found", [](GameDownload&) { return http::Reply::answer("", 404); },
                    "status 404"},
        FailureCase{"server_error", [](GameDownload&) { return http::Reply::answer("oops", 500); },
                    "status 500"},
        FailureCase{"refused", [](GameDownload&) { return http::Reply::refuse(); }, "refused"},
        FailureCase{"cut_off",
                    [](GameDownload& t) {
                      // The host promises the full length but breaks off after 40 bytes, so the
                      // report must give both the bytes received and the size expected.
                      http::Reply r = http::Reply::answer(t.good_bundle()).in_steps(4, 10);
                      r.cut_after = 40;
                      return r;
                    },
                    "bytes 40 of"},
        FailureCase{"not_a_zip",
                    [](GameDownload&) { return http::Reply::answer("<html>not here</html>"); },
                    "unzip"},
        FailureCase{"corrupt",
                    [](GameDownload& t) {
                      std::string b = t.bundle({{"bayrunner/data.txt", std::string(4000, 'q')}});
                      // A zip's local header has 30 fixed bytes and the name here is 18 long, so
                      // bytes 40 to 59 start inside the name and run past it. XOR with a non-zero
                      // value changes each of them.
                      for (std::size_t i = 40; i < 60; ++i) b[i] = static_cast<char>(b[i] ^ 0x5a);
                      return http::Reply::answer(b);
                    },
                    "unzip"},
        FailureCase{"dot_dot",
                    [](GameDownload& t) {
                      // The first entry is a good one, so the check on the documents also proves
                      // that nothing of a refused bundle is left. The second starts with the right
                      // folder but climbs two levels, ending beside the documents folder.
                      return http::Reply::answer(
                          t.bundle({{"bayrunner/a.txt", "x"}, {"bayrunner/../../evil.txt", "x"}}));
                    },
                    "'..'"},
        FailureCase{"outside_its_folder",
                    [](GameDownload& t) {
                      // keep.txt already exists in the documents with other content. Were the
                      // entry written, the comparison of the folder would show it.
                      return http::Reply::answer(
                          t.bundle({{"bayrunner/a.txt", "x"}, {"keep.txt", "replaced"}}));
                    },
                    "outside the folder bayrunner/"},
        FailureCase{
            "link",
            [](GameDownload& t) {
              // The entry's own path is inside the title's folder, so the path rules would pass
              // it. It is refused for being a link.
              return http::Reply::answer(t.bundle({{"bayrunner/link", "/etc", ZipEntry::Symlink}}));
            },
            "link"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameDownload, ReportIsCutToAThousandCharacters) {
  app::parameter().assetsUrl = "https://game.example.test/" + std::string(1500, 'a');
  // The longer address no longer matches kBundlePath, so any path is answered. The address alone
  // is over the limit, which makes the cut certain.
  net().route_any([](const http::RecordedRequest&) { return http::Reply::answer("", 404); });
  open();
  press(text_of("OK_BUTTON"));
  advance(0);
  auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  // The limit counts characters and not bytes, hence text_length and not size().
  EXPECT_EQ(app::util::functions::text_length(sent[0].value("message", "")), 1000u);
}

TEST_F(GameDownload, CancelStopsTheDownloadAndClosesWithNothingStored) {
  host(http::Reply::answer(good_bundle()).in_steps(5, 100));
  auto dialog = open();
  press(text_of("OK_BUTTON"));
  // Two of the five parts have arrived, so the download is under way. The X of the offer has gone
  // by then and CANCEL takes its place.
  advance(150);
  EXPECT_FALSE(find_source("assets/general/x-button-default.png"));
  press(text_of("CANCEL_BUTTON"));
  EXPECT_TRUE(dialog->removed());
  // The transfer itself is stopped, not merely ignored. The long advance after it shows that no
  // later part brings the install back.
  EXPECT_EQ(http::in_flight(), 0u);
  advance(1000);
  settle();
  EXPECT_FALSE(stored_version());
  EXPECT_FALSE(fs::exists(docs_ / "bayrunner"));
  EXPECT_FALSE(fs::exists(docs_ / "bayrunner-1.1.zip"));
  EXPECT_FALSE(launched());
  EXPECT_TRUE(reports().empty());
}

TEST_F(GameDownload, UnpackingEndingAfterCancelKeepsFolderAndVersionButLaunchesNothing) {
  host(http::Reply::answer(good_bundle()));
  auto dialog = open();
  press(text_of("OK_BUTTON"));
  // The reply comes in one piece, so this brings the whole bundle. CANCEL is still offered while
  // the worker unpacks, and pressing it closes the dialog without stopping that work.
  advance(0);  // downloaded; the unpacking runs
  ASSERT_TRUE(find_text(text_of("CANCEL_BUTTON")));
  press(text_of("CANCEL_BUTTON"));
  EXPECT_TRUE(dialog->removed());
  settle();
  advance(500);
  // The finished unpacking is kept, so the title counts as installed and need not be fetched
  // again. Only the launch is tied to the dialog.
  EXPECT_EQ(stored_version(), "1.1");
  EXPECT_TRUE(fs::is_directory(docs_ / "bayrunner"));
  EXPECT_FALSE(fs::exists(docs_ / "bayrunner-1.1.zip"));
  EXPECT_FALSE(launched());
  EXPECT_TRUE(data->game->is_null());
}

TEST_F(GameDownload, XClosesTheOfferWithoutSendingAnything) {
  auto dialog = open();
  auto x = find_source("assets/general/x-button-default.png");
  ASSERT_TRUE(x) << dump();
  tap(*x);
  EXPECT_TRUE(dialog->removed());
  EXPECT_TRUE(net().requests().empty());
}

TEST_F(GameDownload, RecordsWithUnsafeKeysOpenNothing) {
  for (const json& bad :
       {json{{"index", "../bayrunner"}, {"version", "1.0"}},
        json{{"index", "bayrunner"}, {"version", "../1.0"}},
        json{{"index", "BayRunner"}, {"version", "1.0"}},
        json{{"index", "bayrunner"}, {"version", nullptr}},
        json{{"index", "bay runner"}, {"version", "1.0"}}, json{{"version", "1.0"}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_FALSE(gd::valid_title(bad));
    EXPECT_FALSE(gd::download_dialog(*data, bad));
    EXPECT_FALSE(gd::installed(bad));
  }
  EXPECT_TRUE(net().requests().empty());
  // The counterpart: a well-formed title passes, so the refusals above are not simply the answer
  // to everything.
  EXPECT_TRUE(gd::valid_title(game_));
}

TEST_F(GameDownload, InstalledNeedsTheFolderAndTheMatchingVersion) {
  struct Case {
    const char* name;
    bool folder;
    bool file_instead;
    std::optional<std::string> version;
    bool installed;
  };
  for (const Case& c :
       {Case{"both", true, false, "1.1", true}, Case{"older_version", true, false, "1.0", false},
        Case{"no_version", true, false, std::nullopt, false},
        Case{"no_folder", false, false, "1.1", false},
        Case{"a_file_named_so", false, true, "1.1", false}}) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left. A leftover folder would stop the plain file of the last
    // case from being made.
    fs::remove_all(docs_ / "bayrunner");
    if (c.folder) fs::create_directories(docs_ / "bayrunner");
    if (c.file_instead) std::ofstream(docs_ / "bayrunner") << "x";
    // Written in every round, so the version saved by the case before cannot decide this one.
    platform::prefs::save(json{{"bayrunner.version", c.version ? json(*c.version) : json("")}});
    EXPECT_EQ(gd::installed(game_), c.installed);
  }
}

TEST_F(GameDownload, PackagedBundlesUnpackFromTheResourceFolder) {
  make_zip(resources_ / "bayrunner-1.0.zip", {{"bayrunner/README.txt", "packaged"}});
  // The second bundle has an entry that leads out of its folder, so one bundle succeeds and one
  // fails in the same run and neither may affect the other.
  make_zip(resources_ / "orbitkeno-1.0.zip", {{"orbitkeno/../x.txt", "hostile"}});
  std::vector<std::pair<std::string, gd::Unpacked>> ended;
  for (std::string_view file : gd::kPackagedBundles)
    gd::unpack_packaged(file, [&ended, file](gd::Unpacked u) { ended.emplace_back(file, u); });
  // The outcome never arrives during the call itself, even for work that is quick to end. Callers
  // can finish their own set-up first.
  EXPECT_TRUE(ended.empty());
  settle();
  ASSERT_EQ(ended.size(), 2u);
  // The workers may end in either order, so the results are looked up by file name and not by
  // position.
  std::map<std::string, gd::Unpacked> by_file(ended.begin(), ended.end());
  EXPECT_EQ(by_file["bayrunner-1.0.zip"], gd::Unpacked::Done);
  EXPECT_EQ(by_file["orbitkeno-1.0.zip"], gd::Unpacked::Failed);
  EXPECT_EQ(read(docs_ / "bayrunner/README.txt"), "packaged");
  // The version comes from the file's name: "bayrunner-1.0.zip" is stored as bayrunner.version
  // with the value 1.0. A failed bundle stores no version.
  EXPECT_EQ(stored_version(), "1.0");
  EXPECT_FALSE(platform::prefs::read("orbitkeno.version"));
  EXPECT_TRUE(fs::exists(resources_ / "bayrunner-1.0.zip"));  // the app's own copy stays
  advance(0);
  auto sent = reports();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("message", ""), "packaged game unzip error/scene.lobby.");
  EXPECT_EQ(sent[0].value("version", ""), app::parameter().version);
}

TEST_F(GameDownload, TheBuildShipsBothPackagedBundlesBesideTheProgram) {
  // Replaces the folder settings of SetUp and leaves the resource folder open, so the bundles of
  // the real build are used. Documents still go to the test's folder.
  platform::files::FolderOptions folders;
  folders.documents = docs_;
  platform::files::configure(folders);  // the resource folder found beside the program
  std::vector<gd::Unpacked> ended;
  for (std::string_view file : gd::kPackagedBundles)
    gd::unpack_packaged(file, [&ended](gd::Unpacked u) { ended.push_back(u); });
  settle();
  EXPECT_EQ(ended, std::vector<gd::Unpacked>(2, gd::Unpacked::Done));
  for (const char* index : {"bayrunner", "orbitkeno"}) {
    SCOPED_TRACE(index);
    auto v = platform::prefs::read(std::string(index) + ".version");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, "1.0");
    EXPECT_TRUE(fs::is_directory(docs_ / index / "audio"));
    EXPECT_TRUE(fs::is_regular_file(docs_ / index / "README.txt"));
    EXPECT_TRUE(gd::installed(json{{"index", index}, {"version", "1.0"}}));
  }
  advance(0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(GameDownload, PackagedResultIsRecordedEvenWhenItsOwnerHasEnded) {
  make_zip(resources_ / "bayrunner-1.0.zip", {{"bayrunner/README.txt", "packaged"}});
  bool called = false;
  {
    // The owner ends with this block, before settle() delivers the result. The callback is then
    // dropped, as it may refer to things that are gone, but the version is recorded all the same.
    platform::Lifetime owner;
    gd::unpack_packaged(
        "bayrunner-1.0.zip", [&](gd::Unpacked) { called = true; }, &owner);
  }
  settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(stored_version(), "1.0");
}

TEST_F(GameDownload, PackagedNameNotOfTheBundleFormFailsLater) {
  std::vector<gd::Unpacked> ended;
  // One name has no version, one has a folder part and one the wrong ending. Each fails through
  // the callback like a broken bundle, so callers have a single path for errors, and each is
  // reported.
  for (std::string_view bad : {"bayrunner.zip", "../bayrunner-1.0.zip", "bayrunner-1.0.tar"})
    gd::unpack_packaged(bad, [&](gd::Unpacked u) { ended.push_back(u); });
  EXPECT_TRUE(ended.empty());
  settle();
  EXPECT_EQ(ended, std::vector<gd::Unpacked>(3, gd::Unpacked::Failed));
  EXPECT_EQ(reports().size(), 3u);
}

}  // namespace

namespace {

// Pictures of the download dialog for review: written only when BRIMVALE_SHOTS_DIR names a
// folder, skipped otherwise.
class DownloadShots : public GameDownload {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    // Returns from SetUp before the base part has made the folders. gtest skips the test's body
    // but still runs TearDown, which must therefore not depend on them.
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    GameDownload::SetUp();
  }
  void shot(const std::string& name) {
    auto& r = renderer();
    // Draws the stage as it is now. The tests run a few frames before this so that the latest
    // state has reached the screen objects.
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(DownloadShots, AtFortyPercentAndFailed) {
  // Ten steps: the fourth shows 40 % of the bytes.
  host(http::Reply::answer(std::string(1000, 'z')).in_steps(10, 100));
  open();
  press(text_of("OK_BUTTON"));
  // Parts at 0, 100, 200 and 300 ms have come: 400 of 1000 bytes.
  advance(300);
  frames(2);
  shot("download_40");
  advance(700);  // the rest comes; it is no zip, so the unpacking fails
  settle();
  frames(2);
  shot("download_failed");
}

}  // namespace

namespace {

namespace tut = app::view::tutorial;

std::string tutorial_step_shown() {
  const auto& v = tut::module().view;
  // The module can still hold a view that has left the stage, so removed() is checked as well. An
  // empty text means that no step is showing.
  return v && !v->removed() ? v->name : "";
}

TEST_F(GameDownload, ClosedWithoutLaunchingTheTutorialsTitleStepShowsAgain) {
  host(http::Reply::answer("missing", 404));
  // The round without a tutorial comes first, because init() starts one that lasts until
  // destroy(). The click flag is set in both rounds, so the running tutorial alone makes the
  // difference.
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running);
    if (running) tut::init();
    tut::module().meadow_click = true;
    auto dialog = open();
    press(text_of("OK_BUTTON"));
    advance(1000);
    settle();
    press(text_of("CLOSE_BUTTON"));
    EXPECT_TRUE(dialog->removed());
    EXPECT_EQ(tutorial_step_shown(), running ? "tutorial.lobby2.slots2_start" : "");
  }
  tut::destroy();
}

TEST_F(GameDownload, ALaunchRemovesTheTutorialsStepAndShowsNoOther) {
  host(http::Reply::answer(good_bundle()));
  tut::init();
  tut::module().meadow_click = true;
  tut::steps(*data, nullptr, "lobby2", "slots2_start");
  // Makes sure the step is really showing. Otherwise the empty text at the end would prove nothing
  // about its removal.
  ASSERT_EQ(tutorial_step_shown(), "tutorial.lobby2.slots2_start");
  auto dialog = open();
  press(text_of("OK_BUTTON"));
  advance(1000);
  settle();
  // Gives the change of scene time to finish, and a step that was wrongly brought back time to
  // appear.
  advance(1000);
  EXPECT_TRUE(launched());
  EXPECT_EQ(tutorial_step_shown(), "");
}

}  // namespace
