/*
 * Sends each event under its own name and, for a milestone reached the first time, once more under
 * the first-time name. Stored boolean preferences remember the milestones. The check and its mark
 * come before any sending, and the store is read anew on each send to choose the route.
 */
#include "lib/kochava.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "lib/library_android.hpp"
#include "parameter.hpp"
#include "platform/prefs.hpp"

namespace app::lib::kochava {

namespace {

struct State {
  IosEventSink sink;
};

IosEventSink& ios() {
  return App::current().state<State>().sink;
}

bool pref_true(std::string_view key) {
  // A missing or non-boolean value counts as false, so the milestone is taken as not reached yet.
  auto v = platform::prefs::read(key);
  return v && v->is_boolean() && v->get<bool>();
}

void mark(const char* key) {
  if (!platform::prefs::save(nlohmann::json{{key, true}}))
    spdlog::warn("attribution: could not store {}", key);
}

void send_one(const std::string& name, const std::string& value) {
  if (parameter().store == "apple") {
    if (ios())
      ios()(name, value);
    else
      spdlog::debug("ios.kochava_event_send({}, {})", name, value);
  } else {
    library_android::kochava_event_send(name, value);
  }
}

}  // namespace

std::optional<std::string> check_first_action(std::string_view name) {
  const bool download = pref_true("first_game_download_complete");
  const bool spin = pref_true("first_spin");
  const bool deal = pref_true("first_deal");
  if (name == event::GAME_DOWNLOAD_COMPLETE && !download) {
    mark("first_game_download_complete");
    return std::string(event::FIRST_GAME_DOWNLOAD_COMPLETE);
  }
  // A spin before the download is marked yields nothing and stays unmarked, so the first spin
  // after the download still counts. Deals follow the same rule below.
  if (name == event::SPIN && download && !spin) {
    mark("first_spin");
    return std::string(event::FIRST_SPIN);
  }
  if (name == event::DEAL && download && !deal) {
    mark("first_deal");
    return std::string(event::FIRST_DEAL);
  }
  return std::nullopt;
}

void event_send(std::string_view name, std::string_view value) {
  const auto first = check_first_action(name);
  const std::string v(value);
  send_one(std::string(name), v);
  if (first) send_one(*first, v);
}

void set_ios(IosEventSink sink) {
  ios() = std::move(sink);
}

}  // namespace app::lib::kochava
