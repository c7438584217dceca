#pragma once
// A check of how a screen is laid out: over the visible objects under a root, in paint order,
// it finds texts that leave their box or their button, texts that overlap each other or an
// icon, and buttons, fields and texts that something painted later covers (a strike laid across
// a text, no wider than it, marks it rather than covers it).
//
//   auto faults = test_support::layout_faults(*dialog);
//   EXPECT_TRUE(faults.empty()) << test_support::describe(faults);

#include <string>
#include <vector>

#include "platform/display.hpp"

namespace test_support {

enum class LayoutRule {
  TextLeavesBox,  // wrapped lines taller than the text's box, or a label past its button
  TextsOverlap,   // the drawn characters of two texts meet
  TextOnIcon,     // a text runs over the edge of an image or sprite it is not inside
  Covered,        // a button, field or text lies under an object painted after it
};

struct LayoutFault {
  LayoutRule rule;
  std::string what;  // the objects, by their text or source, and their boxes
};

// Every fault of the visible tree under `root`; a pair of objects is reported once.
std::vector<LayoutFault> layout_faults(const platform::DisplayObject& root);
// One line per fault, for failure messages.
std::string describe(const std::vector<LayoutFault>& faults);

}  // namespace test_support
