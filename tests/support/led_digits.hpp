#pragma once
// The digits an LED field of the game consoles shows, for the tests of programs that link the
// app (the harness itself does not).

#include <string>

#include "support/test_support.hpp"
#include "view/led_new.hpp"

namespace test_support {

// The digits an LED field shows, left to right, without the unlit places.
inline std::string shown(const app::view::led_new::led_widget& w) {
  return lit_digits(w.led_list);
}

}  // namespace test_support
