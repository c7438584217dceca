// Painted stand-ins kept on disk: read back on a later run, painted again when anything that
// decides their pixels changed or the kept file is damaged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/standin.hpp"
#include "support/test_folder.hpp"

using namespace platform;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPath = "test/image/panel-wide.png";

// A resource root whose rule table paints kPath as a panel of `colour`.
void write_table(const fs::path& root, const std::string& colour) {
  fs::create_directories(root / "assets");
  std::ofstream(root / "assets" / "standin.json")
      << R"({"rules": [{"match": "test/image/panel-{name}.png", "kind": "panel", "colour": ")"
      << colour << R"(", "border": true, "label": "{name}"}]})";
}

std::vector<fs::path> kept_files(const fs::path& folder) {
  std::vector<fs::path> out;
  // With the error code, a folder that does not exist gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
  return out;
}

// Sets up a resource root with a blue panel rule and a cache path beside it. The cache is off
// until keep_painted() is called, which run() does for its own Platform.
class StandinDiskCache : public ::testing::Test {
 protected:
  StandinDiskCache() : folder_("standin-cache") {
    write_table(root(), "#3050a0");
    set_resource_root(root().string());
  }
  fs::path root() const { return folder_.path() / "resources"; }
  fs::path cache() const { return folder_.path() / "cache"; }

  // Paints kPath as a run of the program would: a Platform of its own, the cache turned on.
  struct Run {
    std::vector<std::uint8_t> pixels;
    standin::PaintCounts counts;
  };
  // The Platform lives only for this call, so nothing but the disk links one run to the next and
  // the counts cover this run alone. The root is set again here for the new Platform.
  Run run(int w = 120, int h = 80, int version = standin::kPainterVersion) {
    Platform own(PlatformOptions{Clock::Virtual});
    set_resource_root(root().string());
    standin::keep_painted(cache(), version);
    Run r;
    r.pixels = standin::paint_pixels(kPath, w, h);
    r.counts = standin::paint_counts();
    return r;
  }

  test_support::TestFolder folder_;
};

TEST_F(StandinDiskCache, ALaterRunReadsThePictureBackInsteadOfPaintingIt) {
  const Run first = run();
  EXPECT_EQ(first.counts.painted, 1u);
  EXPECT_EQ(first.counts.read_back, 0u);
  // Four bytes per pixel.
  ASSERT_EQ(first.pixels.size(), 120u * 80 * 4);

  const Run second = run();
  EXPECT_EQ(second.counts.painted, 0u);
  EXPECT_EQ(second.counts.read_back, 1u);
  EXPECT_EQ(second.pixels, first.pixels);
  EXPECT_EQ(kept_files(cache()).size(), 1u);
}

TEST_F(StandinDiskCache, FilesAreNamedByADigestNeverByThePath) {
  run();
  const std::regex digest_name("[0-9a-f]{64}\\.px");
  const auto files = kept_files(cache());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0].filename().string(), digest_name)) << files[0];
  // Only the owner may read, write or enter the folder; the mask leaves out bits other than the
  // plain permissions.
  EXPECT_EQ(fs::status(cache()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(StandinDiskCache, AnotherSizeRuleOrPainterVersionIsPaintedAfresh) {
  const Run first = run();
  ASSERT_EQ(first.counts.painted, 1u);

  // Each of these misses the kept picture and paints (and keeps) its own.
  EXPECT_EQ(run(96, 80).counts.painted, 1u) << "another size";
  EXPECT_EQ(run(120, 80, standin::kPainterVersion + 1).counts.painted, 1u) << "a newer painter";
  write_table(root(), "#a03050");
  const Run changed = run();
  EXPECT_EQ(changed.counts.painted, 1u) << "a changed rule";
  EXPECT_NE(changed.pixels, first.pixels);
  // The first picture, another size, a newer painter and a changed rule: each has its own file,
  // and none replaces another.
  EXPECT_EQ(kept_files(cache()).size(), 4u);

  // The first rule again: its picture is still there.
  write_table(root(), "#3050a0");
  const Run back = run();
  EXPECT_EQ(back.counts.read_back, 1u);
  EXPECT_EQ(back.pixels, first.pixels);
}

TEST_F(StandinDiskCache, ADamagedOrShortFileIsIgnoredAndPaintedAgain) {
  const Run first = run();
  const auto files = kept_files(cache());
  ASSERT_EQ(files.size(), 1u);
  const fs::path file = files[0];
  // Every case below measures its damage from this size, which holds because the picture is
  // painted again and kept whole between cases.
  const auto size = fs::file_size(file);

  struct Damage {
    const char* name;
    std::function<void()> apply;
  };
  const Damage cases[] = {
      {"a pixel flipped",
       [&] {
         // Opening for both reading and writing keeps the content; writing alone would empty the
         // file first.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         // The middle of the file lies among the pixels, and the length stays the same, so the
         // size alone cannot give the damage away.
         f.seekp(static_cast<std::streamoff>(size / 2));
         f.put('\x5a');
       }},
      {"cut short", [&] { fs::resize_file(file, size - 7); }},
      {"only a head", [&] { fs::resize_file(file, 40); }},
      {"empty", [&] { fs::resize_file(file, 0); }},
      {"other bytes of the same length",
       [&] { std::ofstream(file, std::ios::binary) << std::string(size, 'x'); }},
      {"a folder in its place",
       [&] {
         // The path is then taken by something that cannot be opened as a file, so reading and
         // keeping both fail, yet the pixels must still come back.
         fs::remove(file);
         fs::create_directory(file);
       }},
  };
  for (const Damage& d : cases) {
    d.apply();
    const Run again = run();
    EXPECT_EQ(again.counts.read_back, 0u) << d.name;
    EXPECT_EQ(again.counts.painted, 1u) << d.name;
    EXPECT_EQ(again.pixels, first.pixels) << d.name;
    // The folder has to go before a picture can be kept under this name again. In the other cases
    // the run above has already replaced the file.
    if (fs::is_directory(file)) fs::remove(file);
    // Painted again and kept whole: the next run reads it back.
    run();
    // The run before this one may paint or read back, depending on the case; this one must read
    // back.
    const Run mended = run();
    EXPECT_EQ(mended.counts.read_back, 1u) << d.name;
    EXPECT_EQ(mended.pixels, first.pixels) << d.name;
  }
}

TEST_F(StandinDiskCache, AFolderPastItsBudgetLetsTheOldestGo) {
  {
    PlatformOptions options{Clock::Virtual};
    // Room for two 100 x 100 pictures and their heads, not three.
    options.art_cache.disk_budget_bytes = 2 * (100 * 100 * 4 + 200);
    Platform own(options);
    set_resource_root(root().string());
    standin::keep_painted(cache());
    for (const char* path :
         {"test/image/panel-a.png", "test/image/panel-b.png", "test/image/panel-c.png"})
      EXPECT_FALSE(standin::paint_pixels(path, 100, 100).empty());
    // The budget is 80,400 bytes and each picture has 40,000 bytes of pixels, so a third would
    // need at least 120,000.
    EXPECT_EQ(kept_files(cache()).size(), 2u);
  }
}

// Same steps as run() but without keep_painted().
TEST_F(StandinDiskCache, WithoutAFolderNothingIsKept) {
  Platform own(PlatformOptions{Clock::Virtual});
  set_resource_root(root().string());
  EXPECT_FALSE(standin::paint_pixels(kPath, 64, 64).empty());
  EXPECT_FALSE(standin::paint_pixels(kPath, 64, 64).empty());
  // The second request in the same Platform paints again too: paint_pixels() does not reuse the
  // earlier result from memory.
  EXPECT_EQ(standin::paint_counts().painted, 2u);
  EXPECT_FALSE(fs::exists(cache()));
}

}  // namespace
