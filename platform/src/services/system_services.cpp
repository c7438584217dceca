/*
 * Provides desktop versions of phone services by recording calls in log_ and acting where a
 * desktop can. A pop-up becomes a service_panel held in panel_, one at a time, and its on_closed
 * callback is posted to the runtime when close_popup runs. A link passes url_allowed, then the
 * headless check, and then goes to spawner_, which set_spawner can replace. Push registration,
 * status bar and idle timer calls are logged and nothing else.
 */
#include "platform/system_services.hpp"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <thread>

#include "platform/runtime.hpp"
#include "platform_parts.hpp"
#include "system_services_panel.hpp"

// POSIX leaves this declaration to the program. It is passed on so that the child gets the same
// environment.
extern char** environ;

namespace platform {

namespace {

// One flag for the whole process, atomic so that threads can read and set it without a lock.
std::atomic<bool> g_headless{false};

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Starts the program without a shell and reaps it on a worker thread.
bool spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  // These pointers borrow from the strings in argv, which outlive the spawn call. The array must
  // end with a null pointer, hence the extra slot.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Looks the program up in PATH. The error comes back as the return value and not through errno.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    spdlog::warn("could not start {}: error {}", argv[0], rc);
    return false;
  }
  // Waiting for the child keeps it from staying behind as a zombie. The thread is detached because
  // the child may run for a long time and the caller must not block.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

const char* status_bar_name(StatusBar mode) {
  switch (mode) {
    case StatusBar::Hidden:
      return "hidden";
    case StatusBar::Default:
      return "default";
    case StatusBar::Translucent:
      return "translucent";
    case StatusBar::Dark:
      return "dark";
  }
  return "default";
}

}  // namespace

void set_headless(bool on) {
  g_headless = on;
}
bool headless() {
  return g_headless;
}

bool url_allowed(const std::string& url) {
  // Spaces, control bytes and DEL are refused anywhere in the link. The unsigned type matters:
  // with a signed char, UTF-8 bytes above 0x7f would be negative and be refused too.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i)
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  std::string rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https")
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
  if (scheme == "mailto") return !rest.empty();
  return false;
}

struct SystemServices::Panel {
  GroupPtr group;
  std::function<void()> on_closed;
};

SystemServices::SystemServices() : spawner_(spawn_detached) {}
SystemServices::~SystemServices() {
  // The panel's touches point here. (At process exit the stage may be gone already.)
  if (panel_ && panel_->group && panel_->group->parent()) panel_->group->remove_self();
}

SystemServices& system_services() {
  return detail::need(Platform::current().parts().system_services, "system services");
}

void SystemServices::register_push(const std::vector<std::string>& kinds) {
  log_.push_back({"register_push", kinds});
}

bool SystemServices::can_show_popup(PopupKind) const {
  return true;
}

bool SystemServices::show_popup(Popup popup) {
  std::string message;
  switch (popup.kind) {
    case PopupKind::Mail:
      log_.push_back({"show_popup",
                      {"mail", join(popup.to, ","), popup.subject, popup.body,
                       popup.body_is_html ? "html" : "text"}});
      message = "E-mail: " + popup.subject;
      break;
    case PopupKind::Share:
      log_.push_back(
          {"show_popup", {"share", popup.service, popup.message, join(popup.urls, " ")}});
      message = "Share on " + popup.service + ": " + popup.message;
      break;
    case PopupKind::RateApp:
      log_.push_back({"show_popup", {"rate", popup.ios_app_id, join(popup.android_stores, ",")}});
      message = "Rate this app";
      break;
  }
  // An open pop-up is closed first and its on_closed is still posted. The log therefore shows the
  // new show_popup before the old close_popup.
  if (panel_) close_popup();
  panel_ = std::make_unique<Panel>();
  panel_->on_closed = std::move(popup.on_closed);
  service_panel::PanelLayout layout;
  layout.name = "popup";
  layout.message = message;
  layout.buttons.push_back({"Close", [this] { close_popup(); }});
  layout.on_touch = [this] { close_popup(); };
  panel_->group = service_panel::show(std::move(layout));
  return true;
}

bool SystemServices::popup_open() const {
  return panel_ != nullptr;
}

void SystemServices::close_popup() {
  if (!panel_) return;
  // Emptying panel_ first means that popup_open already reports false and a nested call returns at
  // the check above. The callback is posted, so it can open another pop-up without running inside
  // this one's teardown.
  auto panel = std::move(panel_);
  if (panel->group) panel->group->remove_self();
  log_.push_back({"close_popup", {}});
  if (panel->on_closed) runtime().post(std::move(panel->on_closed));
}

// Returns false only for a refused link. When the program could not be started the result is still
// true, and the log entry says "failed".
bool SystemServices::open_url(const std::string& url) {
  if (!url_allowed(url)) {
    log_.push_back({"open_url", {url, "refused"}});
    spdlog::warn("refused to open a link that is not http, https or mailto");
    return false;
  }
  if (headless()) {
    log_.push_back({"open_url", {url, "headless"}});
    return true;
  }
  bool started = spawner_ && spawner_({"xdg-open", url});
  log_.push_back({"open_url", {url, started ? "opened" : "failed"}});
  return true;
}

void SystemServices::set_spawner(Spawner spawner) {
  spawner_ = std::move(spawner);
}

void SystemServices::request_exit() {
  exit_requested_ = true;
  log_.push_back({"request_exit", {}});
}

void SystemServices::set_status_bar(StatusBar mode) {
  log_.push_back({"set_status_bar", {status_bar_name(mode)}});
}

void SystemServices::set_idle_timer(IdleTimer mode) {
  log_.push_back({"set_idle_timer", {mode == IdleTimer::Allowed ? "allowed" : "disabled"}});
}

// Takes the pop-up away without posting its on_closed and without a log entry, unlike close_popup,
// and puts the real spawner back.
void SystemServices::reset() {
  if (panel_ && panel_->group) panel_->group->remove_self();
  panel_.reset();
  log_.clear();
  exit_requested_ = false;
  spawner_ = spawn_detached;
}

}  // namespace platform
