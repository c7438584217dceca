// The game-server transport on the in-process network and the virtual clock: resends, time-outs,
// the shared connection bar, decoding and the stored failure texts.

#include "util/apiClient.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "support/test_folder.hpp"

namespace {

namespace fs = std::filesystem;
namespace http = platform::http;
namespace api = app::util::apiClient;
using nlohmann::json;
using platform::runtime;

// Drives the game-server transport through time-outs, refusals, bad replies and unsendable
// addresses, and watches four things: the requests sent, the callbacks, the connection bar and the
// stored error text. Time moves only when a test advances the virtual clock, so resends and bar
// slides can be checked to the millisecond. A test sets a route, starts a call with callbacks that
// write into an Outcome, advances the clock and then looks at the results. The last tests check
// the purchase hash and key on their own.
constexpr const char* kBase = "https://game.example.test";

// Reads the expected wording from the table of the language in use, so the bar tests check which
// message is shown without repeating its text.
std::string locale_text(const char* id) {
  return app::locale::table(app::parameter().language, platform::files::resource_folder().string())
      .get(id)
      .text;
}

class Transport : public app_test::AppTest {
 protected:
  // The stage is cleared as well, since bars are counted on its top layer and one left by an
  // earlier test would be counted too.
  void SetUp() override {
    runtime().use_virtual_clock();
    platform::stage().clear();
    net_ = &http::use_in_process_backend();
    folder_.emplace("brimvale-api-test");
    dir_ = folder_->path();
    app::parameter().url = kBase;
  }
  void TearDown() override {
    http::shutdown();
    platform::stage().clear();
    folder_.reset();
  }

  http::InProcessBackend& net() { return *net_; }

  std::string error_last() {
    auto v = platform::prefs::read("error_last");
    return v && v->is_string() ? v->get<std::string>() : std::string("<none>");
  }

  // Counts the callbacks of one request.
  struct Outcome {
    // Plain counters rather than flags, so that a callback run twice is noticed.
    int successes = 0;
    int errors = 0;
    // Holds the last successful reply, and stays null when there was none.
    json reply;
    // Holds the last failure. Its fields mean something only once errors is above 0.
    http::NetworkEvent event;
  };
  // The callback keeps a reference to the Outcome, so that object must stay alive until the reply
  // has been delivered or dropped.
  api::Success on_success(Outcome& o) {
    return [&o](const json& r) {
      ++o.successes;
      o.reply = r;
    };
  }
  api::Error on_error(Outcome& o) {
    return [&o](const http::NetworkEvent& ev) {
      ++o.errors;
      o.event = ev;
    };
  }

  // Counts by name on the stage instead of asking bar_group(), which returns one group and could
  // not reveal a second bar.
  int bars_on_top_layer() {
    int n = 0;
    for (const auto& c : platform::stage().top_layer()->children())
      if (c->name == "connection_bar") ++n;
    return n;
  }

  // The handler keeps its own copy of the body, because it runs later and perhaps more than once.
  // Tests that loop over replies call this again for the same path and rely on the newest answer
  // being used.
  void answer(const std::string& method, const std::string& path, std::string body,
              long status = 200) {
    net().route(method, path, [body, status](const http::RecordedRequest&) {
      return http::Reply::answer(body, status);
    });
  }

  // Made without a lifetime, so its callbacks are not tied to an owner, unlike the scoped client
  // of the lifetime test.
  api::Client client;

 private:
  http::InProcessBackend* net_ = nullptr;
  std::optional<test_support::TestFolder> folder_;
  fs::path dir_;
};

TEST_F(Transport, SilentServerGetsThreeSlowResendsThenTheLostBarAndTheErrorCallback) {
  net().route("POST", "/slot_play",
              [](const http::RecordedRequest&) { return http::Reply::time_out(); });
  Outcome o;
  client.slot_play("dev-1", 7, 25, 20, on_success(o), on_error(o));

  // One millisecond short of the 8000 ms limit: still a single request and no bar.
  runtime().advance(7999);
  EXPECT_EQ(net().requests().size(), 1u);
  EXPECT_EQ(api::bar_group(), nullptr);

  // Each turn starts 1 ms before a time-out and ends 1 ms before the next. The resends therefore
  // go out at 8000, 16000 and 24000 ms, and the loop leaves the clock at 31999.
  for (int resend = 1; resend <= 3; ++resend) {
    runtime().advance(1);  // attempt `resend` times out
    EXPECT_EQ(net().requests().size(), static_cast<std::size_t>(resend + 1));
    EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_SLOW")) << "resend " << resend;
    EXPECT_EQ(o.errors, 0);
    runtime().advance(7999);
  }
  // The clock reaches 32000 ms. No resend is left, so this time-out is the one reported to the
  // caller.
  runtime().advance(1);  // the fourth attempt times out
  EXPECT_EQ(net().requests().size(), 4u);
  EXPECT_EQ(o.errors, 1);
  EXPECT_EQ(o.successes, 0);
  // True for a failure of the network itself; a reply that arrived but lacks the success code is
  // reported with false.
  EXPECT_TRUE(o.event.is_error);
  EXPECT_EQ(o.event.failure, http::Failure::TimedOut);
  EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
  // The slow bar changes into the lost bar, with no second one put beside it.
  EXPECT_EQ(bars_on_top_layer(), 1);

  // Every attempt is the same request, 8 s after the previous one.
  const auto& sent = net().requests();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].body, sent[0].body);
    EXPECT_EQ(sent[i].url, std::string(kBase) + "/slot_play");
    // With i counting from 0, the four requests are stamped 0, 8000, 16000 and 24000.
    EXPECT_DOUBLE_EQ(sent[i].time_ms, 8000.0 * static_cast<double>(i));
  }
  // A network failure stores no text.
  EXPECT_EQ(error_last(), "<none>");

  // The lost bar leaves 2000 ms after it showed, with a 200 ms slide.
  runtime().advance(1999);
  EXPECT_NE(api::bar_group(), nullptr);
  // 1 ms reaches the bar's 2000 ms limit, then comes the slide, and 20 ms more leave room for the
  // last step of the animation.
  runtime().advance(1 + api::kBarSlideMs + 20);
  EXPECT_EQ(api::bar_group(), nullptr);
  EXPECT_EQ(bars_on_top_layer(), 0);
  // Checked again at the end, since the bar's timer must not report the failure a second time.
  EXPECT_EQ(o.errors, 1);
}

TEST_F(Transport, RefusedConnectionsAreResentLikeTimeOuts) {
  int calls = 0;
  net().route("POST", "/bonus_time", [&calls](const http::RecordedRequest&) {
    // The counter goes up before the comparison: calls 1 and 2 are refused and call 3 is answered.
    return ++calls < 3 ? http::Reply::refuse() : http::Reply::answer(R"({"code":"success"})");
  });
  Outcome o;
  client.bonus_time("dev-1", on_success(o), on_error(o));
  // Far less than one 8000 ms time-out, so a refused connection must be resent without waiting for
  // that limit.
  runtime().advance(50);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(o.successes, 1);
  EXPECT_EQ(o.errors, 0);
  // The answer hides the slow bar the resends showed.
  runtime().advance(api::kBarSlideMs + 20);
  EXPECT_EQ(api::bar_group(), nullptr);
}

TEST_F(Transport, EachCallHasOneRequestIdThatItsResendsKeep) {
  // Every path times out twice, then answers.
  std::map<std::string, int> attempts;
  // Attempts are counted per path, not per call. The first bonus_collect uses up the two
  // time-outs, so the second one is the path's fourth attempt and is answered at once.
  net().route_any([&attempts](const http::RecordedRequest& r) {
    return ++attempts[r.path] <= 2 ? http::Reply::time_out()
                                   : http::Reply::answer(R"({"code":"success"})");
  });
  Outcome first, second, ping;
  // Two calls with the same body are still two requests.
  client.bonus_collect("dev-1", on_success(first), on_error(first));
  // Two time-outs take 16000 ms and the third attempt is answered then; the remaining 8000 ms are
  // spare.
  runtime().advance(3 * 8000);
  client.bonus_collect("dev-1", on_success(second), on_error(second));
  client.ping(on_success(ping), on_error(ping));
  runtime().advance(0);
  ASSERT_EQ(first.successes, 1);
  ASSERT_EQ(second.successes, 1);

  const auto collects = net().requests_to("/bonus_collect");
  ASSERT_EQ(collects.size(), 4u);  // three attempts, then the second call's first
  const std::string id = collects[0].header(api::kRequestIdHeader);
  // The id is 32 lowercase hex digits; npos below means that no other character was found.
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(collects[1].header(api::kRequestIdHeader), id);
  EXPECT_EQ(collects[2].header(api::kRequestIdHeader), id);
  EXPECT_EQ(collects[3].body, collects[0].body);
  // The bodies are equal, so the id is the only thing checked here that tells a new call from a
  // resend of the old one.
  EXPECT_NE(collects[3].header(api::kRequestIdHeader), id);

  // A GET carries one too.
  const auto pings = net().requests_to("/ping");
  // The ping has only timed out so far, yet its first attempt is already recorded, and that is
  // enough to read the header.
  ASSERT_FALSE(pings.empty());
  EXPECT_EQ(pings[0].header(api::kRequestIdHeader).size(), 32u);
  EXPECT_NE(pings[0].header(api::kRequestIdHeader), id);
}

TEST_F(Transport, SuccessGetsTheWholeReplyWhateverTheStatus) {
  // The status is 500 on purpose: the code field in the body decides, not the HTTP status.
  answer("POST", "/client_update", R"({"code":"success","promotion_text":"hi"})", 500);
  Outcome o;
  client.client_update("dev-1", on_success(o), on_error(o));
  runtime().advance(0);
  EXPECT_EQ(o.successes, 1);
  EXPECT_EQ(o.errors, 0);
  EXPECT_EQ(o.reply, json({{"code", "success"}, {"promotion_text", "hi"}}));
  EXPECT_EQ(api::bar_group(), nullptr);
  EXPECT_EQ(error_last(), "<none>");
}

// One reply that is valid JSON but not a success, with a label for the failure trace.
struct ServerErrorCase {
  const char* what;
  const char* body;
};

TEST_F(Transport, ADecodedReplyWithoutSuccessCodeFailsAndStoresTheServerErrorText) {
  const ServerErrorCase cases[] = {
      {"empty record", "{}"},
      {"other code", R"({"code":"error","message":"nope"})"},
      {"code of another type", R"({"code":1})"},
      {"a list", "[1,2]"},
      {"a number", "42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer("POST", "/client_update", c.body);
    Outcome o;
    client.client_update("dev-1", on_success(o), on_error(o));
    runtime().advance(0);
    EXPECT_EQ(o.successes, 0);
    ASSERT_EQ(o.errors, 1);
    // The network did its part, so the event is not marked as a network error and carries the
    // server's text exactly as received.
    EXPECT_FALSE(o.event.is_error);
    EXPECT_EQ(o.event.response, c.body);
    // The stored text holds the full address in brackets and then the raw body, for example a body
    // of 42 ends it with "] 42".
    EXPECT_EQ(error_last(), std::string("Unhandled Server Error/util.apiClient: [") + kBase +
                                "/client_update] " + c.body);
    EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
    // Waits out the lost bar and its slide, so the next case starts with no bar and has to show
    // its own.
    runtime().advance(api::kLostBarMs + api::kBarSlideMs + 20);
    EXPECT_EQ(api::bar_group(), nullptr);
  }
}

// Makes that many opening brackets and then as many closing ones: nested(2) gives "[[]]".
std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "[";
  for (int i = 0; i < depth; ++i) s += "]";
  return s;
}

TEST_F(Transport, AnUndecodableReplyTakesTheErrorPathWithTheNilText) {
  // The surrounding record is a level of its own, so 64 lists inside it make 65 levels, one over
  // the limit.
  const std::string deep = R"({"code":"success","x":)" + nested(64) + "}";
  // The padding alone is as long as the limit, so with the text around it the reply is certainly
  // over.
  const std::string big =
      R"({"code":"success","pad":")" + std::string(api::kMaxReplyBytes, 'a') + "\"}";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"an error page", "<html>502 Bad Gateway</html>"},
      {"an empty body", ""},
      {"cut off", R"({"code":"success")"},
      {"JSON null", "null"},
      {"nested deeper than 64 levels", deep},
      {"over 4 MiB", big},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Blanks the stored text first; otherwise the text from the previous case would satisfy the
    // check even if this one stored nothing.
    platform::prefs::save(json{{"error_last", ""}});
    answer("POST", "/notification_list", c.body);
    Outcome o;
    client.notification_list("dev-1", on_success(o), on_error(o));
    runtime().advance(0);
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.errors, 1);
    EXPECT_EQ(error_last(), "network result: nil");
    EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
    // Never resent: a reply arrived.
    EXPECT_EQ(net().requests_to("/notification_list").size(), 1u);
    // Clears the list so that the count of one request holds for the next case too.
    net().clear_requests();
    runtime().advance(api::kLostBarMs + api::kBarSlideMs + 20);
    EXPECT_EQ(api::bar_group(), nullptr);
  }
}

TEST_F(Transport, DecodingLimitsAreInclusive) {
  json out;
  // 64 levels are accepted and 65 refused. The last check hides 100 brackets in a text and follows
  // them with an escaped quote, which must not be taken for the end of that text.
  EXPECT_TRUE(api::decode_reply(nested(64), out));
  EXPECT_FALSE(api::decode_reply(nested(65), out));
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(api::decode_reply(R"({"t":")" + std::string(100, '[') + R"(\"["})", out));
}

TEST_F(Transport, GetSendsNoBodyAndNoContentTypeEvenWithParams) {
  answer("GET", "/ping", R"({"code":"success"})");
  answer("POST", "/player", R"({"code":"success"})");
  Outcome get, post;
  // Calls the transport directly, because the client's own ping takes no parameters. The id given
  // here must not reach the request.
  api::request("/ping", api::Method::Get, json{{"id", "dev-1"}}, on_success(get), on_error(get));
  api::request("/player", api::Method::Post, json{{"id", "dev-1"}}, on_success(post),
               on_error(post));
  runtime().advance(0);
  ASSERT_EQ(net().requests().size(), 2u);
  const auto& g = net().requests()[0];
  EXPECT_EQ(g.method, "GET");
  EXPECT_EQ(g.body, "");
  // An absent header reads as an empty text.
  EXPECT_EQ(g.header("Content-Type"), "");
  const auto& p = net().requests()[1];
  EXPECT_EQ(p.method, "POST");
  EXPECT_EQ(p.header("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(p.body), json({{"id", "dev-1"}}));
  EXPECT_EQ(get.successes, 1);
  EXPECT_EQ(post.successes, 1);
}

TEST_F(Transport, TwoRequestsFailingAtOnceShareOneBarAndEachReachesItsOwnCallback) {
  net().route_any([](const http::RecordedRequest&) { return http::Reply::time_out(); });
  Outcome a, b;
  client.bonus_time("dev-a", on_success(a), on_error(a));
  client.competition_time("dev-b", on_success(b), on_error(b));
  // Both calls start together and so time out at the same moment in each round; the second failure
  // must reuse the bar that the first one showed.
  for (int i = 0; i < 3; ++i) {
    runtime().advance(8000);
    EXPECT_EQ(bars_on_top_layer(), 1);
  }
  runtime().advance(8000);
  EXPECT_EQ(bars_on_top_layer(), 1);
  EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
  ASSERT_EQ(a.errors, 1);
  ASSERT_EQ(b.errors, 1);
  // The event names the address of its own request, which shows that the two failures were not
  // mixed up.
  EXPECT_EQ(a.event.url, std::string(kBase) + "/bonus_time");
  EXPECT_EQ(b.event.url, std::string(kBase) + "/competition_time");
  // Each was resent as itself.
  const auto to_a = net().requests_to("/bonus_time");
  const auto to_b = net().requests_to("/competition_time");
  // One first attempt and three resends for each call, the same as when a call fails alone.
  ASSERT_EQ(to_a.size(), 4u);
  ASSERT_EQ(to_b.size(), 4u);
  for (const auto& r : to_a) EXPECT_EQ(json::parse(r.body), json({{"id", "dev-a"}}));
  for (const auto& r : to_b) EXPECT_EQ(json::parse(r.body), json({{"id", "dev-b"}}));
}

TEST_F(Transport, ABarAskedForWhileItSlidesOutOnlyChangesItsText) {
  api::show_bar(api::Bar::Slow);
  // Longer than the slide, so the bar has come to rest at y 80.
  runtime().advance(300);
  auto group = api::bar_group();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->y, 80);

  api::hide_bar();
  // Halfway through the 200 ms slide out, the group still exists and is reused by the next request
  // for a bar.
  runtime().advance(100);
  // Showing the lost bar also starts its 2000 ms timer, at 400 ms on this test's clock. The slide
  // out is not turned back.
  api::show_bar(api::Bar::Lost);
  EXPECT_EQ(api::bar_group(), group);
  EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
  EXPECT_EQ(bars_on_top_layer(), 1);

  // 100 + 150 ms is past the 200 ms slide. The test's own handle still lets it ask the removed
  // group about its state.
  runtime().advance(150);  // the slide ends: the bar is gone
  EXPECT_EQ(api::bar_group(), nullptr);
  EXPECT_TRUE(group->removed());
  EXPECT_EQ(bars_on_top_layer(), 0);

  // The next request for a bar builds a new one above the top edge and slides it in.
  api::show_bar(api::Bar::Slow);
  auto fresh = api::bar_group();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, group);
  EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_SLOW"));
  // The new bar appeared at 550 ms, so the clock is now at 770. The old timer ends at 2400 and the
  // slide at 2600, both inside the last advance, which stops at 2770.
  runtime().advance(api::kBarSlideMs + 20);
  EXPECT_FLOAT_EQ(fresh->y, 80);
  // The lost bar's timer from before hides the new bar too.
  runtime().advance(api::kLostBarMs);
  EXPECT_EQ(api::bar_group(), nullptr);
}

TEST_F(Transport, TheBarIsBuiltAsTheConnectionBar) {
  const auto& p = app::parameter();
  api::show_bar(api::Bar::Slow);
  auto group = api::bar_group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->parent(), platform::stage().top_layer().get());
  // The order of the children is part of the check: the image comes first and the text second.
  ASSERT_EQ(group->num_children(), 2);
  const auto& image = group->child(0);
  const auto& text = group->child(1);
  EXPECT_EQ(image->kind(), std::string("image"));
  EXPECT_FLOAT_EQ(image->x, p.halfW);
  // Measured inside the group. With the group at y 0 the image's position is 40 above the top
  // edge; once the group rests at 80 it is at 40 on the screen.
  EXPECT_FLOAT_EQ(image->y, -40);
  EXPECT_FLOAT_EQ(image->alpha, 0.8f);
  EXPECT_FLOAT_EQ(text->x, p.halfW);
  EXPECT_FLOAT_EQ(text->y, -40);
  EXPECT_FLOAT_EQ(text->alpha, 0.8f);
  // The cast gives null if the child is not a text, and the ASSERT stops the test before the
  // pointer is used.
  auto* t = dynamic_cast<platform::Text*>(text.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->options().font, p.hudFont);
  EXPECT_FLOAT_EQ(t->options().size, 40);
}

TEST_F(Transport, CallbacksOfAClientWithAnEndedLifetimeAreDropped) {
  // The delay of 100 ms leaves time to end the owner while both requests are still on their way.
  net().route("POST", "/bonus_collect", [](const http::RecordedRequest&) {
    return http::Reply::answer(R"({"code":"success"})").after(100);
  });
  net().route("POST", "/bonus_time",
              [](const http::RecordedRequest&) { return http::Reply::answer("{}").after(100); });
  platform::Lifetime owner;
  // The client is given the address of the owner, which is declared first and so is destroyed
  // after it.
  api::Client scoped(&owner);
  Outcome ok, bad;
  scoped.bonus_collect("dev-1", on_success(ok), on_error(ok));
  scoped.bonus_time("dev-1", on_success(bad), on_error(bad));
  // Ends the lifetime after sending and before the replies: one call would have succeeded and the
  // other failed, so both kinds of callback are covered.
  owner.end();
  runtime().advance(200);
  EXPECT_EQ(ok.successes + ok.errors, 0);
  EXPECT_EQ(bad.successes + bad.errors, 0);
  // The transport still finished the failed request.
  EXPECT_EQ(error_last(),
            std::string("Unhandled Server Error/util.apiClient: [") + kBase + "/bonus_time] {}");
}

TEST_F(Transport, AnUnsendableAddressFailsAtOnceWithoutResends) {
  Outcome o;
  // The address in the options takes the place of the base address from the parameters for this
  // one request.
  api::RequestOptions opt;
  opt.url = "http://game.example.test";  // plain http off loopback is refused unsent
  api::request("/ping", api::Method::Get, json(), on_success(o), on_error(o), opt);
  // No time passes, so the failure must come without any time-out, although it still reaches the
  // callback and the bar as other failures do.
  runtime().advance(0);
  EXPECT_EQ(o.errors, 1);
  EXPECT_EQ(o.event.failure, http::Failure::InsecureUrl);
  EXPECT_EQ(net().requests().size(), 0u);
  EXPECT_EQ(api::bar_text(), locale_text("CONNECTION_LOST"));
}

using PurchaseHash = app_test::AppTest;

// The salt, id, product and key are joined in that order and hashed. The literal fixes the order
// and the hex form, so any change to either shows here.
TEST_F(PurchaseHash, IsTheHexMd5OfSaltIdProductAndKey) {
  EXPECT_EQ(api::purchase_hash("0123456789abc", "device-1", "com.brimvale.package1", 1234567890),
            "8e304e24094f22475750e7ab1915143a");
}

// Draws 1000 keys because a single draw could hide a range that is slightly too wide. Both limits
// are allowed values.
TEST_F(PurchaseHash, RandomKeysHaveTenDigits) {
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t k = api::random_purchase_key();
    ASSERT_GE(k, 1000000000LL);
    ASSERT_LE(k, 9999999999LL);
  }
}

}  // namespace
