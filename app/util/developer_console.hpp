#pragma once
// The developer console: a red square in the top-left corner that opens a full-screen panel of
// server statistics (`/health_check` and a `/ping` time) or client statistics. It shows and
// listens to the "`" key only when `developer_mode` of the settings table is on.

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Group;
class Rect;
struct TouchEvent;
struct KeyEvent;
}  // namespace platform

namespace app::util::developer_console {

// Panel and text layout in content units.
inline constexpr float kPanelLeft = 10, kPanelTop = 40, kPanelWidth = 900, kPanelHeight = 570;
inline constexpr float kPanelRadius = 25;
inline constexpr float kPanelAlpha = 0.9f;
inline constexpr float kTextSize = 25;
inline constexpr float kLabelX = 20, kValueX = 320;
inline constexpr float kFirstRowBelowTop = 80, kRowStep = 40;
inline constexpr float kSquareSize = 60;

// Builds the toggle square (hidden) on the top layer; with developer mode on, shows it and
// listens for "`". Loading again starts over from a closed console.
void load();
// Removes the square, the panel and the key listener; late replies are dropped.
void unload();
// Stops listening for keys; what is shown stays.
void remove_key_listener();

// Opens the panel in the current mode when closed, else closes it.
void background_show();
// A touch that begins on the panel reopens it in the other mode; every touch on it is consumed.
bool background_touch(const platform::TouchEvent& event);
// Marks the console open and shows the title "Client Stats".
void client_stats_show();
// Marks the console open and asks the server for `/ping` and `/health_check`.
void server_stats_show();
// The square's touch listener: opens or closes the panel as a touch begins.
bool rect_touch(const platform::TouchEvent& event);
// The key listener: "`" pressed down opens or closes the panel; never consumes the key.
bool key_press(const platform::KeyEvent& event);

// Days, hours, minutes and seconds of an uptime in seconds (negative counts as 0).
struct Uptime {
  long long days = 0, hours = 0, minutes = 0, seconds = 0;
};
Uptime split_uptime(long long uptime_seconds);

// State, for tests and the shell.
bool closed();
bool client_mode();
std::shared_ptr<platform::Group> panel();
std::shared_ptr<platform::Rect> square();
// The last ping time in ms as text, or nothing before the first ping reply.
std::optional<std::string> ping_delta();

}  // namespace app::util::developer_console
