#pragma once
// The social network as a sandbox of ours: login with an app id and permissions, graph
// requests ("me" gives a scripted profile, "me/feed" records a post), logout. Every answer
// arrives on the event thread at the listener given to `login`, never inside the call.
//
// Scripted by tests, or by the `facebook` entry of the settings file's "services" section:
//   "facebook": {
//     "login": "login" | "cancelled" | "failed",   // default "login"
//     "name": "Sandbox Player",
//     "email": "player@example.test"               // "" or absent: the profile has no e-mail
//   }

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_services.hpp"

namespace platform::social {

enum class LoginOutcome { Login, Cancelled, Failed };
enum class RequestOutcome { Success, Failed };
enum class EventType { Session, Request };

struct Event {
  std::string name = "fbconnect";
  EventType type = EventType::Session;
  // Session events: "login", "loginCancelled", "loginFailed", "logout".
  std::string phase;
  std::string token;  // the session token after "login"
  bool is_error = false;
  std::string response;  // request events: the reply's JSON text
};

using Listener = std::function<void(const Event&)>;
using Params = std::map<std::string, std::string>;

struct Profile {
  std::string id = "100000000000001";
  std::string name = "Sandbox Player";
  std::optional<std::string> email = std::string("player@example.test");
};

class Social {
 public:
  Social();
  ~Social();
  Social(const Social&) = delete;
  Social& operator=(const Social&) = delete;

  // Logs in with the app id and permissions; the session event goes to `listener`, which
  // also receives every later request reply.
  void login(const std::string& app_id, const std::vector<std::string>& permissions,
             Listener listener);
  // Sends a graph request: "me" (GET) answers the profile; "me/feed" (POST) records the post
  // and answers its id. Without a session, or when scripted to fail, the reply is an error.
  void request(const std::string& path, const std::string& method = "GET",
               const Params& params = {});
  // Ends the session ("logout" event when there was one).
  void logout();
  bool logged_in() const { return logged_in_; }

  // ---- scripting (tests, the settings file) ----
  // How later logins and requests end, and the profile "me" answers.
  void set_login_outcome(LoginOutcome outcome) { login_outcome_ = outcome; }
  void set_request_outcome(RequestOutcome outcome) { request_outcome_ = outcome; }
  void set_profile(Profile profile) { profile_ = std::move(profile); }
  const Profile& profile() const { return profile_; }
  // Reads the "facebook" entry of the settings' "services" section.
  void configure(const nlohmann::json& services);

  // Feed posts made, in order, with their fields.
  const std::vector<Params>& feed_posts() const { return posts_; }
  // Calls made, in order.
  const ServiceLog& log() const { return log_; }
  // Logs out silently and forgets the listener, the script, the posts and the log.
  void reset();

 private:
  void deliver(Event ev);
  bool logged_in_ = false;
  Listener listener_;
  LoginOutcome login_outcome_ = LoginOutcome::Login;
  RequestOutcome request_outcome_ = RequestOutcome::Success;
  Profile profile_;
  std::vector<Params> posts_;
  ServiceLog log_;
  std::shared_ptr<bool> alive_;
};

// The process's social network.
Social& social();

}  // namespace platform::social
