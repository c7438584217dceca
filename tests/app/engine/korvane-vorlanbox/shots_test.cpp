// Pictures of the bonus for review: written only when BRIMVALE_SHOTS_DIR names a folder,
// skipped otherwise.

#include <cstdlib>

#include "locale/locale.hpp"
#include "platform/render.hpp"
#include "vorlanbox_fixture.hpp"

namespace {

using namespace vorlanbox_test;

class VorlanboxShots : public VorlanboxTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("BRIMVALE_SHOTS_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "BRIMVALE_SHOTS_DIR not set";
    dir_ = dir;
    VorlanboxTest::SetUp();
  }
  void shot(const std::string& name) {
    auto& r = renderer();
    r.draw(platform::stage());
    EXPECT_TRUE(r.save_png(dir_ + "/" + name + ".png")) << name;
  }
  std::string dir_;
};

TEST_F(VorlanboxShots, OneWayThroughTheBonus) {
  hand_over(
      {25, 50, 5, 10, 15, 100, 20, 5, 30, 10, 40, 5, 75, 10, 20, 15, 5, 60, 10, 250, 5, 20, 15, 10},
      5);
  enter();
  advance(1020);
  shot("vorlanbox_safes_and_board");
  choose(2);
  advance(3100);
  shot("vorlanbox_twelve_open");
  advance(1420);
  choose(1);
  advance(4520);
  choose(4);
  advance(4520);
  shot("vorlanbox_three_safes");
  pick(2);
  advance(4520);
  shot("vorlanbox_last_two");
  pick(1);
  advance(4000 + 6000 + 20);
  shot("vorlanbox_winner");
}

// The instruction of both phases in German, the longest of the five languages.
TEST_F(VorlanboxShots, TheInstructionInGerman) {
  auto& p = app::parameter();
  p.language = "german";
  p.locale = &app::locale::table("german");
  hand_over(distinct_list(), 5);
  enter();
  advance(1020);  // the instruction has grown and shrunk back
  shot("vorlanbox_instruction_german");
  for (int group : {2, 1, 4}) {
    choose(group);
    advance(4520);
  }
  shot("vorlanbox_instruction_safes_german");
  p.locale = nullptr;
}

}  // namespace
