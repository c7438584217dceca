// brimvale-devserver: the development game server of the brimvale client.

#include <pthread.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

#include "devserver/server.hpp"

// Turns the command line into a Config, then binds and serves on the main thread while a second
// thread waits for a stop signal and calls stop(). The signal mask has to be set before the Server
// is built, because threads take their mask from the thread that starts them. It returns 0 after a
// stop and 1 when setup or serving throws, with the reason on stderr.
int main(int argc, char** argv) {
  CLI::App app{"Development game server of the brimvale client (loopback only)"};
  devserver::Config config;
  bool quiet = false;
  app.add_option("--host", config.host, "Address to listen on; only 127.0.0.1 is accepted")
      ->capture_default_str();
  app.add_option("--port", config.port, "Port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--db", config.db_path,
                 "SQLite database file (kept at mode 0600); a fresh temporary database when "
                 "absent");
  app.add_option("--settings", config.settings_path,
                 "Settings file whose \"guard\" section holds the shared guard values")
      ->check(CLI::ExistingFile)
      ->capture_default_str();
  std::uint64_t seed = 0;
  auto* seed_option =
      app.add_option("--seed", seed, "Fixes the random generator, so that outcomes repeat");
  app.add_option("--bundles", config.bundles_dir,
                 "Folder of the title bundles the asset host serves")
      ->capture_default_str();
  app.add_flag("--control", config.control, "Enable the test-control API under /_control/");
  app.add_flag("--quiet", quiet, "Do not log one line per request");
  CLI11_PARSE(app, argc, argv);
  // The option's count, not its value, tells whether a seed was given, so `--seed 0` still fixes
  // the generator.
  if (seed_option->count() > 0) config.seed = seed;
  config.log_requests = !quiet;

  // Connections up to the server's cap need a descriptor each: take all the system allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by one thread with sigwait; every other thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    devserver::Server server(config);
    // With port 0 only the returned value is the real port, so that is what gets printed.
    const int port = server.bind();
    std::printf("listening on %s:%d\n", config.host.c_str(), port);
    // A piped stdout is buffered in full; without the flush a parent process waiting for the port
    // would not see the line.
    std::fflush(stdout);

    std::thread watcher([&] {
      int signal = 0;
      sigwait(&signals, &signal);
      server.stop();
    });
    server.run();
    // The handle stays valid until join(), so this must come first. If a signal already ended the
    // wait, nothing more is needed.
    pthread_kill(watcher.native_handle(), SIGTERM);  // wakes the watcher if no signal came
    watcher.join();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimvale-devserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
