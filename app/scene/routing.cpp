/*
 * Picks the engine scene for a game in two steps: a fixed table turns type and index into a scene
 * name, and playable_scene then passes that name on only if the engine is registered, its scene
 * exists and its check accepts the record.
 */
#include "scene/routing.hpp"

#include <map>

#include "app.hpp"
#include "platform/scene.hpp"

namespace app::scene::routing {

namespace {
// Held as App state, so registrations belong to the current App and not to the process.
struct Engines {
  std::map<std::string, TitleCheck, std::less<>> table;
};

std::map<std::string, TitleCheck, std::less<>>& engines() {
  return App::current().state<Engines>().table;
}
}  // namespace

std::optional<std::string> engine_scene(std::string_view type, std::string_view index) {
  if (type == "slot") {
    if (index == "meadowslots" || index == "grimparty" || index == "sandvault")
      return "engine.wistrel-slot.main";
    if (index == "jollyorchard" || index == "nightheist") return "engine.drovel-slot.main";
    // Slot titles not named above fall through to this engine, whereas an unknown card title gets
    // none.
    return "engine.korvane-slot.main";
  }
  if (type == "keno") return "engine.korvane-keno.main";
  if (type == "card") {
    if (index == "twentyonestandard") return "engine.nuv-blackjack.main";
    if (index == "jacksorbetter") return "engine.frenn-videopoker.main";
    return std::nullopt;
  }
  if (type == "bingo_latin") return "engine.pimsel-bingo.main";
  return std::nullopt;
}

void register_engine(const std::string& scene_name, TitleCheck accepts) {
  // Registering a name again replaces its earlier check.
  engines()[scene_name] = std::move(accepts);
}

std::optional<std::string> playable_scene(std::string_view type, std::string_view index,
                                          const nlohmann::json& game) {
  auto name = engine_scene(type, index);
  if (!name) return std::nullopt;
  auto it = engines().find(*name);
  if (it == engines().end() || !platform::scenes().has_scene(*name)) return std::nullopt;
  // An empty check accepts every title.
  if (it->second && !it->second(index, game)) return std::nullopt;
  return name;
}

}  // namespace app::scene::routing
