#pragma once
// The device's own services: push registration, the e-mail / share / rating pop-ups, opening a
// web link, asking the app to exit, the status bar and the idle timer. None exists on a desktop,
// so each is ours: it records every call, and pop-ups show a small panel that a touch closes.
//
// Also the call log every outside service keeps, and the process-wide headless flag.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One call made to an outside service: its name and its arguments as texts.
struct ServiceCall {
  std::string name;
  std::vector<std::string> args;
  bool operator==(const ServiceCall&) const = default;
};

using ServiceLog = std::vector<ServiceCall>;

// Headless runs (no window) open no outside program.
void set_headless(bool headless);
// Whether the process runs headless.
bool headless();

enum class PopupKind { Mail, Share, RateApp };
enum class StatusBar { Hidden, Default, Translucent, Dark };
enum class IdleTimer { Allowed, Disabled };

// What a pop-up was asked to show. Each kind reads its own fields.
struct Popup {
  PopupKind kind = PopupKind::Mail;
  // Mail.
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  bool body_is_html = false;
  // Share.
  std::string service;  // "twitter", ...
  std::string message;
  std::vector<std::string> urls;
  // RateApp.
  std::string ios_app_id;
  std::vector<std::string> android_stores;
  // Called on the event thread when the panel closes (the platform's return to the app).
  std::function<void()> on_closed = nullptr;
};

class SystemServices {
 public:
  // Starts a program from an argv array (argv[0] is looked up on PATH); returns whether it
  // started. Tests replace it to see what would run.
  using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

  SystemServices();
  ~SystemServices();

  // Registers for push notifications of the given kinds ("badge", "sound", "alert", or a sender
  // number); nothing is sent anywhere.
  void register_push(const std::vector<std::string>& kinds);

  // Whether the pop-up can be shown here (always).
  bool can_show_popup(PopupKind kind) const;
  // Shows the pop-up as a small panel on the top layer that a touch closes; returns true.
  bool show_popup(Popup popup);
  // Whether a pop-up panel is open; closes it (tests, and the panel's touch).
  bool popup_open() const;
  void close_popup();

  // Opens an http, https or mailto link with the desktop's opener, as one argument and never
  // through a shell. Other schemes, and links with blanks or control characters, are refused.
  // Headless runs record the link and open nothing. Returns whether the link was accepted.
  bool open_url(const std::string& url);
  // Replaces how links are started (tests).
  void set_spawner(Spawner spawner);

  // Asks the app to exit; the event loop reads the flag.
  void request_exit();
  // Whether an exit was asked for.
  bool exit_requested() const { return exit_requested_; }

  // Shows or hides the status bar: recorded only.
  void set_status_bar(StatusBar mode);
  // Lets the screen dim and lock, or not: recorded only.
  void set_idle_timer(IdleTimer mode);

  // Calls made, in order.
  const ServiceLog& log() const { return log_; }
  // Clears the log, the exit request and any open panel, and restores the real spawner.
  void reset();

 private:
  struct Panel;
  ServiceLog log_;
  bool exit_requested_ = false;
  Spawner spawner_;
  std::unique_ptr<Panel> panel_;
};

// The process's instance.
SystemServices& system_services();

// Whether a link may be opened: scheme http, https or mailto, no blank or control character.
bool url_allowed(const std::string& url);

}  // namespace platform
