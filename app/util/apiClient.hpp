#pragma once
// The game-server client. One transport sends every request to the server base address,
// resends it while the network fails, shows the app's one connection bar (slow, lost), decodes
// the reply, decides success and stores the last failure text under the preference
// `error_last`. `Client` gives every server operation a method of its own; it holds no state,
// so any number of them may be made and shared.
//
// Every request ends with exactly one callback: `success` with the decoded reply whose `code`
// is "success", or `errors` (when given) with the network event. A reply that cannot be
// decoded (not JSON, over 4 MiB, nested deeper than 64 levels) is a failure like any other.
//
// [SECTION] transport
// [SECTION] connection bar
// [SECTION] purchase hash
// [SECTION] client methods

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "locale/locale.hpp"
#include "platform/json_text.hpp"

namespace platform {
class Group;
class Lifetime;
namespace http {
struct NetworkEvent;
}
}  // namespace platform

namespace app::util::apiClient {

using Json = nlohmann::json;
using NetworkEvent = platform::http::NetworkEvent;
// Given the whole decoded reply, `code` included.
using Success = std::function<void(const Json& reply)>;
// Given the platform's network event (also when a reply arrived but did not succeed).
using Error = std::function<void(const NetworkEvent& event)>;

// [SECTION] transport ------------------------------------------------------------------------

enum class Method { Post, Get };

inline constexpr int kMaxRetry = 3;           // resends after network failures
inline constexpr double kTimeoutSeconds = 8;  // one attempt
inline constexpr std::size_t kMaxReplyBytes = 4u << 20;
inline constexpr int kMaxReplyDepth = platform::json_text::kMaxDepth;
inline constexpr int kLostBarMs = 2000;  // the lost bar hides this long after it shows
inline constexpr double kBarSlideMs = 200;

// Every request carries this header, made once per call and kept across its resends, so that the
// server answers a resent request instead of doing it again.
inline constexpr std::string_view kRequestIdHeader = "X-Request-Id";

// The text stored under `error_last` for a reply that cannot be decoded.
inline constexpr std::string_view kUndecodableText = "network result: nil";

// What a client method hands the transport besides the path, method and body.
struct RequestOptions {
  std::optional<std::string> url;  // replaces the server base address
  int maxRetry = kMaxRetry;
  double timeout = kTimeoutSeconds;  // seconds per attempt
};

// Sends one request (POST: JSON body and its content type; GET: no body; both: the request id)
// and later calls exactly one of the two callbacks; `errors` may be empty.
void request(std::string path, Method method, const Json& params, Success success,
             Error errors = {}, RequestOptions options = {});

// Decodes a reply body into `out`; false when it is over 4 MiB, nested deeper than 64 levels,
// not JSON, or JSON null.
bool decode_reply(std::string_view body, Json& out);

// The text stored under `error_last` for a decoded reply whose `code` is not "success".
std::string server_error_text(std::string_view url, std::string_view body);

// [SECTION] connection bar -------------------------------------------------------------------

enum class Bar { Slow, Lost };

// Builds the bar's group: the network bar image and the entry's text, centred at
// (halfW + x, y), both at 80 % opacity, on the stage's top layer.
std::shared_ptr<platform::Group> alert_bar_init(const app::locale::locale_entry& entry, float x,
                                                float y);
// Shows the slow or lost bar (a bar that exists, even one sliding out, only changes its text);
// the lost bar hides itself 2000 ms later.
void show_bar(Bar bar);
// Slides the bar out and forgets it once the slide ends; a bar asked for meanwhile only
// changes its text.
void hide_bar();
// The bar's group while one exists (also while it slides out), else null.
std::shared_ptr<platform::Group> bar_group();
// The text the bar shows, "" when there is none.
std::string bar_text();

// [SECTION] purchase hash --------------------------------------------------------------------

// Hex MD5 of salt, id, product id and the key in decimal, joined with no separator.
std::string purchase_hash(std::string_view salt, std::string_view id, std::string_view id_product,
                          std::int64_t key);
// A random key from 1000000000 to 9999999999.
std::int64_t random_purchase_key();
// Replaces where purchase keys come from (tests); an empty function restores the random one.
void set_purchase_key_source(std::function<std::int64_t()> source);

// [SECTION] client methods -------------------------------------------------------------------

// One method per server operation, in the server's order: the request values, then the success
// callback and the optional error callback. Absent optional values are left out of the body.
// Made with a lifetime, the callbacks run only while it lives (the request itself goes on).
class Client {
 public:
  explicit Client(platform::Lifetime* owner = nullptr);

  void client(const std::string& id, const std::string& country, Success on_success,
              Error on_error = {}) const;
  void client_update(const std::string& id, Success on_success, Error on_error = {}) const;
  // Sends the caller's body {id, version, message} unchanged.
  void client_error(const Json& body, Success on_success, Error on_error = {}) const;
  void player(const std::string& id, Success on_success, Error on_error = {}) const;
  // Sends the stored and the new device id and the migrate key; no `id`.
  void player_migrate(const std::string& id_saved, const std::string& id_new, Success on_success,
                      Error on_error = {}) const;
  void player_achievement(const std::string& id, Success on_success, Error on_error = {}) const;
  void player_friend(const std::string& id, Success on_success, Error on_error = {}) const;
  void player_name(const std::string& id, const std::string& username, Success on_success,
                   Error on_error = {}) const;
  // Sends the caller's body {id, share_type, facebook_data} unchanged.
  void player_share(const Json& body, Success on_success, Error on_error = {}) const;
  // Carries the e-mail award key only when `with_award` is true.
  void player_email(const std::string& id, const std::string& email, bool email_opt_out,
                    bool with_award, Success on_success, Error on_error = {}) const;
  void player_rate(const std::string& id, Success on_success, Error on_error = {}) const;
  void welcome_reward(const std::string& id, const std::string& reward_code, Success on_success,
                      Error on_error = {}) const;
  // Sends nothing and never calls back.
  void promotions(const std::string& id, const std::string& country, Success on_success,
                  Error on_error = {}) const;
  void notification_list(const std::string& id, Success on_success, Error on_error = {}) const;
  void bonus_time(const std::string& id, Success on_success, Error on_error = {}) const;
  void bonus_collect(const std::string& id, Success on_success, Error on_error = {}) const;
  void achievement_list(const std::string& id, Success on_success, Error on_error = {}) const;
  void achievement_collect(const std::string& id, std::int64_t id_achievement, Success on_success,
                           Error on_error = {}) const;
  // `check` goes out as `abe8dade`.
  void friend_add(const std::string& id, const std::string& code, const std::string& check,
                  Success on_success, Error on_error = {}) const;
  void competition_time(const std::string& id, Success on_success, Error on_error = {}) const;
  void competition_result(const std::string& id, Success on_success, Error on_error = {}) const;
  void competition_result_ingame(const std::string& id, Success on_success,
                                 Error on_error = {}) const;
  void boost_activate(const std::string& id, Success on_success, Error on_error = {}) const;
  // `/boost_update` with the boost reset key.
  void boost_reset(const std::string& id, Success on_success, Error on_error = {}) const;
  // `/boost_update` with the boost update key.
  void boost_update(const std::string& id, Success on_success, Error on_error = {}) const;
  void game_list(const std::string& id, Success on_success, Error on_error = {}) const;
  // Sends the caller's body {id, id_product, app, store, transaction, signature} with the
  // purchase `hash` and `key` added.
  void purchase_complete(const Json& body, Success on_success, Error on_error = {}) const;
  void store_open_event(const std::string& id, const std::string& location, Success on_success,
                        Error on_error = {}) const;
  // Sends the caller's body unchanged.
  void reward_redeem(const Json& body, Success on_success, Error on_error = {}) const;
  // Callers pass the player record's `id`, not the device id.
  void wheel_round(const std::string& id, Success on_success, Error on_error = {}) const;
  void wheel_complete(const std::string& id, std::int64_t round, const std::string& token,
                      Success on_success, Error on_error = {}) const;
  void vorlanbox_play(const std::string& id, Success on_success, Error on_error = {}) const;
  void slot_play(const std::string& id, std::int64_t id_game, std::int64_t line_bet,
                 std::int64_t lines, Success on_success, Error on_error = {}) const;
  void drovel_slot_play(const std::string& id, std::int64_t id_game, std::int64_t line_bet,
                        std::int64_t lines, const std::optional<std::string>& reelstop_option,
                        Success on_success, Error on_error = {}) const;
  // `pick_list` goes out as a JSON list.
  void keno_play(const std::string& id, std::int64_t id_game, std::int64_t bet_index,
                 const std::vector<std::int64_t>& pick_list, Success on_success,
                 Error on_error = {}) const;
  void blackjack_play(const std::string& id, std::int64_t id_game, const std::string& action,
                      std::int64_t bet_index, Success on_success, Error on_error = {}) const;
  void hilo_round(const std::string& id, std::int64_t index, std::int64_t choice,
                  std::int64_t round, Success on_success, Error on_error = {}) const;
  void hilo_complete(const std::string& id, std::int64_t round, Success on_success,
                     Error on_error = {}) const;
  void jacksorbetter_play(const std::string& id, std::int64_t id_game, const std::string& action,
                          std::int64_t bet_index,
                          const std::optional<std::vector<std::int64_t>>& held_indexes,
                          Success on_success, Error on_error = {}) const;
  void bingo_latin_play(const std::string& id, std::int64_t id_game, const std::string& action,
                        std::int64_t bet_index, std::optional<std::int64_t> card_play,
                        Success on_success, Error on_error = {}) const;
  void ping(Success on_success, Error on_error = {}) const;
  void health_check(Success on_success, Error on_error = {}) const;
  void hash_list(Success on_success, Error on_error = {}) const;
  void session_start(const std::string& id, std::int64_t id_game, Success on_success,
                     Error on_error = {}) const;
  // `id_session` is left out while no session id is known.
  void session_end(const std::string& id, std::int64_t id_game,
                   std::optional<std::int64_t> id_session, Success on_success,
                   Error on_error = {}) const;
  void gamble_begin(const std::string& id, std::int64_t round, Success on_success,
                    Error on_error = {}) const;
  void gamble_round(const std::string& id, std::int64_t round, std::int64_t choice,
                    Success on_success, Error on_error = {}) const;
  void red_and_black_play(const std::string& id, std::int64_t round, const std::string& choice,
                          Success on_success, Error on_error = {}) const;

 private:
  void send(std::string path, Method method, const Json& params, Success on_success,
            Error on_error) const;
  platform::Lifetime* owner_ = nullptr;
};

}  // namespace app::util::apiClient
