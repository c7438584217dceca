#pragma once
// Names for test output and per-test files.

#include <ostream>
#include <string>

#include "platform/net.hpp"

namespace test_support {

// The running test's name, usable as one path part.
std::string test_tag();

}  // namespace test_support

namespace platform::http {
// Readable failure names in test messages.
void PrintTo(Failure f, std::ostream* os);
}  // namespace platform::http
