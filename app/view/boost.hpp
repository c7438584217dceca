#pragma once
// The boost: the client's mirror of the server's boost state, the countdown widget of the game
// scenes and the requests that keep both in step with the server. Everything but one flag lives
// in the session data record (`boost_widget`, `boost_timer`) and the player record.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app {
struct Data;
}

namespace app::view::boost {

using Json = nlohmann::json;
// Called when a reply ends the boost (the post-play queue's boost summary).
using OnEnd = std::function<void()>;

// The countdown widget: the big bolt and the remaining time, counting down once a second.
class Widget : public platform::Group {
 public:
  platform::ImagePtr bolt;
  platform::TextPtr text;
  std::int64_t remaining = 0;  // seconds left on the countdown
  platform::TimerId timer = 0;

 protected:
  void on_removed() override;
};
using WidgetPtr = std::shared_ptr<Widget>;

// Keeps the session data record (which must live for the run) that every other call uses.
void init(Data& data);

// Applies a reply that may have changed the boost (`response` null: none): refreshes the player
// record from its `player`, makes the countdown take the time from the record again, builds the
// widget in a game scene that lacks one while time remains, removes it when no boost runs, and
// when the reply reports the boost as just ended sets it back to 0 and calls `on_end`.
void updated(const Json* response, OnEnd on_end = {});
inline void updated(const Json& response, OnEnd on_end = {}) {
  updated(&response, std::move(on_end));
}

// Applies a reply that may have started a boost (`response` null: none); with a running boost
// the widget is built anew and its countdown restarts from the player's `boost_time`.
void activated(const Json* response = nullptr);
inline void activated(const Json& response) {
  activated(&response);
}

// Asks the server to start or refresh the boost: `/boost_activate` in a game scene (reply to
// `activated`), else `/boost_update` (reply to `updated`).
void activate();

// Builds the widget and puts it into the running game's group, replacing one that exists; does
// nothing without a game group.
void widget_create();
// Stops the countdown and removes the widget when one is shown.
void widget_destroy();
// Makes a widget with its running countdown (stored in `boost_timer` of the record).
WidgetPtr widget();

// The countdown's tick: takes new time after a reply, counts down, and at 0 asks the server for
// the boost state, one request at a time.
void boost_time_tick(const platform::TimerEvent& event);

// Seconds as the countdown shows them: minutes and seconds, each with a leading 0 below 10
// (125 → "02:05", 6000 → "100:00").
std::string countdown_text(std::int64_t seconds);

// Whether the countdown's `/boost_update` is still waiting for its reply.
bool update_request_pending();

}  // namespace app::view::boost
