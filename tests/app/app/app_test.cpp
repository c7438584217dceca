// The app owns its records: two apps built one after the other share nothing, and only one
// exists at a time.

#include "app.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/harness.hpp"

namespace {

// The zero default lets a test tell a fresh record from one written by an earlier app.
struct Probe {
  int value = 0;
};

class AppLifetime : public test_support::StageTest {};

TEST_F(AppLifetime, TwoAppsOneAfterTheOtherShareNothing) {
  EXPECT_FALSE(app::App::exists());
  {
    // The block ends `first` before `second` is built, because two live apps are refused. Each
    // value written here differs from its default (country "de" against "us", Probe 7 against 0,
    // session 41 against none), so anything carried over would show in the checks below.
    app::App first;
    ASSERT_TRUE(app::App::exists());
    EXPECT_EQ(&app::App::current(), &first);
    app::parameter().country = "de";
    app::globals().tapjoy_purchase = [](const std::string&) {};
    first.state<Probe>().value = 7;
    app::session_id_success({{"id_session", 41}});
    ASSERT_EQ(app::session_id(), 41);
  }
  EXPECT_FALSE(app::App::exists());
  EXPECT_THROW(app::App::current(), std::logic_error);

  app::App second;
  EXPECT_EQ(app::parameter().country, "us");
  EXPECT_FALSE(app::globals().tapjoy_purchase);
  EXPECT_EQ(second.state<Probe>().value, 0);
  EXPECT_EQ(app::session_id(), std::nullopt);
}

TEST_F(AppLifetime, ASecondAppWhileOneRunsIsRefused) {
  app::App running;
  // The refused construction must also leave the running app as the current one.
  EXPECT_THROW(app::App{}, std::logic_error);
  EXPECT_EQ(&app::App::current(), &running);
}

TEST_F(AppLifetime, EachRecordTypeHasOneRecord) {
  app::App a;
  Probe& p = a.state<Probe>();
  p.value = 3;
  EXPECT_EQ(&a.state<Probe>(), &p);
  EXPECT_EQ(a.state<Probe>().value, 3);
}

}  // namespace
