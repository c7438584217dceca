// The shared test set-ups and readings: the files layer on a test's folder, the lit LED
// places, and one player's requests out of the dev server's record.

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/harness.hpp"
#include "support/test_folder.hpp"

namespace {

using nlohmann::json;
namespace ts = test_support;

TEST(TestFolders, DocumentsAndTemporaryFilesGoIntoTheTestsFolder) {
  ts::TestFolder folder("bv-support");
  ts::use_folders_in(folder.path());
  EXPECT_EQ(platform::files::documents_folder(), folder.path() / "documents");
  EXPECT_NE(platform::files::resource_folder(), folder.path() / "resources");

  // Calling again replaces the earlier setting. OfTheTest also moves the resources into the test's
  // folder, which the first call left elsewhere, and the last argument names the documents folder.
  const auto set = ts::use_folders_in(folder.path(), ts::Resources::OfTheTest, "documents-2");
  EXPECT_EQ(platform::files::documents_folder(), folder.path() / "documents-2");
  EXPECT_EQ(platform::files::resource_folder(), folder.path() / "resources");
  EXPECT_EQ(set.temporary, folder.path() / "tmp");
  EXPECT_TRUE(std::filesystem::is_directory(set.resources));
  // Puts default settings back, so that later tests in the same process do not keep paths into
  // this test's folder.
  platform::files::configure({});
}

class LitDigits : public ts::StageTest {};

TEST_F(LitDigits, ReadLeftToRightWithoutTheUnlitPlaces) {
  auto sheet = platform::ImageSheet::grid("assets/widget/led.png", 20, 32, 11);
  // Digit d sits on frame d + 2, so 0 is frame 2, 4 is frame 6 and 7 is frame 9; frame 1 is the
  // unlit place.
  std::vector<platform::SpriteSequence> seqs{{"off", 1}, {"0", 2}, {"4", 6}, {"7", 9}};
  std::vector<platform::SpritePtr> places;
  for (const char* glyph : {"7", "0", "4", "off"}) {  // units first
    places.push_back(platform::display::new_sprite(nullptr, sheet, seqs));
    places.back()->set_sequence(glyph);
  }
  // The places run 7, 0, 4, off from the units up, so reading them backwards gives 407. The inner
  // 0 is lit and stays.
  EXPECT_EQ(ts::lit_digits(places), "407");
  EXPECT_EQ(ts::lit_digits({}), "");
}

TEST(PlayerRequests, KeepOnlyThatPlayersRecordsInOrder) {
  // Only the first and last records carry the id p-1. Those between have another id, a text as
  // body, a number as id, or no body, and must be passed over without an error.
  const json log = {{"requests",
                     {{{"path", "/client"}, {"body", {{"id", "p-1"}, {"country", "de"}}}},
                      {{"path", "/client"}, {"body", {{"id", "p-2"}}}},
                      {{"path", "/hash_list"}, {"body", "not a record"}},
                      {{"path", "/spin"}, {"body", {{"id", 1}}}},
                      {{"path", "/spin"}},
                      {{"path", "/spin"}, {"body", {{"id", "p-1"}, {"bet", 5}}}}}}};
  const auto all = ts::player_requests(log, "p-1");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["body"]["country"], "de");
  EXPECT_EQ(all[1]["body"]["bet"], 5);
  const auto spins = ts::player_requests(log, "p-1", "/spin");
  ASSERT_EQ(spins.size(), 1u);
  EXPECT_EQ(spins[0]["path"], "/spin");
  // Null, an array and a "requests" that is not a list each give an empty result.
  for (const json& bad : {json(), json::array(), json{{"requests", "none"}}})
    EXPECT_TRUE(ts::player_requests(bad, "p-1").empty()) << bad;
}

}  // namespace
