#pragma once
// Social posts: each post logs the player in to the social network, posts the caller's feed
// entry, reads the player's profile into the player record and reports the share to the game
// server with `/player_share`.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace app {
struct Data;
}

namespace app::lib::facebook {

// The feed entry, posted unchanged.
struct FeedEntry {
  std::string name;
  std::string link;
  std::string caption;
  std::string description;
  std::string picture;
  std::string actions;  // JSON text of a list with one action
};

// The feed entry's `actions` text: one "Install" action linking to `link`.
std::string install_actions(const std::string& link);

// Plays the button sound, starts the login and calls `on_started` at once; after the login it
// posts the entry (when given), reads the profile, sets the player's name (and e-mail when the
// profile has one) and reports the share, whose successful reply goes to `on_shared`. Failures
// end the post silently. In the simulator it only plays the sound. `data` (or, when null, the
// settings table's record) must live for the run.
void post(Data* data, const std::string& share_type, const std::optional<FeedEntry>& feed,
          std::function<void()> on_started = {},
          std::function<void(const nlohmann::json& reply)> on_shared = {});

}  // namespace app::lib::facebook
