/*
 * Filters configured events by the player's fields, keeps copies of those that apply, and turns
 * them into award items. init passes each event through activate and add. Later level_update
 * compares the listed levels with the player's, and play_update advances a counter stored inside
 * the kept event itself. Both hand their awards to push_award, which needs the function given to
 * init_game.
 */
#include "util/event_process.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "data.hpp"
#include "util/json.hpp"
#include "util/player.hpp"

namespace app::util::event_process {

namespace jsn = util::json;

struct EventProcess::Impl {
  std::vector<Json> queue;  // the kept events, in the order of the server's list
  Push push;                // the running game's post-play queue; empty before the first game
};

EventProcess::EventProcess() : impl_(std::make_unique<Impl>()) {}
EventProcess::~EventProcess() = default;

// Maps names to fields by hand, so a new player field can be used in an `activate` map only after
// it gets a line here. An unknown name yields nothing, which makes activate refuse the event.
std::optional<Json> player_field(const player::Player& p, std::string_view name) {
  if (name == "id") return Json(p.id);
  if (name == "code") return Json(p.code);
  if (name == "rated") return Json(p.rated);
  if (name == "username") return Json(p.username);
  if (name == "email") return Json(p.email);
  if (name == "facebook_reward") return Json(p.facebook_reward);
  if (name == "welcome_reward") return Json(p.welcome_reward);
  if (name == "email_reward") return Json(p.email_reward);
  if (name == "level_game_requirement") return Json(p.level_game_requirement);
  // Given as a boolean, so a condition has to say true or false; a number would not match.
  if (name == "disabled") return Json(p.disabled != 0);
  if (name == "ad_enabled") return Json(p.ad_enabled);
  if (name == "boost_active") return Json(p.boost_active);
  if (name == "boost_multiplier") return Json(p.boost_multiplier);
  if (name == "boost_time") return Json(p.boost_time);
  if (name == "boost_gem") return Json(p.boost_gem);
  if (name == "boost_free") return Json(p.boost_free);
  if (name == "credits") return Json(p.credits);
  if (name == "level") return Json(p.level);
  if (name == "gems") return Json(p.gems);
  if (name == "levelPercentage") return Json(p.levelPercentage);
  if (name == "gemPercentage") return Json(p.gemPercentage);
  if (name == "lineBetChoices") return Json(p.lineBetChoices);
  // Without a login count this falls through to nothing, and a condition on it fails.
  if (name == "loginCount" && p.loginCount) return Json(*p.loginCount);
  if (name == "is_default_player") return Json(p.is_default_player);
  return std::nullopt;
}

bool activate(const Json& event, const Data& data) {
  const auto& p = data.player;
  if (jsn::get_str(event, "name") == "email_award" && !p.email.empty()) return false;
  const Json& conditions = jsn::field(event, "activate");
  // With no `activate` object there are no conditions, and the event applies to everyone.
  if (!conditions.is_object()) return true;
  for (const auto& [key, wanted] : conditions.items()) {
    auto have = player_field(p, key);
    // Numbers of any kind compare by value; a number never matches a text or a boolean.
    if (!have || have->is_number() != wanted.is_number() || *have != wanted) return false;
  }
  return true;
}

void EventProcess::init(const Json& event_list, const Data& data) {
  if (!event_list.is_array()) return;
  for (const Json& event : event_list) {
    if (event.is_object() && activate(event, data)) add(event);
  }
}

void EventProcess::init_game(Push push) {
  impl_->push = std::move(push);
}

void EventProcess::add(const Json& event) {
  Json kept = event;
  // Overwrites any index that came with the event; play_update continues from here.
  if (jsn::get_str(kept, "type") == "play") kept["play_index"] = 0;
  impl_->queue.push_back(std::move(kept));
}

std::optional<Json> EventProcess::find(std::string_view name) const {
  for (const Json& e : impl_->queue)
    if (jsn::get_str(e, "name") == name) return e;
  return std::nullopt;
}

void EventProcess::remove(std::string_view name) {
  auto& q = impl_->queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const Json& e) { return jsn::get_str(e, "name") == name; }),
          q.end());
}

void EventProcess::push_award(const Json& event) {
  // Before init_game an award is dropped, not saved for later.
  if (!impl_->push) return;
  auto push = impl_->push;  // a push may open a dialog that changes the kept events
  push(Json{{"type", jsn::get_str(event, "name")}, {"email_award", event}});
}

void EventProcess::level_update(const Data& data) {
  const std::int64_t level = data.player.level;
  // Walk a copy: an award's dialog may remove events while the walk goes on.
  const std::vector<Json> kept = impl_->queue;
  for (const Json& event : kept) {
    if (jsn::get_str(event, "type") != "level") continue;
    const Json& levels = jsn::field(event, "level_award");
    if (!levels.is_array()) continue;
    for (const Json& l : levels) {
      // The comparison as a double keeps an entry such as 5.5 from matching level 5. A level
      // listed twice pushes two awards.
      if (l.is_number() && jsn::as_int(l, -1) == level && jsn::as_num(l, -1) == double(level))
        push_award(event);
    }
  }
}

void EventProcess::play_update(const Data& data) {
  (void)data;
  // Pushing waits until the loop is over, because a push may change the queue being walked.
  std::vector<Json> due;
  for (Json& event : impl_->queue) {
    if (jsn::get_str(event, "type") != "play") continue;
    std::int64_t index = jsn::get_int(event, "play_index", 0) + 1;
    const Json& count = jsn::field(event, "play_count");
    // With a play_count of 3 the index goes 1, 2, and the third play fires and stores 0 again.
    // Without a number of at least 1 the event keeps counting but does not fire.
    const bool fires =
        count.is_number() && jsn::as_int(count, 0) >= 1 && index >= jsn::as_int(count, 0);
    event["play_index"] = fires ? 0 : index;
    // Copied after the reset, so the award item carries a play_index of 0.
    if (fires) due.push_back(event);
  }
  for (const Json& event : due) push_award(event);
}

std::vector<Json> EventProcess::events() const {
  return impl_->queue;
}

}  // namespace app::util::event_process
