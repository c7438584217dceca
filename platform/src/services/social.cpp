/*
 * Plays a social network from memory, without contacting one. login, request and logout log the
 * call, update the session or the posts, and post an event to the listener given to the latest
 * login. configure chooses the login outcome and the profile that requests report, and reset
 * brings back the defaults.
 */
#include "platform/social.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/runtime.hpp"
#include "platform_parts.hpp"

namespace platform::social {

namespace {

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
  return out;
}

std::string error_reply(const std::string& message) {
  return nlohmann::json{{"error", {{"message", message}}}}.dump();
}

}  // namespace

Social::Social() : alive_(std::make_shared<bool>(true)) {}
Social::~Social() = default;

Social& social() {
  return detail::need(Platform::current().parts().social, "social network");
}

// The listener and the event are copied into the task, so a later login does not redirect an event
// already posted. The task holds no pointer to this object, only the token that shows whether it
// is still wanted.
void Social::deliver(Event ev) {
  if (!listener_) return;
  std::weak_ptr<bool> alive = alive_;
  runtime().post([alive, listener = listener_, ev = std::move(ev)] {
    if (!alive.expired()) listener(ev);
  });
}

void Social::login(const std::string& app_id, const std::vector<std::string>& permissions,
                   Listener listener) {
  log_.push_back({"login", {app_id, join(permissions)}});
  // Set before the event is delivered, so the new listener hears the outcome of its own login,
  // even a failed one.
  listener_ = std::move(listener);
  Event ev;
  switch (login_outcome_) {
    case LoginOutcome::Login:
      logged_in_ = true;
      ev.phase = "login";
      ev.token = "sandbox-session-token";
      break;
    // A cancelled or failed login also ends an earlier session, but only the failed one is marked
    // as an error.
    case LoginOutcome::Cancelled:
      logged_in_ = false;
      ev.phase = "loginCancelled";
      break;
    case LoginOutcome::Failed:
      logged_in_ = false;
      ev.phase = "loginFailed";
      ev.is_error = true;
      break;
  }
  deliver(std::move(ev));
}

void Social::request(const std::string& path, const std::string& method, const Params& params) {
  // Starts as an object so that empty params are logged as "{}" and not "null".
  nlohmann::json fields(nlohmann::json::value_t::object);
  for (const auto& [k, v] : params) fields[k] = v;
  log_.push_back({"request", {path, method, fields.dump()}});
  Event ev;
  ev.type = EventType::Request;
  // The order decides which error is seen: a missing session comes before a forced failure, and
  // that before an unknown path.
  if (!logged_in_) {
    ev.is_error = true;
    ev.response = error_reply("No session: log in first.");
  } else if (request_outcome_ == RequestOutcome::Failed) {
    ev.is_error = true;
    ev.response = error_reply("The request failed.");
  } else if (path == "me" && method == "GET") {
    nlohmann::json me{{"id", profile_.id}, {"name", profile_.name}};
    if (profile_.email) me["email"] = *profile_.email;
    ev.response = me.dump();
  } else if (path == "me/feed" && method == "POST") {
    posts_.push_back(params);
    // Counted after the post is stored, so the first id ends in "_1".
    ev.response = nlohmann::json{{"id", profile_.id + "_" + std::to_string(posts_.size())}}.dump();
  } else {
    ev.is_error = true;
    ev.response = error_reply("Unknown request: " + method + " " + path);
  }
  deliver(std::move(ev));
}

void Social::logout() {
  log_.push_back({"logout", {}});
  // Without a session the call is logged but no event follows.
  if (!logged_in_) return;
  logged_in_ = false;
  Event ev;
  ev.phase = "logout";
  deliver(std::move(ev));
}

// Fields that are absent keep their present values, and an unknown login outcome is warned about
// and changes nothing.
void Social::configure(const nlohmann::json& services) {
  if (!services.is_object()) return;
  auto it = services.find("facebook");
  if (it == services.end() || !it->is_object()) return;
  const auto& f = *it;
  if (auto l = f.find("login"); l != f.end() && l->is_string()) {
    const std::string v = l->get<std::string>();
    if (v == "login")
      login_outcome_ = LoginOutcome::Login;
    else if (v == "cancelled")
      login_outcome_ = LoginOutcome::Cancelled;
    else if (v == "failed")
      login_outcome_ = LoginOutcome::Failed;
    else
      spdlog::warn("services.facebook.login: unknown outcome {}", v);
  }
  if (auto n = f.find("name"); n != f.end() && n->is_string())
    profile_.name = n->get<std::string>();
  // Null or "" removes the email, and "me" then omits the field; a value of another type is
  // ignored.
  if (auto e = f.find("email"); e != f.end()) {
    if (e->is_string() && !e->get<std::string>().empty())
      profile_.email = e->get<std::string>();
    else if (e->is_null() || e->is_string())
      profile_.email.reset();
  }
}

void Social::reset() {
  // Replacing the token expires the old one, so events posted before the reset are dropped when
  // their turn comes.
  alive_ = std::make_shared<bool>(true);
  logged_in_ = false;
  listener_ = nullptr;
  login_outcome_ = LoginOutcome::Login;
  request_outcome_ = RequestOutcome::Success;
  profile_ = Profile{};
  posts_.clear();
  log_.clear();
}

}  // namespace platform::social
