// The desktop shell: plays the part of the phone. Its options set what a device would tell the
// app; then it opens the stage and runs the loop with the app's start as its first work.

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "app.hpp"
#include "platform/app_loop.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "platform/net.hpp"
#include "platform/platform.hpp"
#include "platform/render.hpp"
#include "platform/settings.hpp"
#include "platform/standin.hpp"
#include "platform/system_services.hpp"
#include "shell.hpp"

namespace {

// The command line as given, before any of it is applied. An empty string means the option was
// left out, and the step that uses it falls back to a default or is skipped.
struct ShellOptions {
  std::string server;      // empty: the settings file's (the development server)
  std::string assets_url;  // empty: the settings file's
  std::string documents;   // empty: $XDG_DATA_HOME/brimvale/<product>
  std::string platform = "simulator";
  std::string model;
  std::string store;
  std::string device_id;
  std::string window = "960x640";
  bool headless = false;
  double run_ms = 0;
  std::string screenshot;
  std::string script;
  std::string standin_sheet;
  std::string game;                     // open this title once the lobby is up
  std::string state_out;                // at exit, a JSON record of what the app shows and holds
  std::vector<std::string> idle_views;  // views nothing opens, shown for a test run
};

// "WxH" with both sides 1..10000.
bool parse_window(const std::string& text, int& w, int& h) {
  auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto side = [](std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Comparing `end` with the end of the text rejects trailing characters, as in "640px", which
    // from_chars alone would accept as 640.
    return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= 10000;
  };
  std::string_view all(text);
  return side(all.substr(0, x), w) && side(all.substr(x + 1), h);
}

}  // namespace

int main(int argc, char** argv) {
  ShellOptions o;
  CLI::App cli{"brimvale: the casino client on the desktop"};
  cli.add_option("--server", o.server,
                 "game server base address (default: the settings file's, "
                 "the development server on http://127.0.0.1:8520)");
  cli.add_option("--assets-url", o.assets_url,
                 "asset host address (default: <server>/assets with --server, else the settings "
                 "file's)");
  cli.add_option("--documents", o.documents, "documents folder (default: per user)");
  cli.add_option("--platform", o.platform, "device platform")
      ->check(CLI::IsMember({"simulator", "ios", "android"}))
      ->default_str("simulator");
  cli.add_option("--model", o.model, "device model, e.g. \"iPad\"");
  cli.add_option("--store", o.store, "target app store")
      ->check(CLI::IsMember({"apple", "google", "amazon"}));
  cli.add_option("--device-id", o.device_id, "device id (default: this installation's)");
  cli.add_option("--window", o.window, "window size WxH")->default_str("960x640");
  cli.add_flag("--headless", o.headless, "no window (SDL's dummy video driver)");
  cli.add_option("--run-ms", o.run_ms, "stop after N ms of loop time")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot, "write the last frame to FILE.png");
  cli.add_option("--standin-sheet", o.standin_sheet,
                 "write a picture of every stand-in art rule to FILE.png and exit");
  cli.add_option("--script", o.script,
                 "play the lines of FILE: tap X Y, drag X1 Y1 X2 Y2, wait MS, key NAME, "
                 "screenshot FILE, tap_source NAME, hold_source MS NAME (the object whose text "
                 "or asset path ends with NAME that a tap at its centre reaches), type TEXT (into the focused text field), state "
                 "FILE (the --state-out record now), suspend MS (suspend, wait, resume); a step that "
                 "cannot be done fails the run, unless prefixed try, which goes on when it finds "
                 "nothing");
  cli.add_option("--game", o.game, "open the game with this index once the lobby is up");
  cli.add_option("--state-out", o.state_out,
                 "at exit, write the scene, overlays, open dialogs, credits and gems to FILE "
                 "as JSON");
  // Each use takes one value and repeated uses add up, so giving the option twice, with
  // competition and then tutorial, puts both in the vector.
  cli.add_option("--idle-view", o.idle_views,
                 "show a view nothing in the app opens (repeatable): competition (the in-game "
                 "competition panel in the game scenes that have one), tutorial (the guided "
                 "tutorial's first prompt once the lobby is up)")
      ->check(CLI::IsMember({"competition", "tutorial"}))
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // On --help or a bad option this macro returns from main, before logging or the platform is set
  // up.
  CLI11_PARSE(cli, argc, argv);
  // Must come before the settings are loaded, because the load takes the server and asset
  // addresses together as overrides.
  o.assets_url = app::shell::assets_url_option(o.server, o.assets_url);

  spdlog::set_default_logger(spdlog::stderr_color_mt("brimvale"));
  spdlog::set_pattern("%H:%M:%S.%e %l %v");
  spdlog::cfg::load_env_levels();  // SPDLOG_LEVEL=debug shows more
  // Declared ahead of the app so that it is destroyed after it when main returns.
  platform::Platform platform;

  platform::AppLoopOptions loop;
  // A malformed window size exits with 2, while failures further down give 1.
  if (!parse_window(o.window, loop.window_width, loop.window_height)) {
    spdlog::error("--window wants WxH, e.g. 960x640");
    return 2;
  }
  loop.headless = o.headless;
  loop.run_ms = o.run_ms;
  loop.screenshot = o.screenshot;
  loop.script = o.script;

  // Folders first (the settings file is among the resources), then the edition's folders.
  platform::files::FolderOptions folders;
  folders.documents = o.documents;
  platform::files::configure(folders);
  std::string error;
  auto settings = platform::settings::load(platform::files::resource_folder() / "settings.json",
                                           {o.server, o.assets_url}, &error);
  if (!settings) {
    spdlog::error("settings: {}", error);
    return 1;
  }
  // The product name is known only once the settings file is read, and that file is found through
  // the first configure call. The second call passes the same documents override along with the
  // product.
  folders.product = settings->product;
  platform::files::configure(folders);
  platform::settings::apply_services(*settings);
  // The settings are moved away here, so anything that needs them from this variable, like
  // apply_services above, has to come first.
  platform::settings::set_current(std::move(*settings));
  platform::set_resource_root(platform::files::resource_folder().parent_path().string());
  // Painted stand-ins are read back on later starts instead of painted again.
  platform::standin::keep_painted(platform::files::documents_folder() /
                                  (std::string(platform::files::kPlatformPrefix) + "-standins"));
  // The sheet needs the folders and resource root set above but neither the app nor the loop, so
  // this run ends here without starting either.
  if (!o.standin_sheet.empty())
    return platform::standin::write_contact_sheet(o.standin_sheet) ? 0 : 1;

  platform::device::DeviceOptions device;
  // The dereference relies on the option's IsMember check, which lets through just simulator, ios
  // and android. A name added to that list must also be one parse_platform knows; the same holds
  // for the store below.
  device.platform = *platform::device::parse_platform(o.platform);
  device.model = o.model;
  // Without --store the field keeps the default that DeviceOptions gives it.
  if (!o.store.empty()) device.store = *platform::device::parse_store(o.store);
  device.device_id = o.device_id;
  platform::device::configure(device);
  platform::set_headless(o.headless);

  loop.after_first_frame = [] { platform::audio::open_device(); };
  loop.exit_requested = [] { return platform::system_services().exit_requested(); };
  spdlog::info("start: window {}x{}{}, platform {}", loop.window_width, loop.window_height,
               o.headless ? " (headless)" : "", o.platform);
  // The app is built once the window is up (its settings table reads the stage) and goes
  // before the network does; the state record is written while it still stands.
  std::optional<app::App> application;
  bool game_missing = false;
  // Reports failure until the app has been built, since there is no state to record before that.
  // The capture is by reference because `application` is still empty here.
  loop.write_state = [&application](const std::string& file) {
    return application && app::shell::write_state(file);
  };
  // The work passed here runs inside the loop: it builds the app, sets the test switches, then
  // starts it. Its captures refer to locals of main, which outlive the loop.
  int status = platform::run_app_loop(loop, [&] {
    platform::audio::init_later();  // without a device the program runs silent
    application.emplace();
    // The switch goes into the app's own settings table, so it can be set only after the app is
    // built, and it is set before start() so that the start already sees it. The tutorial is
    // requested after start(), hence the two passes over one list.
    for (const std::string& view : o.idle_views)
      if (view == "competition") application->parameter().enableInGameCompetitions = true;
    app::start();
    for (const std::string& view : o.idle_views)
      if (view == "tutorial") app::shell::start_tutorial_when_lobby_up();
    if (!o.game.empty()) {
      // The callback runs within the loop and cannot return a status from main. It sets the flag
      // and asks the loop to quit, and the flag becomes status 1 afterwards.
      app::shell::open_game_when_lobby_up(o.game, [&] {
        game_missing = true;
        platform::request_quit();
      });
    }
  });
  if (game_missing) status = 1;
  // Must precede the reset below, as the record is taken from the living app. If the loop ended
  // before the app was built, no record is written and the status stays as it is.
  if (!o.state_out.empty() && application && !app::shell::write_state(o.state_out)) {
    spdlog::error("--state-out {} could not be written", o.state_out);
    status = 1;
  }
  // Destroys the app explicitly, since at the end of main it would go only after the network had
  // been shut down.
  application.reset();
  platform::http::shutdown();
  spdlog::info("stop: status {}", status);
  return status;
}
