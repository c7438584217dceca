#pragma once
// Which engine scene plays a game record, and which engines this build has.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace app::scene::routing {

// The engine's main scene for a game's type and index by the routing table, or nothing for a
// type no engine serves.
std::optional<std::string> engine_scene(std::string_view type, std::string_view index);

// Tells whether an engine can play a title: it has the title's pack or art table and the game
// record holds what the engine needs (rows, lines, symbols, strips ...).
using TitleCheck = std::function<bool(std::string_view index, const nlohmann::json& game)>;

// Registers an engine's main scene as playable; `accepts` (when given) says which titles it
// can play, most often by the title's pack. Engines register themselves when the app starts; a
// fresh App has none.
void register_engine(const std::string& scene_name, TitleCheck accepts = {});

// The scene to enter for a game record, or nothing when no registered engine plays it or the
// engine refuses the record.
std::optional<std::string> playable_scene(std::string_view type, std::string_view index,
                                          const nlohmann::json& game);

}  // namespace app::scene::routing
