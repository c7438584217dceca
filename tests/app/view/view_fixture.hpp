#pragma once
// A headless stage with a session data record for the view tests, and guards that put shared
// settings back.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "support/harness.hpp"

namespace view_test {

// The text of a locale id in the current language.
inline std::string text_of(const char* id) {
  return app::parameter().locale->get(id).text;
}

// Switches the language (and its table) for one test.
class LanguageGuard {
 public:
  explicit LanguageGuard(const std::string& language)
      : language_(app::parameter().language), locale_(app::parameter().locale) {
    app::parameter().language = language;
    app::parameter().locale = &app::locale::table(language);
  }
  ~LanguageGuard() {
    app::parameter().language = language_;
    app::parameter().locale = locale_;
  }

 private:
  std::string language_;
  const app::locale::LocaleTable* locale_;
};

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
struct DataHolder {
  std::shared_ptr<app::Data> data = std::make_shared<app::Data>();
};

class ViewTest : public DataHolder, public test_support::StageTest {
 protected:
  ~ViewTest() override {
    app::parameter().hud_view.reset();
    app::parameter().data.reset();
  }
};

}  // namespace view_test
