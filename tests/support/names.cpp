/*
 * Turns GoogleTest's current test name and the network failure codes into text for file names and
 * messages.
 */
#include "support/names.hpp"

#include <gtest/gtest.h>

namespace test_support {

std::string test_tag() {
  // Needs a running test, since current_test_info() is null outside one.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Parameterized names contain slashes: "Sizes/2" becomes "Sizes_2".
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace test_support

namespace platform::http {

void PrintTo(Failure f, std::ostream* os) {
  // Indexed by the enum's value, so the order must match Failure.
  static const char* const kNames[] = {"None",
                                       "Network",
                                       "TimedOut",
                                       "ConnectionRefused",
                                       "TlsVerification",
                                       "InsecureUrl",
                                       "BadRequest",
                                       "BodyTooLarge",
                                       "File"};
  const auto i = static_cast<std::size_t>(f);
  *os << (i < std::size(kNames) ? kNames[i] : "?");
}

}  // namespace platform::http
