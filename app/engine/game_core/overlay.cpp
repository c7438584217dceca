/*
 * Opens modal overlays and carries their ending back to the owner. `complete` is the one way to
 * the handler: `hidden` also goes through it, with the event made by the function that `paid`
 * stored, so `completed_` guards both paths.
 */
#include "engine/game_core/overlay.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/scene.hpp"

namespace app::engine::game_core::overlay {

bool open(const std::string& name, std::any params, double fade_ms) {
  platform::OverlayOptions o;
  o.effect = platform::SceneEffect::Fade;
  o.time = fade_ms;
  o.modal = true;
  o.params = std::move(params);
  return platform::scenes().show_overlay(name, std::move(o));
}

Completion::Completion(Handler handler) : handler_(std::move(handler)) {}

void Completion::complete(const nlohmann::json& event) {
  if (completed_) return;
  completed_ = true;
  owed_ = nullptr;
  // A copy: the handler may hide the overlay, which forgets the member.
  if (auto h = handler_) h(event);
}

void Completion::paid(std::function<nlohmann::json()> owed) {
  if (!completed_) owed_ = std::move(owed);
}

void Completion::hidden() {
  if (!completed_ && owed_) {
    auto owed = std::move(owed_);
    complete(owed());
  }
  // Even when nothing was owed and `completed_` is still false, a later `complete` finds no
  // handler to call.
  handler_ = nullptr;
  owed_ = nullptr;
}

}  // namespace app::engine::game_core::overlay
