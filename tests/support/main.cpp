// The test programs' main: every test runs on a Platform of its own, built before its
// fixture and destroyed after it, on the virtual clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/platform.hpp"

namespace {

class PlatformPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    platform_ =
        std::make_unique<platform::Platform>(platform::PlatformOptions{platform::Clock::Virtual});
  }
  void OnTestEnd(const ::testing::TestInfo&) override { platform_.reset(); }

 private:
  std::unique_ptr<platform::Platform> platform_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformPerTest);
  return RUN_ALL_TESTS();
}
