// Device facts from the shell's options and the installation's device id.

#include "platform/device.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/prefs.hpp"
#include "support/names.hpp"

namespace fs = std::filesystem;
using namespace platform::device;

namespace {

using test_support::test_tag;

// Checks what the app learns about its device from the options and from an id kept in a file. Each
// test works in its own temporary folder, where "a" and "b" stand for two installations. The
// options belong to the whole process: configure sets them, and the queries that follow answer
// from them.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("brimvale-device-" + std::to_string(::getpid()) + "-" + test_tag());
    // A folder left over from an earlier run could already hold an id, which would spoil the tests
    // that expect a new one.
    fs::remove_all(root_);
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }
  void TearDown() override {
    // Puts the default options back before the folder goes, so that no later test is pointed at a
    // deleted one.
    configure({});
    fs::remove_all(root_);
  }
  fs::path root_;
};

// The length is checked first because an empty text holds no wrong character and would otherwise
// pass. Upper-case digits are refused.
bool is_hex_id(const std::string& id) {
  return id.size() >= 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(Device, IdIsMadeOnceAndStaysForItsInstallation) {
  std::string first = installation_id(root_ / "a");
  EXPECT_TRUE(is_hex_id(first)) << first;
  EXPECT_NE(first, std::string(16, '0'));
  // The second call finds the file the first one wrote, so the id stays the same.
  EXPECT_EQ(installation_id(root_ / "a"), first);

  // A new run of the app: the options are set again and the id is read back.
  configure({.documents = root_ / "a"});
  EXPECT_EQ(device_id(), first);
  // Setting the options again stands for another start of the app. The id has to come from the
  // file and not from something kept in memory for the earlier options.
  configure({.documents = root_ / "a"});
  EXPECT_EQ(device_id(), first);

  std::string other = installation_id(root_ / "b");
  EXPECT_TRUE(is_hex_id(other));
  EXPECT_NE(other, first);
}

TEST_F(Device, IdFileIsPrivateAndApartFromThePreferences) {
  std::string id = installation_id(root_ / "a");
  int files = 0;
  for (const auto& e : fs::directory_iterator(root_ / "a")) {
    ++files;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    // 0600 lets only the owner read and write the file, with no rights for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(e.path().filename(), platform::prefs::kFileName);
  }
  // Exactly one file also proves that the loop above had something to check.
  EXPECT_EQ(files, 1);
}

TEST_F(Device, DamagedIdFileIsReplaced) {
  std::string id = installation_id(root_ / "a");
  for (const auto& e : fs::directory_iterator(root_ / "a"))
    std::ofstream(e.path(), std::ios::trunc) << "0000";
  // "0000" is shorter than the 16 digits an id needs, so a new id is made instead of handing out
  // the damaged text.
  std::string fresh = installation_id(root_ / "a");
  EXPECT_TRUE(is_hex_id(fresh));
  EXPECT_NE(fresh, "0000");
  // The replacement was saved too. Otherwise each start would give another id.
  EXPECT_EQ(installation_id(root_ / "a"), fresh);
}

TEST_F(Device, DeviceIdOptionWinsAndWritesNothing) {
  configure({.device_id = "cafe0123cafe0123", .documents = root_ / "a"});
  EXPECT_EQ(device_id(), "cafe0123cafe0123");
  // With the id given as an option no file is made, so the installation's own id is neither
  // created nor changed.
  EXPECT_TRUE(fs::is_empty(root_ / "a"));
}

TEST_F(Device, EveryPlatformReportsTheSameInstallationId) {
  std::string id = installation_id(root_ / "a");
  for (Platform p : {Platform::Simulator, Platform::Ios, Platform::Android}) {
    configure({.platform = p, .documents = root_ / "a"});
    EXPECT_EQ(device_id(), id);
  }
}

// One row holds the options, followed by what the device must report for them. The last three
// flags say whether each store is available.
struct PlatformCase {
  DeviceOptions options;
  const char* model;
  bool simulator;
  Store target;
  bool apple, google, amazon;
};

TEST_F(Device, OptionsDecideWhatTheDeviceReports) {
  // Without a store option the platform decides: none on the simulator, Apple on iOS, Google on
  // Android. A given store or model replaces that default, as in the last row, where Android
  // reports Amazon and not Google.
  const PlatformCase cases[] = {
      {{}, "Simulator", true, Store::None, false, false, false},
      {{.store = Store::Apple}, "Simulator", true, Store::Apple, true, false, false},
      {{.store = Store::Google}, "Simulator", true, Store::Google, false, true, false},
      {{.store = Store::Amazon}, "Simulator", true, Store::Amazon, false, false, true},
      {{.platform = Platform::Ios}, "iPhone", false, Store::Apple, true, false, false},
      {{.platform = Platform::Ios, .model = "iPad"},
       "iPad",
       false,
       Store::Apple,
       true,
       false,
       false},
      {{.platform = Platform::Android}, "Android", false, Store::Google, false, true, false},
      {{.platform = Platform::Android, .model = "Kindle", .store = Store::Amazon},
       "Kindle",
       false,
       Store::Amazon,
       false,
       false,
       true},
  };
  for (const PlatformCase& c : cases) {
    configure(c.options);
    SCOPED_TRACE(std::string(c.model) + " " + std::string(store_name(c.target)));
    EXPECT_EQ(model(), c.model);
    EXPECT_EQ(is_simulator(), c.simulator);
    EXPECT_EQ(target_store(), c.target);
    EXPECT_EQ(store_available(Store::Apple), c.apple);
    EXPECT_EQ(store_available(Store::Google), c.google);
    EXPECT_EQ(store_available(Store::Amazon), c.amazon);
    // None is never available, not even in the first row, where it is the target store.
    EXPECT_FALSE(store_available(Store::None));
    EXPECT_FALSE(platform_version().empty());
  }
}

TEST_F(Device, PlatformNames) {
  configure({.platform = Platform::Ios});
  EXPECT_EQ(platform_name(), "iPhone OS");
  configure({.platform = Platform::Android});
  EXPECT_EQ(platform_name(), "Android");
  configure({.platform = Platform::Simulator});
  // The simulator's own name is left open. It only must not be taken for one of the two real
  // platforms.
  EXPECT_FALSE(platform_name().empty());
  EXPECT_NE(platform_name(), "iPhone OS");
  EXPECT_NE(platform_name(), "Android");
  configure({.platform = Platform::Ios, .os_version = "16.4"});
  EXPECT_EQ(platform_version(), "16.4");
}

TEST(DeviceOptionValues, ParseTheShellsWords) {
  EXPECT_EQ(parse_store("apple"), Store::Apple);
  EXPECT_EQ(parse_store("google"), Store::Google);
  EXPECT_EQ(parse_store("amazon"), Store::Amazon);
  // The words are matched exactly, so a capital letter is refused. "none" is refused as well:
  // having no store is said by leaving the option out.
  EXPECT_FALSE(parse_store("Apple"));
  EXPECT_FALSE(parse_store("none"));
  EXPECT_EQ(parse_platform("simulator"), Platform::Simulator);
  EXPECT_EQ(parse_platform("ios"), Platform::Ios);
  EXPECT_EQ(parse_platform("android"), Platform::Android);
  EXPECT_FALSE(parse_platform("windows"));
  // Each store's name must be read back as the same store, so the two functions have to change
  // together.
  for (Store s : {Store::Apple, Store::Google, Store::Amazon})
    EXPECT_EQ(parse_store(store_name(s)), s);
}

}  // namespace
