#pragma once
// The start-up scene: migration, the country picker, `/client`, and on to the lobby loading.

#include <array>
#include <string_view>

namespace app::scene::init {

// A country of the international edition's picker.
struct Country {
  std::string_view code;      // sent with `/client`
  std::string_view flag;      // flag image name
  std::string_view language;  // locale table
};

// The fifteen countries of the picker.
const std::array<Country, 15>& countries();
// The country of a flag name, or nullptr.
const Country* country_by_flag(std::string_view flag);

// Registers "scene.init" and defines the global `tapjoy_purchase`.
void register_scene();

}  // namespace app::scene::init
