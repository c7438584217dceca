// Bundle extraction: a good bundle lands whole; hostile bundles change nothing anywhere.

#include "platform/zip.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/runtime.hpp"
#include "support/names.hpp"
#include "support/test_folder.hpp"
#include "support/zip_maker.hpp"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using test_support::folder_snapshot;
using test_support::make_zip;
using test_support::test_tag;
using test_support::ZipEntry;

// A source of `size` zero bytes made on the fly, so huge entries cost no memory.
struct Zeros {
  zip_uint64_t size;
  zip_uint64_t offset = 0;
};

// libzip calls this once for each step of reading a source, with cmd naming the step and the
// return value depending on it: a byte count for READ, 0 for success, -1 for failure.
zip_int64_t zeros_callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* z = static_cast<Zeros*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      // Starting again from 0 lets libzip open the source more than once.
      z->offset = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Gives no more than what is left. With size 10, offset 8 and len 4 it returns 2, and the
      // next call returns 0, which libzip takes as the end of the data.
      zip_uint64_t n = std::min(len, z->size - z->offset);
      std::memset(data, 0, n);
      z->offset += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = z->size;
      // Marks the size as the one field that is filled in; libzip ignores fields whose bit isn't
      // set.
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      // libzip sends this command last, when it lets go of the source, so the object made with new
      // in make_zero_zip ends here.
      delete z;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Tells libzip which commands are handled. The list has no length, so the -1 must close it.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

void make_zero_zip(const fs::path& file, zip_uint64_t size) {
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  zip_source_t* src = zip_source_function(za, zeros_callback, new Zeros{size});
  zip_int64_t index = zip_file_add(za, "big/zeros.bin", src, 0);
  ASSERT_GE(index, 0);
  // Level 1 is the quickest, and zeros shrink to very little even so, which keeps the archive
  // small on disk.
  zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  // Only closing reads the source and writes the file, so an error in the callback shows up here.
  ASSERT_EQ(zip_close(za), 0);
}

// Returns the file's exact bytes. A missing file gives an empty string, so comparing with a
// non-empty text also checks that the file exists.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each test gets a folder with two parts: docs, where bundles are unpacked, and src, where
// archives lie. extract() works on another thread and posts its result, so a test has to join the
// workers and then run the posted calls to see it.
class Unzip : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime().use_virtual_clock();
    root_ = fs::temp_directory_path() /
            ("brimvale-zip-" + std::to_string(::getpid()) + "-" + test_tag());
    fs::remove_all(root_);
    docs_ = root_ / "docs";
    fs::create_directories(docs_ / "bayrunner");
    fs::create_directories(root_ / "src");
    // Stands for an earlier release of the bundle. A good extraction must remove it, and a failed
    // one must leave it alone.
    std::ofstream(docs_ / "bayrunner" / "old.txt") << "version 0.9";
    // Lies beside the bundle's folder, so it shows whether an extraction touches anything other
    // than its own top-level names.
    std::ofstream(docs_ / "keep.txt") << "unrelated";
    // Remembered so that unpack() can check that the callback runs on this thread and not on a
    // worker.
    main_thread_ = std::this_thread::get_id();
  }
  void TearDown() override {
    // A worker may still be writing below root_, so it has to end before the folder is deleted.
    zip::join_workers();
    fs::remove_all(root_);
  }

  // Extracts and waits for the result on the event thread.
  zip::ExtractResult unpack(const fs::path& archive, zip::ExtractOptions options = {}) {
    // The callback writes to these locals, so the join and the run of posted calls below must both
    // be over before this method returns.
    std::optional<zip::ExtractResult> result;
    int calls = 0;
    zip::extract(
        archive, docs_,
        [&](const zip::ExtractResult& r) {
          EXPECT_EQ(std::this_thread::get_id(), main_thread_);
          result = r;
          ++calls;
        },
        options);
    EXPECT_FALSE(result);  // never reported inside the call
    // The order matters: once the workers have ended, their results have been posted, and
    // run_posted() can deliver them. The other way round, a result could be posted too late to be
    // seen.
    zip::join_workers();
    runtime().run_posted();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(zip::running(), 0u);
    // Without a result, a made-up error is returned, so the caller's checks go on without reading
    // an empty optional.
    return result.value_or(zip::ExtractResult{true, "no result"});
  }

  fs::path root_;
  fs::path docs_;
  std::thread::id main_thread_;
};

TEST_F(Unzip, GoodBundleReplacesItsFolderWholeAndKeepsTheRest) {
  // The length is given because the text has two zero bytes in the middle; taken as a plain C
  // string it would end after four characters.
  std::string png("\x89PNG\0\0\x01\x02", 8);
  fs::path archive = root_ / "src" / "bayrunner-1.0.zip";
  make_zip(archive, {{"bayrunner/", "", ZipEntry::Folder},
                     {"bayrunner/config.json", "{\"lines\":25}"},
                     {"bayrunner/images/reel.png", png},
                     {"./bayrunner/sounds/", "", ZipEntry::Folder},
                     {"bayrunner-notes.txt", "top-level file"}});
  zip::ExtractResult r = unpack(archive);
  ASSERT_FALSE(r.is_error) << r.error;
  // Folder entries count as well: two folders and three files.
  EXPECT_EQ(r.entries, 5u);
  // Only file contents count: 12 for the JSON text, 8 for the image and 14 for the note.
  EXPECT_EQ(r.bytes, 12u + 8u + 14u);
  EXPECT_EQ(read(docs_ / "bayrunner/config.json"), "{\"lines\":25}");
  EXPECT_EQ(read(docs_ / "bayrunner/images/reel.png"), png);
  EXPECT_TRUE(fs::is_directory(docs_ / "bayrunner/sounds"));
  EXPECT_EQ(read(docs_ / "bayrunner-notes.txt"), "top-level file");
  // The top-level folder is replaced as a whole and not merged, so files that only the old release
  // had are gone.
  EXPECT_FALSE(fs::exists(docs_ / "bayrunner/old.txt"));
  EXPECT_EQ(read(docs_ / "keep.txt"), "unrelated");
  // Nothing of the staging is left.
  for (const auto& e : fs::directory_iterator(docs_))
    EXPECT_NE(e.path().filename().string().rfind(".brimvale", 0), 0u) << e.path();
}

TEST_F(Unzip, ArchiveInsideTheDocumentsFolderUnpacksBesideItself) {
  // The archive lies in the very folder it is unpacked into, and must survive that.
  fs::path archive = docs_ / "orbitkeno-1.0.zip";
  make_zip(archive, {{"orbitkeno/config.json", "{}"}});
  zip::ExtractResult r = unpack(archive);
  ASSERT_FALSE(r.is_error) << r.error;
  EXPECT_EQ(read(docs_ / "orbitkeno/config.json"), "{}");
  EXPECT_TRUE(fs::exists(archive));
}

// The reason is matched as a part of the error text, so a bundle refused for some other cause
// doesn't pass.
struct HostileCase {
  const char* name;
  std::vector<ZipEntry> entries;
  const char* reason;  // part of the error text
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileUnzip : public Unzip, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileUnzip, FailsWholeAndChangesNothing) {
  fs::path archive = root_ / "src" / "bad.zip";
  std::vector<ZipEntry> entries = GetParam().entries;
  // The table is built before the test folder is known, so the absolute path is a marker that is
  // swapped here. "@ROOT@/evil.txt" becomes a path inside root_, where the snapshot would notice a
  // written file.
  for (ZipEntry& e : entries) {
    std::string::size_type at = e.name.find("@ROOT@");
    if (at != std::string::npos) e.name.replace(at, 6, root_.string());
  }
  make_zip(archive, entries);
  // Taken after the archive is written and over the whole of root_, so a file that lands outside
  // docs but inside root_ also counts as a change.
  auto before = folder_snapshot(root_);
  zip::ExtractResult r = unpack(archive);
  EXPECT_TRUE(r.is_error);
  EXPECT_NE(r.error.find(GetParam().reason), std::string::npos) << r.error;
  EXPECT_EQ(folder_snapshot(root_), before);
}

// Several rows put a good entry before the bad one. This shows that a bundle is refused whole, and
// that the entries before the fault don't stay behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileUnzip,
    ::testing::Values(
        HostileCase{"dot_dot", {{"bayrunner/a.txt", "ok"}, {"../evil.txt", "x"}}, "'..'"},
        HostileCase{"dot_dot_deep", {{"bayrunner/../../evil.txt", "x"}}, "'..'"},
        HostileCase{"dot_dot_at_end", {{"bayrunner/..", "x"}}, "'..'"},
        HostileCase{"absolute", {{"bayrunner/a.txt", "ok"}, {"@ROOT@/evil.txt", "x"}}, "absolute"},
        HostileCase{"backslash", {{"bayrunner\\..\\..\\evil.txt", "x"}}, "backslash"},
        HostileCase{"backslash_in_file_name", {{"bayrunner/a\\b.txt", "x"}}, "backslash"},
        HostileCase{"drive_letter", {{"C:/evil.txt", "x"}}, "drive letter"},
        HostileCase{"drive_relative", {{"c:evil.txt", "x"}}, "drive letter"},
        HostileCase{"symlink",
                    {{"bayrunner/a.txt", "ok"}, {"bayrunner/link", "../../..", ZipEntry::Symlink}},
                    "link"},
        HostileCase{"device", {{"bayrunner/tty", "", ZipEntry::CharDevice}}, "device"},
        HostileCase{"fifo", {{"bayrunner/pipe", "", ZipEntry::Fifo}}, "device"},
        HostileCase{"platform_file", {{".brimvale-preferences.sqlite", "x"}}, "platform file"},
        HostileCase{
            "file_then_folder", {{"bayrunner", "a file"}, {"bayrunner/a.txt", "x"}}, "folder"},
        HostileCase{"same_name_twice",
                    {{"bayrunner/a.txt", "ok"}, {"bayrunner/./a.txt", "x"}},
                    "same name"},
        HostileCase{"name_of_4000_characters",
                    {{"bayrunner/a.txt", "ok"}, {"bayrunner/" + std::string(4000, 'n'), "x"}},
                    "longer than 255 bytes"},
        HostileCase{"path_longer_than_the_system_takes",
                    {{"bayrunner/a.txt", "ok"},
                     {[] {
                        // Each part has at most 250 characters, so no single name is too long. The
                        // whole is 9 + 20 * 251 + 6 = 5035 characters, more than the 4096 that
                        // Linux takes for a path.
                        std::string name = "bayrunner";
                        for (int i = 0; i < 20; ++i) name += "/" + std::string(250, 'd');
                        return name + "/x.txt";
                      }(),
                      "x"}},
                    "too long"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bundle held to one folder: its entries must all lie under it.
struct RootCase {
  const char* name;
  std::vector<ZipEntry> entries;
  bool ok;
};
void PrintTo(const RootCase& c, std::ostream* os) {
  *os << c.name;
}

class RootedUnzip : public Unzip, public ::testing::WithParamInterface<RootCase> {};

// With a root set, one entry outside it fails the whole bundle, even if that entry would be fine
// without a root.
TEST_P(RootedUnzip, EntriesOutsideTheRootFailTheWholeBundle) {
  fs::path archive = root_ / "src" / "bayrunner-1.1.zip";
  make_zip(archive, GetParam().entries);
  auto before = folder_snapshot(root_);
  zip::ExtractOptions o;
  o.root = "bayrunner";
  zip::ExtractResult r = unpack(archive, o);
  if (GetParam().ok) {
    EXPECT_FALSE(r.is_error) << r.error;
    // The rooted bundle replaces its folder just as an unrooted one does, so the old release's
    // file is gone.
    EXPECT_FALSE(fs::exists(docs_ / "bayrunner/old.txt"));
  } else {
    EXPECT_TRUE(r.is_error);
    EXPECT_NE(r.error.find("outside the folder bayrunner/"), std::string::npos) << r.error;
    EXPECT_EQ(folder_snapshot(root_), before);
  }
}

// "bayrunner2/a.txt" begins with the root's letters but is another folder, so whole path parts
// must be compared. A file named just like the root is refused too, because the root has to be a
// folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootedUnzip,
    ::testing::Values(
        RootCase{
            "all_inside", {{"bayrunner/", "", ZipEntry::Folder}, {"bayrunner/a.txt", "x"}}, true},
        RootCase{"dot_prefix_inside", {{"./bayrunner/a.txt", "x"}}, true},
        RootCase{"top_level_file", {{"bayrunner/a.txt", "x"}, {"keep.txt", "overwritten"}}, false},
        RootCase{"other_title", {{"bayrunner/a.txt", "x"}, {"orbitkeno/a.txt", "x"}}, false},
        RootCase{"root_named_as_file", {{"bayrunner", "a file"}}, false},
        RootCase{"longer_name_sharing_the_prefix", {{"bayrunner2/a.txt", "x"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A bundle may replace a folder but not a file of the same name. A symbolic link counts as a file
// here, even if it points to a folder.
TEST_F(Unzip, BundleNeverReplacesAFile) {
  fs::path archive = root_ / "src" / "keep.txt-1.0.zip";
  make_zip(archive, {{"keep.txt/a.txt", "x"}});
  // Following this link would put a.txt into src, outside the documents folder.
  fs::create_symlink(root_ / "src", docs_ / "linked");
  fs::path linked = root_ / "src" / "linked-1.0.zip";
  make_zip(linked, {{"linked/a.txt", "x"}});
  // Taken once, after both archives and the link are in place; both refusals together must leave
  // this state untouched.
  auto before = folder_snapshot(root_);
  for (const fs::path& a : {archive, linked}) {
    zip::ExtractResult r = unpack(a);
    EXPECT_TRUE(r.is_error) << a;
    EXPECT_NE(r.error.find("replace the file"), std::string::npos) << r.error;
  }
  EXPECT_EQ(folder_snapshot(root_), before);
  EXPECT_EQ(read(docs_ / "keep.txt"), "unrelated");
}

TEST_F(Unzip, MoreThanTenThousandEntriesFails) {
  fs::path archive = root_ / "src" / "many.zip";
  std::vector<ZipEntry> entries;
  // Counting from 0 up to and including 10000 gives 10001 entries, one over the limit. They are
  // empty, so the limit on bytes plays no part.
  for (int i = 0; i <= 10000; ++i) entries.push_back({"many/" + std::to_string(i), ""});
  make_zip(archive, entries);
  auto before = folder_snapshot(root_);
  zip::ExtractResult r = unpack(archive);
  EXPECT_TRUE(r.is_error);
  EXPECT_NE(r.error.find("10000"), std::string::npos) << r.error;
  EXPECT_EQ(folder_snapshot(root_), before);
}

TEST_F(Unzip, EntryLimitIsInclusive) {
  fs::path archive = root_ / "src" / "three.zip";
  make_zip(archive, {{"a/1", "1"}, {"a/2", "2"}, {"a/3", "3"}});
  zip::ExtractOptions o;
  // The same three entries are tried with a limit of 2, which fails and writes nothing, and then
  // with 3, which is just enough.
  o.max_entries = 2;
  EXPECT_TRUE(unpack(archive, o).is_error);
  EXPECT_FALSE(fs::exists(docs_ / "a"));
  o.max_entries = 3;
  zip::ExtractResult r = unpack(archive, o);
  EXPECT_FALSE(r.is_error) << r.error;
  EXPECT_EQ(r.entries, 3u);
}

TEST_F(Unzip, MoreThan512MebibytesDeclaredFailsBeforeWriting) {
  fs::path archive = root_ / "src" / "big.zip";
  // One byte over the limit. The archive itself stays small because the zeros are made on the fly
  // and deflated.
  make_zero_zip(archive, zip::kMaxUnpackedBytes + 1);
  auto before = folder_snapshot(root_);
  zip::ExtractResult r = unpack(archive);
  EXPECT_TRUE(r.is_error);
  // No byte was unpacked: the size declared in the archive is enough to refuse it.
  EXPECT_EQ(r.bytes, 0u);
  EXPECT_EQ(folder_snapshot(root_), before);
}

TEST_F(Unzip, LimitsCountAcrossEntries) {
  fs::path archive = root_ / "src" / "two.zip";
  // Each file of 600 bytes fits a limit of 1000, but together they make 1200. So the limit must
  // apply to the sum, and 1200 itself must still pass.
  make_zip(archive, {{"a/1", std::string(600, 'x')}, {"a/2", std::string(600, 'y')}});
  auto before = folder_snapshot(root_);
  zip::ExtractOptions o;
  o.max_bytes = 1000;
  EXPECT_TRUE(unpack(archive, o).is_error);
  EXPECT_EQ(folder_snapshot(root_), before);
  o.max_bytes = 1200;
  EXPECT_FALSE(unpack(archive, o).is_error);
}

// Rewrites the uncompressed size that an archive's only entry declares, in both headers.
void lie_about_size(const fs::path& file, std::uint32_t size) {
  std::string bytes = read(file);
  // Copies the four bytes in the machine's own order. ZIP stores numbers with the low byte first,
  // so this fits a little-endian machine.
  auto put = [&](std::size_t at) { std::memcpy(&bytes[at], &size, 4); };
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  // In a local file header, which here starts the file, the uncompressed size lies 22 bytes from
  // the start.
  put(22);
  std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  // The central directory repeats the size, at 24 bytes from the start of its record. Both are
  // changed so that they agree with each other.
  put(central + 24);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Unzip, EntryHoldingMoreThanItDeclaresFails) {
  fs::path archive = root_ / "src" / "liar.zip";
  make_zip(archive, {{"bayrunner/bomb.bin", std::string(200000, 'b')}});
  // The entry declares 10 bytes but holds 200000. It passes a check of the declared size, so the
  // extra bytes must be noticed while unpacking.
  lie_about_size(archive, 10);
  auto before = folder_snapshot(root_);
  zip::ExtractResult r = unpack(archive);
  EXPECT_TRUE(r.is_error);
  EXPECT_EQ(folder_snapshot(root_), before);
}

TEST_F(Unzip, MissingOrDamagedArchiveFails) {
  auto before = folder_snapshot(root_);
  EXPECT_TRUE(unpack(root_ / "src" / "missing.zip").is_error);
  std::ofstream(root_ / "src" / "junk.zip") << "not a zip at all";
  // Taken again because junk.zip has just been added and would otherwise count as a change.
  before = folder_snapshot(root_);
  EXPECT_TRUE(unpack(root_ / "src" / "junk.zip").is_error);
  EXPECT_EQ(folder_snapshot(root_), before);
}

TEST_F(Unzip, ResultForAnEndedOwnerIsDropped) {
  fs::path archive = root_ / "src" / "a.zip";
  make_zip(archive, {{"a/x", "1"}});
  bool called = false;
  {
    // Ends with the block, before the posted result is run. That makes the runtime drop the
    // callback instead of calling it.
    Lifetime owner;
    zip::ExtractOptions o;
    o.owner = &owner;
    zip::extract(
        archive, docs_, [&](const zip::ExtractResult&) { called = true; }, o);
  }
  // Waits for the worker, so the missing call below can't be explained by a result that simply
  // hasn't been posted yet.
  zip::join_workers();
  runtime().run_posted();
  EXPECT_FALSE(called);
  EXPECT_EQ(read(docs_ / "a/x"), "1");  // the work itself still finished
}

// Starts four extractions into the same documents folder before waiting for any of them, so their
// staging must not collide.
TEST_F(Unzip, SeveralExtractionsRunSideBySide) {
  std::vector<fs::path> archives;
  for (int i = 0; i < 4; ++i) {
    archives.push_back(root_ / "src" / ("g" + std::to_string(i) + ".zip"));
    // Each bundle has its own folder and its own letter, from a to d, so data that went to the
    // wrong bundle would show in the last loop.
    make_zip(archives.back(), {{"g" + std::to_string(i) + "/data", std::string(1000, 'a' + i)}});
  }
  int ok = 0;
  // The callbacks all run in run_posted() on this thread, so the plain counter needs no lock.
  for (const fs::path& a : archives)
    zip::extract(a, docs_, [&](const zip::ExtractResult& r) { ok += r.is_error ? 0 : 1; });
  zip::join_workers();
  runtime().run_posted();
  EXPECT_EQ(ok, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(read(docs_ / ("g" + std::to_string(i)) / "data"), std::string(1000, 'a' + i));
}

}  // namespace
