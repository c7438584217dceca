/*
 * Shows a panel that offers coins for a video and turns a press of its watch button into a signed
 * reward report to the server. action opens the panel, complete closes it and starts a timer, and
 * report then posts the JSON and logs the outcome. The activity callback runs once when the report
 * is scheduled and again if the server accepts it. The timer and the request are both tied to
 * lifetime_.
 */
#include "platform/offer_wall.hpp"

#include <openssl/rand.h>
#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <random>

#include "platform/digest.hpp"
#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/settings.hpp"
#include "system_services_panel.hpp"

namespace platform {

namespace {

constexpr const char* kPanelName = "offer_wall";
constexpr const char* kWatch = "WATCH";
constexpr const char* kClose = "CLOSE";

// A transaction id no other report shares.
std::string transaction_id() {
  // Twelve bytes become 24 hex digits after "ow-", high half first: 0xA7 is written "a7".
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "ow-";
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace

OfferWall::OfferWall(std::string user_id, std::function<void()> on_activity)
    : user_id_(std::move(user_id)), on_activity_(std::move(on_activity)) {}

OfferWall::~OfferWall() {
  close();
}

bool OfferWall::action(const std::string& action) {
  if (action != kVideoAction) return false;
  // The action is ours even while the panel is open, so it counts as handled and no second panel
  // appears.
  if (panel_) return true;
  service_panel::PanelLayout layout;
  layout.name = kPanelName;
  layout.message = "Watch a short video and earn " + std::to_string(kVideoReward) + " coins.";
  layout.buttons = {{kWatch, [this] { complete(); }}, {kClose, [this] { close(); }}};
  panel_ = service_panel::show(std::move(layout));
  return true;
}

void OfferWall::complete() {
  if (!panel_) return;
  // Closing first clears panel_, so a second call returns above and one panel yields at most one
  // report.
  close();
  const std::string id = transaction_id();
  timer::perform_with_delay(
      kReportDelayMs, [this, id](const TimerEvent&) { report(id); }, 1, &lifetime_);
  if (on_activity_) on_activity_();
}

void OfferWall::close() {
  if (!panel_) return;
  panel_->remove_self();
  panel_ = nullptr;
}

void OfferWall::report(const std::string& transaction_id) {
  const settings::Settings& s = settings::current();
  const std::int64_t reward = kVideoReward;
  // The verifier depends on the order, the newlines and the decimal form of the reward; whoever
  // checks it has to build the same text from the body's fields.
  const std::string signed_text = user_id_ + "\n" + transaction_id + "\n" + std::to_string(reward);
  const nlohmann::json body = {
      {"id", user_id_},
      {"transaction_id", transaction_id},
      {"reward", reward},
      {"verifier", digest::hmac_sha256_hex(s.guard.offer_wall_key, signed_text)}};
  http::RequestOptions options;
  options.headers = {{"Content-Type", "application/json"}};
  options.body = body.dump();
  options.owner = &lifetime_;
  log_.push_back({"report", {std::to_string(reward)}});
  http::request(
      s.server_url + "/offer_wall_reward", "POST",
      [this, reward](const http::NetworkEvent& e) {
        // Exactly 200 counts as credited; another success code such as 204 is logged as refused.
        if (!e.is_error && e.status == 200) {
          log_.push_back({"credited", {std::to_string(reward)}});
          spdlog::info("offer wall: a reward of {} was reported", reward);
          // The app hears again once the reward is there: its first look may have come too early.
          if (on_activity_) on_activity_();
        } else {
          log_.push_back({"refused", {std::to_string(e.status)}});
          spdlog::warn("offer wall: the reward report was refused (status {})", e.status);
        }
      },
      std::move(options));
}

}  // namespace platform
