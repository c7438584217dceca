// Folders, checked joins, name checks and whole-file access.

#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/names.hpp"

namespace fs = std::filesystem;
using namespace platform;

namespace {

using test_support::test_tag;

// Checks the file helpers: joining untrusted relative paths to a base, judging names, reading and
// writing whole files, and finding the app's folders. Each test gets two new folders, one as the
// base and one that lies outside it, so a path that leaves the base has a real place to lead to.
// The folder tests change environment variables and the helpers' options, both shared by the whole
// process, and both are put back when a test ends.
fs::path fresh_dir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() /
                 ("brimvale-files-" + std::to_string(::getpid()) + "-" + tag + "-" + test_tag());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write(const fs::path& p, const std::string& content) {
  std::ofstream(p, std::ios::binary) << content;
}

// The mask leaves out the file type, so only the permission bits are compared.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fresh_dir("base");
    outside_ = fresh_dir("outside");
  }
  void TearDown() override {
    // Goes back to the default options before the folders they may point to are deleted.
    files::configure({});
    fs::remove_all(base_);
    fs::remove_all(outside_);
  }
  fs::path base_;
  fs::path outside_;
};

struct JoinCase {
  const char* relative;
  const char* expected;  // nullptr: refused
};

TEST_F(Files, JoinUnderKeepsPathsInsideTheBase) {
  // Dots are resolved before the path is judged: "a/b/../../c" comes down to "c" and is kept,
  // while "a/../../x" climbs out and is refused. A path that ends at the base itself, such as
  // "a/..", is refused too, because the caller needs something inside it. Absolute paths are
  // refused outright.
  const JoinCase cases[] = {
      {"bayrunner", "bayrunner"},
      {"bayrunner/images/reel.png", "bayrunner/images/reel.png"},
      {"./a.txt", "a.txt"},
      {"a//b", "a/b"},
      {"a/../b", "b"},
      {"a/b/../../c", "c"},
      {"", nullptr},
      {".", nullptr},
      {"a/..", nullptr},
      {"..", nullptr},
      {"../x", nullptr},
      {"a/../../x", nullptr},
      {"/etc/passwd", nullptr},
      {"//etc/passwd", nullptr},
  };
  for (const JoinCase& c : cases) {
    std::optional<fs::path> got = files::join_under(base_, c.relative);
    if (c.expected) {
      ASSERT_TRUE(got) << c.relative;
      EXPECT_EQ(*got, base_ / c.expected) << c.relative;
    } else {
      EXPECT_FALSE(got) << c.relative << " gave " << got->string();
    }
  }
  // The view's length of 3 keeps the zero byte inside it. System calls would end the path there
  // and open "a" instead.
  EXPECT_FALSE(files::join_under(base_, std::string_view("a\0b", 3)));
}

TEST_F(Files, JoinUnderRefusesLinksThatLeadOut) {
  fs::create_directories(base_ / "sub");
  fs::create_directory_symlink(outside_, base_ / "out");
  fs::create_directory_symlink(base_ / "sub", base_ / "in");
  // This link is relative and leads from the base to its parent folder.
  fs::create_directory_symlink("..", base_ / "up");
  // The target would lie inside the base but does not exist. The join refuses the link all the
  // same.
  fs::create_symlink(base_ / "nowhere", base_ / "dangling");
  fs::create_symlink(outside_ / "file.txt", base_ / "file-link");
  write(outside_ / "file.txt", "x");

  EXPECT_FALSE(files::join_under(base_, "out"));
  EXPECT_FALSE(files::join_under(base_, "out/x.png"));
  EXPECT_FALSE(files::join_under(base_, "up/x"));
  EXPECT_FALSE(files::join_under(base_, "dangling"));
  EXPECT_FALSE(files::join_under(base_, "file-link"));
  // Without its dots this is "out/x", so a harmless first part does not hide the link behind it.
  EXPECT_FALSE(files::join_under(base_, "sub/../out/x"));
  // A link that stays inside is allowed. The file x.png need not exist, and the result keeps the
  // link's name and does not turn it into "sub".
  auto inside = files::join_under(base_, "in/x.png");
  ASSERT_TRUE(inside);
  EXPECT_EQ(*inside, base_ / "in/x.png");
}

TEST_F(Files, JoinUnderFollowsABaseThatIsItselfALink) {
  fs::path link = outside_ / "docs-link";
  fs::create_directory_symlink(base_, link);
  auto got = files::join_under(link, "a/b.txt");
  ASSERT_TRUE(got);
  // The base may be reached through a link, and the answer is spelled with the base as the caller
  // gave it.
  EXPECT_EQ(*got, link / "a/b.txt");
}

TEST(Names, ServerKeysMatchTheSafeForm) {
  struct Case {
    std::string name;
    // A name starts with a small letter or a digit and goes on with those, dots, underscores or
    // hyphens, up to 64 characters. Two dots in a row are refused, though a single one at the end
    // is fine.
    bool valid;
  } cases[] = {
      {"bayrunner", true},
      {"orbitkeno", true},
      {"a", true},
      {"0", true},
      {"slot_5x5.v2-b", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"Bayrunner", false},
      {"_a", false},
      {".a", false},
      {"-a", false},
      {"a..b", false},
      {"a.", true},
      {"a/b", false},
      {"a\\b", false},
      {"a b", false},
      {"caf\xc3\xa9", false},
      {"a\nb", false},
      {"..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(files::valid_name(c.name), c.valid) << c.name;
}

TEST(Names, LogoNamesAreSlashSeparatedSafeParts) {
  struct Case {
    const char* name;
    // Each part between slashes has to be a good name by itself. A slash at either end or a double
    // one leaves an empty part, which fails.
    bool valid;
  } cases[] = {
      {"amazon", true},
      {"cards/amazon", true},
      {"cards/2024/amazon.v1", true},
      {"", false},
      {"/amazon", false},
      {"amazon/", false},
      {"cards//amazon", false},
      {"../amazon", false},
      {"cards/../amazon", false},
      {"cards/Amazon", false},
      {"cards\\amazon", false},
  };
  for (const Case& c : cases) EXPECT_EQ(files::valid_logo_name(c.name), c.valid) << c.name;
}

TEST_F(Files, ReadFileIsBounded) {
  write(base_ / "a.json", "{\"x\":1}");
  // The content is exactly 7 bytes, so a limit of 7 lets it through. With 6 nothing is returned at
  // all, rather than the first 6 bytes.
  EXPECT_EQ(files::read_file(base_ / "a.json", 7), "{\"x\":1}");
  EXPECT_FALSE(files::read_file(base_ / "a.json", 6));
  EXPECT_FALSE(files::read_file(base_ / "missing", 100));
  EXPECT_FALSE(files::read_file(base_, 100));
  write(base_ / "empty", "");
  // An empty file gives empty text, which is not the same as the missing result of a failed read.
  EXPECT_EQ(files::read_file(base_ / "empty", 0), "");
}

TEST_F(Files, WriteFileAtomicReplacesWholeAndPrivately) {
  fs::path file = base_ / "asset_bundles";
  ASSERT_TRUE(files::write_file_atomic(file, "first"));
  // The zero byte in the middle shows that the content is written by its length, and the second
  // write replaces the first as a whole.
  ASSERT_TRUE(files::write_file_atomic(file, std::string("se\0cond", 7)));
  EXPECT_EQ(files::read_file(file, 100), std::string("se\0cond", 7));
  EXPECT_EQ(mode_of(file), 0600u);
  // No temporary file is left beside it.
  int count = 0;
  for (const auto& e : fs::directory_iterator(base_)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1);
  // The folder has to exist already, as writing does not create it.
  EXPECT_FALSE(files::write_file_atomic(base_ / "no-such-folder" / "x", "y"));
}

TEST_F(Files, RemoveFileDeletesFilesOnly) {
  write(base_ / "a.zip", "x");
  fs::create_directories(base_ / "folder");
  EXPECT_TRUE(files::remove_file(base_ / "a.zip"));
  EXPECT_FALSE(fs::exists(base_ / "a.zip"));
  // The file is already gone, which counts as success: what matters is that it is not there
  // afterwards.
  EXPECT_TRUE(files::remove_file(base_ / "a.zip"));
  EXPECT_FALSE(files::remove_file(base_ / "folder"));
  EXPECT_TRUE(fs::is_directory(base_ / "folder"));
}

// Changes an environment variable for as long as the object lives. It keeps the name as a pointer,
// so the name must outlive it, as a literal does.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer from getenv may no longer hold once the
    // variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    // A variable that was not set before is removed again, since an empty value would not be the
    // same as none.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(Files, DocumentsFolderIsPerUserAndPrivate) {
  EnvVar xdg("XDG_DATA_HOME", base_.c_str());
  files::configure({.product = "brimvaleinternationalcasino"});
  fs::path docs = files::documents_folder();
  // The product becomes a folder of its own below the user's data folder, and the missing folders
  // are made on the way.
  EXPECT_EQ(docs, base_ / "brimvale" / "brimvaleinternationalcasino");
  EXPECT_TRUE(fs::is_directory(docs));
  EXPECT_EQ(mode_of(docs), 0700u);

  files::configure({.documents = outside_ / "chosen"});
  // A folder given as an option is used as it is, without adding the product's name.
  EXPECT_EQ(files::documents_folder(), outside_ / "chosen");
  EXPECT_TRUE(fs::is_directory(outside_ / "chosen"));
}

TEST_F(Files, RelativeXdgDataHomeIsIgnored) {
  EnvVar xdg("XDG_DATA_HOME", "relative/path");
  EnvVar home("HOME", base_.c_str());
  files::configure({.product = "p"});
  // A relative value would depend on where the app was started, so the usual place under HOME is
  // taken instead.
  EXPECT_EQ(files::documents_folder(), base_ / ".local/share/brimvale/p");
}

TEST_F(Files, TemporaryFolderIsPerUser) {
  EnvVar cache("XDG_CACHE_HOME", base_.c_str());
  files::configure({.product = "p"});
  EXPECT_EQ(files::temporary_folder(), base_ / "brimvale" / "p");
  // 0700 keeps other users from listing or opening what is in the folder.
  EXPECT_EQ(mode_of(base_ / "brimvale" / "p"), 0700u);
}

TEST_F(Files, ResourceFolderHoldsTheSettingsFileOrIsTheOption) {
  // Without an option the folder is found by itself, and having settings.json in it shows that it
  // is the right one.
  EXPECT_TRUE(fs::exists(files::resource_folder() / "settings.json"));
  files::configure({.resources = base_});
  EXPECT_EQ(files::resource_folder(), base_);
}

TEST_F(Files, BackupExclusionSucceeds) {
  EXPECT_TRUE(files::exclude_from_backup(base_).ok);
}

}  // namespace
