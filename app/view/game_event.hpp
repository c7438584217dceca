#pragma once
// The game-event banners the post-play queue shows over a game: a big win that counts up, the
// start, extension and end of free spins, and the offer to double a free-spin win by a social
// post. Each banner is modal and calls its close callback exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app {
struct Data;
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::view::game_event {

// Count-up: 30 steps of 50 ms; the close follows 2000 ms after it (1000 ms when skipped).
inline constexpr double kStepMs = 50;
inline constexpr int kSteps = 30;
inline constexpr double kCloseMs = 2000;
inline constexpr double kSkippedCloseMs = 1000;

// One open banner.
class Banner : public platform::Group {
 public:
  Banner(Data& data, std::shared_ptr<hud::Hud> hud, std::function<void()> on_close);
  Data& data;
  std::weak_ptr<hud::Hud> hud;
  std::function<void()> on_close;
  std::int64_t amount = 0;         // what the count-up runs to
  std::int64_t passed_amount = 0;  // the amount as passed, for the social post
  int step_index = 0;              // count-up steps shown so far
  bool skipped = false;
  bool counting = false;
  platform::TextPtr number;
  platform::TimerId pending = 0;
  platform::Lifetime life;

  // Removes the banner and calls `on_close`, once.
  void close();
  bool closed() const { return closed_; }
  void start_count_up();
  void step();
  void skip();
  void schedule_close(double ms);

 protected:
  void on_removed() override;

 private:
  bool closed_ = false;
};

// The value step k of a count-up to `amount` shows: floor(k * amount / 30), at most `amount`.
std::int64_t count_value(int k, std::int64_t amount);

// Shows a banner of `kind` ("bigwin", "freespin_begin", "freespin_more", "freespin_end",
// "freespin_share_end") on the top layer and returns it.
std::shared_ptr<Banner> dialog(Data& params, std::shared_ptr<hud::Hud> hud,
                               std::function<void()> on_close, const std::string& kind,
                               std::int64_t amount, std::optional<std::int64_t> freespin_count);

// Makes the post-play queue open these banners.
void register_opener();

}  // namespace app::view::game_event
