// A title's files under its bundle folder, and sounds loaded once per path.

#include "engine/game_core/title_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/app_fixture.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "support/test_folder.hpp"
#include "support/test_support.hpp"

namespace {

namespace core = app::engine::game_core;
namespace audio = platform::audio;

// Gives each test its own temporary folder as the app's storage and an audio backend that only
// records. The folder sits in an optional because it is built in SetUp and not with the fixture;
// it outlives TearDown, so files are reconfigured while it still exists.
class TitleFiles : public app_test::AppTest {
 protected:
  void SetUp() override {
    folder_.emplace("brimvale-title-files");
    test_support::use_folders_in(folder_->path());
    ASSERT_TRUE(audio::init(audio::Backend::Recording));
  }
  void TearDown() override {
    audio::quit();
    platform::files::configure({});
  }

 private:
  std::optional<test_support::TestFolder> folder_;
};

TEST_F(TitleFiles, AFileLiesInsideItsTitlesFolderOrIsNothing) {
  EXPECT_EQ(core::title_file("pelmora", "audio/intro.mp3"),
            platform::files::documents_folder() / "pelmora" / "audio/intro.mp3");
  struct Case {
    const char* title;
    const char* relative;
  };
  // One rule per row: a title with a capital, with a climb, empty or with a slash, then a relative
  // path that climbs, is absolute or is empty. The good half of each pair is harmless, so only the
  // other half can cause the refusal.
  const Case refused[] = {{"Pelmora", "a.png"}, {"../pelmora", "a.png"}, {"", "a.png"},
                          {"a/b", "a.png"},     {"pelmora", "../x.png"}, {"pelmora", "/etc/x"},
                          {"pelmora", ""}};
  for (const auto& c : refused)
    EXPECT_EQ(core::title_file(c.title, c.relative), std::nullopt) << c.title << " " << c.relative;
}

// The folders are looked at once per visit: a title folder that changes meanwhile is seen
// after the answers are forgotten, as the next visit does.
TEST_F(TitleFiles, AnAnswerIsKeptUntilTheNextVisit) {
  namespace fs = std::filesystem;
  const fs::path docs = platform::files::documents_folder();
  test_support::TestFolder outside("brimvale-title-files-outside");
  // The title folder is a link that leads out of the documents folder, so the first answer is
  // nothing. That answer survives the swap for a real folder until forget_title_files drops it.
  fs::create_directory_symlink(outside.path(), docs / "pelmora");
  EXPECT_EQ(core::title_file("pelmora", "a.png"), std::nullopt);
  fs::remove(docs / "pelmora");
  fs::create_directory(docs / "pelmora");
  EXPECT_EQ(core::title_file("pelmora", "a.png"), std::nullopt);
  core::forget_title_files();
  EXPECT_EQ(core::title_file("pelmora", "a.png"), docs / "pelmora" / "a.png");
}

TEST_F(TitleFiles, ASoundIsLoadedOncePerPathAndNoPathIsSilent) {
  core::SoundCache cache;
  const auto a = cache.sound("x/a.mp3");
  ASSERT_TRUE(a);
  EXPECT_EQ(cache.sound("x/a.mp3"), a);
  EXPECT_NE(cache.sound("x/b.mp3"), a);
  EXPECT_EQ(cache.sound(""), nullptr);
}

}  // namespace
