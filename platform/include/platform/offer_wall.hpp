#pragma once
// The offer wall as a layer of ours. The video action shows a small panel with one offer; when
// the player completes it the offer wall tells the app of the activity at once and, a little
// later, its own server reports the reward to the game server (`/offer_wall_reward`, signed
// with the offer wall's key from the settings), which credits it and queues its notice.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime.hpp"
#include "platform/system_services.hpp"

namespace platform {

class Group;

class OfferWall {
 public:
  // The one action that opens an offer.
  static constexpr const char* kVideoAction = "video-incentivized";
  // What the watched video earns.
  static constexpr std::int64_t kVideoReward = 250;
  // How long after the video the offer wall's server reports the reward.
  static constexpr double kReportDelayMs = 3000;

  // `user_id` names the player towards the game server; `on_activity` tells the app of
  // activity on the wall.
  OfferWall(std::string user_id, std::function<void()> on_activity);
  ~OfferWall();
  OfferWall(const OfferWall&) = delete;
  OfferWall& operator=(const OfferWall&) = delete;

  // Shows the offer panel for the video action and returns true; any other action shows
  // nothing. A panel already open stays as it is.
  bool action(const std::string& action);
  // Whether the offer panel is open.
  bool showing() const { return panel_ != nullptr; }
  // Completes the open offer: the panel closes, the app hears of activity and the reward is
  // reported after `kReportDelayMs`. Does nothing without an open panel.
  void complete();
  // Closes the open panel without a reward.
  void close();

  // Reward reports sent and their outcome: "report", then "credited" or "refused" (tests).
  const ServiceLog& log() const { return log_; }

 private:
  void report(const std::string& transaction_id);
  std::string user_id_;
  std::function<void()> on_activity_;
  std::shared_ptr<Group> panel_;
  ServiceLog log_;
  Lifetime lifetime_;
};

}  // namespace platform
