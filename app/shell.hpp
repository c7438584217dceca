#pragma once
// The desktop shell's test steps that need the app: open a title once the lobby is up, and a
// record of what the app shows and holds, written at exit.

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace app::shell {

// Once the lobby is the current scene and no change is under way, opens the game whose
// `index` is `index` as a lobby tile does. `on_missing` runs when the lobby has no such
// game; either way it acts once.
void open_game_when_lobby_up(const std::string& index, std::function<void()> on_missing);

// Once the lobby is the current scene and no change is under way, starts the guided tutorial
// and shows its first prompt over the lobby (the shell's test step; the app starts neither).
void start_tutorial_when_lobby_up();

// {"scene", "overlays", "dialogs", "credits", "gems"}: the current scene's name, the open
// overlay (none or one), the names of what is shown above the scenes, and the player's
// figures as the client holds them (null before the start-up scene made the session record,
// 0 until its reply arrived).
nlohmann::json state_record();
// Writes `state_record()` as JSON text; false when the file could not be written.
bool write_state(const std::filesystem::path& file);

// The asset host address the shell passes on: `assets_url` when given, else `<server>/assets`
// when a server was named, else "" (the settings file's).
std::string assets_url_option(const std::string& server, const std::string& assets_url);

}  // namespace app::shell
