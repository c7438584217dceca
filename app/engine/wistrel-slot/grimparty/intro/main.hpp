#pragma once
// grimparty's intro: the feature preview over the slot screen with CONTINUE and a "don't show
// next time" checkbox whose every press is stored at once as `<index>.intro_show`.

#include <string>

namespace app::engine::wistrel_slot::grimparty::intro::main {

inline constexpr const char* kSceneName = "engine.wistrel-slot.grimparty.intro.main";

// The preference the checkbox writes for a title key; "" for a key that is not a title name.
std::string preference_key(const std::string& index);

// Registers the overlay scene under its name.
void register_scene();

}  // namespace app::engine::wistrel_slot::grimparty::intro::main
