/*
 * Sends JSON requests to the game server and turns the outcome into one callback. A `Client`
 * method that sends builds a path and a body and passes them through `send`, which ties the
 * callbacks to the owner's lifetime, to `request`, which packs them into a shared `Pending`.
 * `attempt` sends that record and `on_event` judges the answer, going back to `attempt` on a
 * network error until the resends run out. The connection bar and the source of purchase keys live
 * in the current App's state, so concurrent requests share one bar.
 */
#include "util/apiClient.hpp"

#include "app.hpp"

// [SECTION] decoding and failure texts
// [SECTION] connection bar
// [SECTION] transport
// [SECTION] purchase hash
// [SECTION] client methods

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <random>

#include "assets/gui.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/digest.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/json_text.hpp"
#include "platform/net.hpp"
#include "platform/prefs.hpp"
#include "platform/runtime.hpp"
#include "platform/transition.hpp"
#include "util/json.hpp"

namespace app::util::apiClient {

namespace uj = app::util::json;
namespace http = platform::http;

// [SECTION] decoding and failure texts -------------------------------------------------------

namespace {

// Overwrites the previous failure text. A failed save is only logged, so the request still reaches
// its callback.
void store_error_last(const std::string& text) {
  if (!platform::prefs::save(Json{{"error_last", text}}))
    spdlog::warn("api: could not store the last failure");
}

}  // namespace

// `out` is written only on success; after false it holds what it held before.
bool decode_reply(std::string_view body, Json& out) {
  // Checked before parsing, so an oversized body costs no parse.
  if (body.size() > kMaxReplyBytes) return false;
  Json parsed = platform::json_text::parse(body, kMaxReplyDepth);
  // A discarded value is the JSON library's mark for text that did not parse. A bare `null`
  // parses, but carries no `code` to judge.
  if (parsed.is_discarded() || parsed.is_null()) return false;
  out = std::move(parsed);
  return true;
}

// The body goes in as received, not re-encoded: url "u/ping" and body "{}" end in "[u/ping] {}".
std::string server_error_text(std::string_view url, std::string_view body) {
  std::string text = "Unhandled Server Error/util.apiClient: [";
  text += url;
  text += "] ";
  text += body;
  return text;
}

// [SECTION] connection bar -------------------------------------------------------------------

namespace {

// A null `group` means there is no bar. `leaving` is true from the start of the slide out until
// its end, when the whole state is reset.
struct BarState {
  std::shared_ptr<platform::Group> group;
  platform::TextPtr text;
  bool leaving = false;
};

// Go through this function for each access, since the check below is what keeps a removed group
// from being updated as if it were still visible.
BarState& bar_state() {
  BarState& state = App::current().state<BarState>();
  // A bar taken off the stage from outside (a cleared stage) no longer counts.
  if (state.group && state.group->removed()) state = BarState{};
  return state;
}

// These are keys for `text_entry`, which supplies the wording and its scale.
const char* entry_id(Bar bar) {
  return bar == Bar::Slow ? "CONNECTION_SLOW" : "CONNECTION_LOST";
}

}  // namespace

// Also records the new group as the current bar, which is how `show_bar`, `hide_bar` and the two
// getters find it.
std::shared_ptr<platform::Group> alert_bar_init(const locale::locale_entry& entry, float x,
                                                float y) {
  const Parameter& p = parameter();
  auto group = platform::display::new_group(platform::stage().top_layer().get());
  auto image = assets::gui::general::network_bar_image(p.halfW + x, y);
  // Without an image the bar is still built, with its text alone.
  if (image) {
    image->alpha = 0.8f;
    // Inserted before the text is made, so that the text is drawn over the image.
    group->insert(image);
  }
  platform::TextOptions opt;
  opt.text = entry.text;
  opt.font = p.hudFont;
  opt.size = 40;
  opt.box_width = p.screenW;
  opt.box_height = 50;
  opt.align = platform::TextAlign::Center;
  auto text = platform::display::new_text(group.get(), opt);
  text->x = p.halfW + x;
  text->y = y;
  // The scale comes with the text entry, so a translation can be narrowed to fit.
  text->x_scale = static_cast<float>(entry.scale_x);
  text->y_scale = static_cast<float>(entry.scale_y);
  text->alpha = 0.8f;
  text->name = "connection_bar_text";
  group->name = "connection_bar";
  BarState& s = bar_state();
  s.group = group;
  s.text = text;
  s.leaving = false;
  return group;
}

// Reuses the bar that exists, so a run of resends from several requests never stacks up bars.
void show_bar(Bar bar) {
  BarState& s = bar_state();
  const auto entry = text_entry(entry_id(bar));
  if (!s.group) {
    // The image and text sit at y = -40 inside the group. Sliding the group to 80 therefore shows
    // them at 40, and the slide to -40 in `hide_bar` takes them to -80, above the top edge.
    auto group = alert_bar_init(entry, 0, -40);
    platform::TweenParams tp;
    tp.y = 80;
    tp.time = kBarSlideMs;
    platform::transition::to(group, tp);
  } else if (s.text) {
    // Text and scale change together, because the scale belongs to the wording. Position and
    // `leaving` stay, so a slide under way is not disturbed.
    s.text->set_text(entry.text);
    s.text->x_scale = static_cast<float>(entry.scale_x);
    s.text->y_scale = static_cast<float>(entry.scale_y);
  }
  // The timer is not tied to this showing: it hides whichever bar is up when it fires, and does
  // nothing if there is none or it is already leaving.
  if (bar == Bar::Lost) platform::timer::perform_with_delay(kLostBarMs, [](auto&) { hide_bar(); });
}

// May be called at any time and repeatedly; `on_event` does so for each reply that arrives, mostly
// with no bar up.
void hide_bar() {
  BarState& s = bar_state();
  if (!s.group || s.leaving) return;
  // Set before the slide starts, so a second call meanwhile returns early and does not start
  // another one.
  s.leaving = true;
  platform::TweenParams tp;
  tp.y = -40;
  tp.time = kBarSlideMs;
  // Held weakly, so the pending slide does not keep alive a group that was dropped elsewhere.
  std::weak_ptr<platform::Group> leaving = s.group;
  tp.on_complete = [leaving](platform::DisplayObject&) {
    auto group = leaving.lock();
    if (!group) return;
    BarState& st = bar_state();
    // Another bar may have been recorded during the slide; only the state of this one is cleared.
    // The local `group` keeps the object alive for the removal after the state lets go of it.
    if (st.group == group) st = BarState{};
    group->remove_self();
  };
  platform::transition::to(s.group, tp);
}

std::shared_ptr<platform::Group> bar_group() {
  return bar_state().group;
}

std::string bar_text() {
  const BarState& s = bar_state();
  // Both parts are tested because the text is held separately from the group.
  return s.group && s.text ? s.text->text() : std::string();
}

// [SECTION] transport ------------------------------------------------------------------------

namespace {

// One request through all its attempts. The network callback holds the shared pointer, so the
// record lives until the last event has been handled.
struct Pending {
  std::string url;
  std::string path;
  Method method = Method::Post;
  std::string body;
  std::string request_id;  // the same on every resend, so the server answers a repeat once
  Success success;
  Error errors;
  // Counts resends only, not the first attempt: with `maxRetry` 3 a request goes out at most four
  // times.
  int resends = 0;
  int maxRetry = kMaxRetry;
  // Milliseconds for one attempt, not for the whole request; `request` fills it from its options.
  long timeout_ms = 8000;
};

const char* method_name(Method m) {
  return m == Method::Post ? "POST" : "GET";
}

// 128 random bits as 32 hex digits.
std::string new_request_id() {
  std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  // Four 32-bit words at eight digits each give the 32 digits.
  for (int word = 0; word < 4; ++word) {
    const std::uint32_t bits = source();
    // Takes four bits at a time from the top, so leading zeros are kept: 0x0A2B3C4D gives
    // "0a2b3c4d". A fixed length per word depends on this.
    for (int shift = 28; shift >= 0; shift -= 4) id += kDigits[(bits >> shift) & 0xF];
  }
  return id;
}

// Failures for which nothing was sent; resending cannot help.
bool unsendable(http::Failure f) {
  return f == http::Failure::InsecureUrl || f == http::Failure::BadRequest;
}

// Declared ahead because `on_event` and `attempt` call each other.
void attempt(const std::shared_ptr<Pending>& p);

// The common end of every failed request. The error callback is optional, but the lost bar shows
// either way.
void fail(const std::shared_ptr<Pending>& p, const NetworkEvent& ev) {
  show_bar(Bar::Lost);
  if (p->errors) p->errors(ev);
}

// Ends the request or resends it, never both: each branch either calls one callback path or hands
// the record to `attempt` and returns.
void on_event(const std::shared_ptr<Pending>& p, const NetworkEvent& ev) {
  const char* m = method_name(p->method);
  // A body over the limit means that a reply did arrive, so it is not resent but treated below as
  // an undecodable reply.
  if (ev.is_error && ev.failure != http::Failure::BodyTooLarge) {
    if (unsendable(ev.failure)) {
      spdlog::warn("api {} {} -> not sent ({})", m, p->path, ev.error);
      fail(p, ev);
      return;
    }
    ++p->resends;
    // Counted before the test: with `maxRetry` 3 the first three failures give 1, 2 and 3 and
    // resend, the fourth gives 4 and ends the request. With 0 the first failure is final.
    if (p->resends > p->maxRetry) {
      spdlog::warn("api {} {} -> failed after {} resends ({})", m, p->path, p->maxRetry, ev.error);
      fail(p, ev);
      return;
    }
    spdlog::info("api {} {} -> {}, resend {}/{}", m, p->path, ev.error, p->resends, p->maxRetry);
    show_bar(Bar::Slow);
    // Resends at once, without a pause, using the same record and so the same request id.
    attempt(p);
    return;
  }

  // A reply of any kind shows that the connection works, so the slow bar goes before the content
  // is judged.
  hide_bar();
  Json reply;
  // `is_error` can only mean an oversized body here, the other errors having returned above; its
  // response is not decoded.
  if (ev.is_error || !decode_reply(ev.response, reply)) {
    spdlog::warn("api {} {} -> undecodable reply (status {})", m, p->path, ev.status);
    store_error_last(std::string(kUndecodableText));
    fail(p, ev);
    return;
  }
  // The reply's `code` alone decides; the HTTP status is only logged. The comparison is exact and
  // case-sensitive.
  if (uj::get_str(reply, "code") == "success") {
    spdlog::info("api {} {} -> success", m, p->path);
    if (p->success) p->success(reply);
    return;
  }
  spdlog::warn("api {} {} -> server error (status {})", m, p->path, ev.status);
  // Stored before the error callback runs, so the callback can already find this text in the
  // preferences.
  store_error_last(server_error_text(p->url, ev.response));
  fail(p, ev);
}

// Builds the options anew for each attempt, since they are moved into the platform call. The
// record itself must stay intact for a resend.
void attempt(const std::shared_ptr<Pending>& p) {
  http::RequestOptions o;
  o.timeout_ms = p->timeout_ms;
  // The same limit as in `decode_reply`, so that the transport can stop a long reply before it has
  // been read in full.
  o.max_bytes = kMaxReplyBytes;
  o.headers = {{std::string(kRequestIdHeader), p->request_id}};
  if (p->method == Method::Post) {
    o.headers.emplace_back("Content-Type", "application/json");
    // Copied, not moved: a resend needs the body again.
    o.body = p->body;
  }
  spdlog::debug("api {} {} sent", method_name(p->method), p->path);
  // Capturing `p` by value is what keeps the request alive after `request` has returned.
  http::request(
      p->url, method_name(p->method), [p](const NetworkEvent& ev) { on_event(p, ev); },
      std::move(o));
}

}  // namespace

// Returns without waiting for the reply. Everything that a resend needs is copied or moved into
// the record, so the caller's `params` need not outlive the call.
void request(std::string path, Method method, const Json& params, Success success, Error errors,
             RequestOptions options) {
  auto p = std::make_shared<Pending>();
  // Must come before the next line, which moves `path` away. The address is fixed here, so a later
  // change of the parameters does not affect resends.
  p->url = (options.url ? *options.url : parameter().url) + path;
  p->path = std::move(path);
  p->method = method;
  // Made here and not in `attempt`, because a new id per attempt would make a resend look like a
  // new request.
  p->request_id = new_request_id();
  // Null parameters become an empty object, so a POST carries a JSON object even without values.
  // For a GET `params` is ignored.
  if (method == Method::Post) p->body = params.is_null() ? std::string("{}") : params.dump();
  p->success = std::move(success);
  p->errors = std::move(errors);
  p->maxRetry = options.maxRetry;
  // Seconds to whole milliseconds: 8 gives 8000 and 0.5 gives 500; fractions of a millisecond are
  // cut off.
  p->timeout_ms = static_cast<long>(options.timeout * 1000);
  attempt(p);
}

// [SECTION] purchase hash --------------------------------------------------------------------

namespace {
// One per App, so the engine is seeded once and then continues its sequence from purchase to
// purchase.
struct PurchaseKeys {
  std::function<std::int64_t()> source;  // set by tests; none: random keys
  std::mt19937_64 engine{std::random_device{}()};
};

PurchaseKeys& purchase_keys() {
  return App::current().state<PurchaseKeys>();
}

// Returns a reference, so that `set_purchase_key_source` can assign through it.
std::function<std::int64_t()>& key_source() {
  return purchase_keys().source;
}
}  // namespace

std::string purchase_hash(std::string_view salt, std::string_view id, std::string_view id_product,
                          std::int64_t key) {
  std::string text;
  // 20 is the longest a 64-bit key can be in decimal: 19 digits and a minus sign.
  text.reserve(salt.size() + id.size() + id_product.size() + 20);
  text += salt;
  // The order is part of the result: salt "s", id "12", product "p" and key 1000000000 are hashed
  // as "s12p1000000000".
  text += id;
  text += id_product;
  text += std::to_string(key);
  return platform::digest::md5_hex(text);
}

std::int64_t random_purchase_key() {
  // Both bounds are included, so a key has ten digits. The upper bound is beyond 32 bits, hence
  // the 64-bit type.
  std::uniform_int_distribution<std::int64_t> dist(1000000000LL, 9999999999LL);
  return dist(purchase_keys().engine);
}

void set_purchase_key_source(std::function<std::int64_t()> source) {
  key_source() = std::move(source);
}

// [SECTION] client methods -------------------------------------------------------------------

Client::Client(platform::Lifetime* owner) : owner_(owner) {}

// Every request of a `Client` leaves through here, with the default options: the server's base
// address, 3 resends and 8 seconds per attempt.
void Client::send(std::string path, Method method, const Json& params, Success on_success,
                  Error on_error) const {
  if (owner_) {
    // Only a callback that is set gets wrapped. A guarded empty one would no longer test as empty,
    // and the checks in `on_event` and `fail` would call it.
    if (on_success) on_success = owner_->guard(std::move(on_success));
    if (on_error) on_error = owner_->guard(std::move(on_error));
  }
  request(std::move(path), method, params, std::move(on_success), std::move(on_error));
}

namespace {
// The JSON library reads a list of pairs that each start with a string as an object, so this gives
// {"id": ...} and not an array.
Json with_id(const std::string& id) {
  return Json{{"id", id}};
}
}  // namespace

void Client::client(const std::string& id, const std::string& country, Success s, Error e) const {
  const Parameter& p = parameter();
  // `version` is that of the device's platform; the app's own version goes out as `app`.
  Json body{{"id", id},
            {"country", country},
            {"device", platform::device::model()},
            {"platform", platform::device::platform_name()},
            {"version", platform::device::platform_version()},
            {"store", p.store},
            {"app", p.version}};
  send("/client", Method::Post, body, std::move(s), std::move(e));
}

// The pattern of the methods that need nothing but an id: `with_id` makes the body, and the
// callbacks are moved on because `send` takes them by value.
void Client::client_update(const std::string& id, Success s, Error e) const {
  send("/client_update", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::client_error(const Json& body, Success s, Error e) const {
  send("/client_error", Method::Post, body, std::move(s), std::move(e));
}

void Client::player(const std::string& id, Success s, Error e) const {
  send("/player", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::player_migrate(const std::string& id_saved, const std::string& id_new, Success s,
                            Error e) const {
  Json body{{"id_saved", id_saved}, {"id_new", id_new}, {"key", parameter().migrate_key}};
  send("/player_migrate", Method::Post, body, std::move(s), std::move(e));
}

void Client::player_achievement(const std::string& id, Success s, Error e) const {
  send("/player_achievement", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::player_friend(const std::string& id, Success s, Error e) const {
  send("/player_friend", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::player_name(const std::string& id, const std::string& username, Success s,
                         Error e) const {
  send("/player_name", Method::Post, Json{{"id", id}, {"username", username}}, std::move(s),
       std::move(e));
}

void Client::player_share(const Json& body, Success s, Error e) const {
  send("/player_share", Method::Post, body, std::move(s), std::move(e));
}

void Client::player_email(const std::string& id, const std::string& email, bool email_opt_out,
                          bool with_award, Success s, Error e) const {
  Json body{{"id", id}, {"email", email}, {"email_opt_out", email_opt_out}};
  // Without the award the field is absent, not empty or null.
  if (with_award) body["award_key"] = parameter().email_award_key;
  send("/player_email", Method::Post, body, std::move(s), std::move(e));
}

void Client::player_rate(const std::string& id, Success s, Error e) const {
  send("/player_rate", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::welcome_reward(const std::string& id, const std::string& reward_code, Success s,
                            Error e) const {
  send("/welcome_reward", Method::Post, Json{{"id", id}, {"reward_code", reward_code}},
       std::move(s), std::move(e));
}

void Client::promotions(const std::string&, const std::string&, Success, Error) const {}

void Client::notification_list(const std::string& id, Success s, Error e) const {
  send("/notification_list", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::bonus_time(const std::string& id, Success s, Error e) const {
  send("/bonus_time", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::bonus_collect(const std::string& id, Success s, Error e) const {
  send("/bonus_collect", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::achievement_list(const std::string& id, Success s, Error e) const {
  send("/achievement_list", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::achievement_collect(const std::string& id, std::int64_t id_achievement, Success s,
                                 Error e) const {
  send("/achievement_collect", Method::Post, Json{{"id", id}, {"id_achievement", id_achievement}},
       std::move(s), std::move(e));
}

void Client::friend_add(const std::string& id, const std::string& code, const std::string& check,
                        Success s, Error e) const {
  send("/friend_add", Method::Post, Json{{"id", id}, {"code", code}, {"abe8dade", check}},
       std::move(s), std::move(e));
}

void Client::competition_time(const std::string& id, Success s, Error e) const {
  send("/competition_time", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::competition_result(const std::string& id, Success s, Error e) const {
  send("/competition_result", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::competition_result_ingame(const std::string& id, Success s, Error e) const {
  send("/competition_result_ingame", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::boost_activate(const std::string& id, Success s, Error e) const {
  send("/boost_activate", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::boost_reset(const std::string& id, Success s, Error e) const {
  // Shares its path with `boost_update`; the value of `key` is all that tells the two requests
  // apart.
  send("/boost_update", Method::Post, Json{{"id", id}, {"key", parameter().boost_reset}},
       std::move(s), std::move(e));
}

void Client::boost_update(const std::string& id, Success s, Error e) const {
  send("/boost_update", Method::Post, Json{{"id", id}, {"key", parameter().boost_update}},
       std::move(s), std::move(e));
}

void Client::game_list(const std::string& id, Success s, Error e) const {
  send("/game_list", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::purchase_complete(const Json& body, Success s, Error e) const {
  // Works on a copy, as the caller's body is const. Anything but an object is replaced by an empty
  // one, since adding a named field to an array or a string would throw.
  Json sent = body.is_object() ? body : Json::object();
  // Drawn once and used twice: the key that is hashed must be the key that is sent, or the two
  // fields would not agree. A source that has been set wins over the random one.
  const std::int64_t key = key_source() ? key_source()() : random_purchase_key();
  sent["hash"] = purchase_hash(parameter().requestSalt, uj::get_str(sent, "id"),
                               uj::get_str(sent, "id_product"), key);
  sent["key"] = key;
  send("/purchase_complete", Method::Post, sent, std::move(s), std::move(e));
}

void Client::store_open_event(const std::string& id, const std::string& location, Success s,
                              Error e) const {
  send("/store_open_event", Method::Post, Json{{"id", id}, {"location", location}}, std::move(s),
       std::move(e));
}

void Client::reward_redeem(const Json& body, Success s, Error e) const {
  send("/reward_redeem", Method::Post, body, std::move(s), std::move(e));
}

void Client::wheel_round(const std::string& id, Success s, Error e) const {
  send("/wheel_round", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::wheel_complete(const std::string& id, std::int64_t round, const std::string& token,
                            Success s, Error e) const {
  send("/wheel_complete", Method::Post, Json{{"id", id}, {"round", round}, {"token", token}},
       std::move(s), std::move(e));
}

void Client::vorlanbox_play(const std::string& id, Success s, Error e) const {
  send("/vorlanbox_play", Method::Post, with_id(id), std::move(s), std::move(e));
}

void Client::slot_play(const std::string& id, std::int64_t id_game, std::int64_t line_bet,
                       std::int64_t lines, Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}, {"line_bet", line_bet}, {"lines", lines}};
  send("/slot_play", Method::Post, body, std::move(s), std::move(e));
}

void Client::drovel_slot_play(const std::string& id, std::int64_t id_game, std::int64_t line_bet,
                              std::int64_t lines, const std::optional<std::string>& reelstop_option,
                              Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}, {"line_bet", line_bet}, {"lines", lines}};
  // Tests for presence, not content: an option that is set to an empty string is still sent.
  if (reelstop_option) body["reelstop_option"] = *reelstop_option;
  send("/drovel_slot_play", Method::Post, body, std::move(s), std::move(e));
}

void Client::keno_play(const std::string& id, std::int64_t id_game, std::int64_t bet_index,
                       const std::vector<std::int64_t>& pick_list, Success s, Error e) const {
  // Sends the picks in the caller's order; no range, count or duplicate is checked here.
  Json body{{"id", id}, {"id_game", id_game}, {"bet_index", bet_index}, {"pick_list", pick_list}};
  send("/keno_play", Method::Post, body, std::move(s), std::move(e));
}

void Client::blackjack_play(const std::string& id, std::int64_t id_game, const std::string& action,
                            std::int64_t bet_index, Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}, {"action", action}, {"bet_index", bet_index}};
  send("/blackjack_play", Method::Post, body, std::move(s), std::move(e));
}

// Three integers in a row: a call with them swapped still compiles. The order is `index`,
// `choice`, `round`, whereas `gamble_round` takes `round` before `choice`.
void Client::hilo_round(const std::string& id, std::int64_t index, std::int64_t choice,
                        std::int64_t round, Success s, Error e) const {
  Json body{{"id", id}, {"index", index}, {"choice", choice}, {"round", round}};
  send("/hilo_round", Method::Post, body, std::move(s), std::move(e));
}

void Client::hilo_complete(const std::string& id, std::int64_t round, Success s, Error e) const {
  send("/hilo_complete", Method::Post, Json{{"id", id}, {"round", round}}, std::move(s),
       std::move(e));
}

void Client::jacksorbetter_play(const std::string& id, std::int64_t id_game,
                                const std::string& action, std::int64_t bet_index,
                                const std::optional<std::vector<std::int64_t>>& held_indexes,
                                Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}, {"action", action}, {"bet_index", bet_index}};
  // An empty hold still goes out, as `[]`.
  if (held_indexes) body["held_indexes"] = *held_indexes;
  send("/jacksorbetter_play", Method::Post, body, std::move(s), std::move(e));
}

void Client::bingo_latin_play(const std::string& id, std::int64_t id_game,
                              const std::string& action, std::int64_t bet_index,
                              std::optional<std::int64_t> card_play, Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}, {"action", action}, {"bet_index", bet_index}};
  // A value of 0 is sent too; only an unset optional leaves the field out.
  if (card_play) body["card_play"] = *card_play;
  send("/bingo_latin_play", Method::Post, body, std::move(s), std::move(e));
}

void Client::ping(Success s, Error e) const {
  // `request` gives a GET no body, so the null JSON is merely a filler for the parameter.
  send("/ping", Method::Get, Json(), std::move(s), std::move(e));
}

void Client::health_check(Success s, Error e) const {
  send("/health_check", Method::Get, Json(), std::move(s), std::move(e));
}

void Client::hash_list(Success s, Error e) const {
  send("/hash_list", Method::Get, Json(), std::move(s), std::move(e));
}

void Client::session_start(const std::string& id, std::int64_t id_game, Success s, Error e) const {
  send("/session/start", Method::Post, Json{{"id", id}, {"id_game", id_game}}, std::move(s),
       std::move(e));
}

void Client::session_end(const std::string& id, std::int64_t id_game,
                         std::optional<std::int64_t> id_session, Success s, Error e) const {
  Json body{{"id", id}, {"id_game", id_game}};
  // As with `card_play`, the test is for presence, so a session id of 0 is sent.
  if (id_session) body["id_session"] = *id_session;
  send("/session/end", Method::Post, body, std::move(s), std::move(e));
}

void Client::gamble_begin(const std::string& id, std::int64_t round, Success s, Error e) const {
  send("/gamble/begin", Method::Post, Json{{"id", id}, {"round", round}}, std::move(s),
       std::move(e));
}

void Client::gamble_round(const std::string& id, std::int64_t round, std::int64_t choice, Success s,
                          Error e) const {
  send("/gamble/round", Method::Post, Json{{"id", id}, {"round", round}, {"choice", choice}},
       std::move(s), std::move(e));
}

// `choice` is text here but an integer in `gamble_round`, and reaches the JSON body as such.
void Client::red_and_black_play(const std::string& id, std::int64_t round,
                                const std::string& choice, Success s, Error e) const {
  send("/the-red-and-the-black/play", Method::Post,
       Json{{"id", id}, {"round", round}, {"choice", choice}}, std::move(s), std::move(e));
}

}  // namespace app::util::apiClient
