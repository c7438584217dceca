#pragma once
// A fresh app per test: a headless stage with the virtual clock and the in-process network,
// and an `app::App` built over it, dropped before the stage is.
//
//   class LobbyTest : public app_test::AppTest {};

#include <gtest/gtest.h>

#include <optional>

#include "app.hpp"
#include "support/harness.hpp"

namespace app_test {

class AppFixture : public test_support::Harness {
 public:
  AppFixture() { app_.emplace(); }
  ~AppFixture() override { app_.reset(); }

  app::App& app() { return *app_; }
  // Drops the app and builds a new one, e.g. after the test configured the device.
  void rebuild_app() {
    app_.reset();
    app_.emplace();
  }

 private:
  std::optional<app::App> app_;
};

// A GoogleTest fixture that is an AppFixture.
class AppTest : public ::testing::Test, public AppFixture {};

}  // namespace app_test
