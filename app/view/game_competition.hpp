#pragma once
// The in-game competition panel: a narrow column at a game scene's left edge with a countdown
// to the competition's end on LED digits and a leaderboard of up to seven rows, the player's
// own row outlined in green. Both parts ask the game server for their data themselves; after
// `dispose` nothing of the panel runs and late replies change nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace app::view::game_competition {

using Json = nlohmann::json;

inline constexpr int MAX_DISPLAYED_ITEMS = 7;
// The countdown's tick, in seconds.
inline constexpr int TIMER_TICK_FREQUENCY = 60;
// The days the countdown shows at most.
inline constexpr std::int64_t kMaxDays = 99;

// The panel's width and height: 15 % of the screen width by the full screen height.
float PANEL_WIDTH_PIXELS();
float PANEL_HEIGHT_PIXELS();

// An amount as a row shows it, and the tint of the row's gradient.
struct Credits {
  std::int64_t credit_value = 0;
  std::string credit_string;
  float tint_red = 0, tint_green = 0, tint_blue = 0;
};
// Below 10,000,000 with thousands commas (no tint); below 1,000,000,000 as "12.35 Million"
// (grey); above as "2.50 Billion" (gold).
Credits format_credits(std::int64_t credits);

// A whole number from `lo` to `hi`, both included, with equal chances.
using RandomInt = std::function<std::int64_t(std::int64_t lo, std::int64_t hi)>;

// The eight placeholder first names of nameless rivals.
inline constexpr std::array<const char*, 8> kDefaultNames = {"Anna", "Ben",   "Clara", "David",
                                                             "Emma", "Felix", "Grace", "Henry"};

// The name of a row: the entry's own name; "You" for the player; the name the row showed when
// it showed the same id before; else a placeholder name followed by four digits.
std::string ensure_username(const std::string& player_id, const std::string& entry_id,
                            const std::string& row_player_id, const std::string& row_username,
                            const std::optional<std::string>& entry_username,
                            const RandomInt& random);

// `name` when `measure(name)` fits `space`, else the longest cut of it followed by "..." that
// fits (cut between characters), or the first character and "..." when none fits.
std::string shorten(const std::string& name, float space,
                    const std::function<float(const std::string&)>& measure);

// The countdown: "dd hh:mm" on seven LED images, the colon on for even seconds. Before its
// first reply every digit shows 9 and the colon is on. One tick is pending at most; a
// request that repeats is sent only once the one before it has ended.
class TimerView {
 public:
  explicit TimerView(float panel_width);
  ~TimerView();
  TimerView(const TimerView&) = delete;
  TimerView& operator=(const TimerView&) = delete;

  // Asks the server for the remaining time (unless a request is already out).
  void request();
  // Shows `seconds` (below 0 shows 0) and keeps it as the time the next tick counts from.
  void update_display(std::int64_t seconds);
  // Stops the countdown for good and removes its display objects.
  void dispose();

  platform::GroupPtr group;
  std::shared_ptr<platform::RoundedRect> bgrect;
  std::array<platform::ImagePtr, 7> images;  // d1 d2 h1 h2 colon m1 m2
  std::int64_t days_value = 99, hours_value = 99, minutes_value = 99, seconds_value = 0;
  std::int64_t seconds_remaining = 0;
  bool active = false;
  platform::TimerId timer = 0;
  bool in_flight = false;

 private:
  void callback_network(const Json& reply);
  void callback_timer();
  void schedule_tick();
  void draw(const std::array<int, 6>& digits, bool colon_on);
  float panel_width_;
  platform::Lifetime lifetime_;
  util::apiClient::Client api_{&lifetime_};
};

// One leaderboard row.
struct Item {
  platform::GroupPtr group;
  std::shared_ptr<platform::RoundedRect> bgrect;
  platform::TextPtr username_text, credits_text, ranking_text;
  std::string player_id;
  std::string username;
  int player_rank = 0;
  std::int64_t credit_played = 0;
};

class CompetitionView {
 public:
  CompetitionView();
  ~CompetitionView();
  CompetitionView(const CompetitionView&) = delete;
  CompetitionView& operator=(const CompetitionView&) = delete;

  // Asks the server for the leaderboard again; the reply fills the rows.
  void refresh_data();
  // Stops the countdown, removes the panel and drops it; later replies do nothing.
  void dispose();
  // Fills the rows from the entries of a reply's `list` (unusable entries are skipped).
  void update_values(const std::string& player_id, const Json& list);

  platform::GroupPtr group;  // the panel; the scene inserts it at its left edge
  std::shared_ptr<platform::Rect> bgrect;
  std::unique_ptr<TimerView> timer_view;
  std::vector<Item> items;
  int item_height = 0;
  int max_items = MAX_DISPLAYED_ITEMS;
  static constexpr float timer_pad = 10, item_stroke = 3, item_round = 9, item_pad = 4,
                         font_size = 24;
  // Where placeholder names draw their numbers; tests replace it.
  RandomInt random;

 private:
  void init_display_elements();
  void update_layout();
  Item new_item(float height);
  void callback_network(const Json& reply);
  float name_space() const;
  platform::Lifetime lifetime_;
  util::apiClient::Client api_{&lifetime_};
};

// Builds the panel and its countdown and asks the server for both at once.
std::shared_ptr<CompetitionView> new_();

}  // namespace app::view::game_competition
