#pragma once
// A fresh app with a session data record for the view tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_fixture.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "support/harness.hpp"

namespace view_test {

// The text of a locale id in the current language.
inline std::string text_of(const char* id) {
  return app::parameter().locale->get(id).text;
}

// Switches the app's language (and its table).
inline void use_language(const std::string& language) {
  app::parameter().language = language;
  app::parameter().locale = &app::locale::table(language);
}

// Makes the device report a model for one test.
class ModelGuard {
 public:
  explicit ModelGuard(const std::string& model) {
    platform::device::DeviceOptions o;
    o.model = model;
    platform::device::configure(o);
  }
  ~ModelGuard() { platform::device::configure({}); }
};

// Holds the record so that it outlives the stage's reset at the end of a test.
class ViewTest : public app_test::AppTest {
 protected:
  // The app's own session record, not owned here.
  std::shared_ptr<app::Data> data{std::shared_ptr<app::Data>(), &app().make_data()};
};

}  // namespace view_test
