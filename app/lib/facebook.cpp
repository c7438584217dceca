/*
 * Drives a post from one listener that receives both the login event and the replies to the
 * requests it then sends. The reply that holds a profile updates the player record and triggers
 * the server report. The listener copies its arguments but keeps the record as a raw pointer.
 */
#include "lib/facebook.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/social.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"

namespace app::lib::facebook {

namespace uj = app::util::json;
using nlohmann::json;

namespace {

util::apiClient::Client api() {
  return util::apiClient::Client();
}

// The player's profile from a graph reply, or nothing for any other reply (the feed post's).
std::optional<json> profile_of(const platform::social::Event& ev) {
  if (ev.response.empty()) return std::nullopt;
  json reply;
  if (!util::apiClient::decode_reply(ev.response, reply) || !reply.is_object()) return std::nullopt;
  // The name marks a profile: a reply such as {"id":"7"} yields nothing, so it cannot trigger a
  // share report.
  if (uj::get_str(reply, "name").empty()) return std::nullopt;
  return reply;
}

}  // namespace

std::string install_actions(const std::string& link) {
  // For a link L the text is [{"link":"L","name":"Install"}], a list even though it has one
  // action.
  return json::array({json{{"name", "Install"}, {"link", link}}}).dump();
}

void post(Data* data, const std::string& share_type, const std::optional<FeedEntry>& feed,
          std::function<void()> on_started, std::function<void(const json&)> on_shared) {
  if (data && data->audio.button_press) platform::audio::play(data->audio.button_press);
  // Returning here means on_started is not called in the simulator either.
  if (platform::device::is_simulator()) return;

  Data* record = data ? data : app::data();
  auto listener = [record, share_type, feed, on_shared](const platform::social::Event& ev) {
    if (ev.is_error) return;
    auto& social = platform::social::social();
    if (ev.type == platform::social::EventType::Session) {
      // Other session phases send nothing.
      if (ev.phase != "login") return;
      if (feed) {
        social.request("me/feed", "POST",
                       {{"name", feed->name},
                        {"link", feed->link},
                        {"caption", feed->caption},
                        {"description", feed->description},
                        {"picture", feed->picture},
                        {"actions", feed->actions}});
      }
      // Sent without waiting for the feed reply; both replies come back to this listener, where
      // profile_of tells them apart.
      social.request("me", "GET");
      return;
    }
    auto profile = profile_of(ev);
    if (!profile) return;
    if (record) {
      record->player.username = uj::get_str(*profile, "name");
      const json& email = uj::field(*profile, "email");
      // A profile without an e-mail leaves the stored one as it was.
      if (email.is_string() && !email.get<std::string>().empty())
        record->player.email = email.get<std::string>();
    }
    // The report is sent even when there is no record to update, since it carries the profile
    // itself.
    json body{
        {"id", parameter().device_id}, {"share_type", share_type}, {"facebook_data", *profile}};
    api().player_share(body, [on_shared](const json& reply) {
      if (on_shared) on_shared(reply);
    });
  };
  platform::social::social().login(parameter().facebook_id, {"publish_actions", "email"},
                                   std::move(listener));
  // Runs once the login has been requested, whatever its outcome; on_shared is the one that
  // follows a reported share.
  if (on_started) on_started();
}

}  // namespace app::lib::facebook
