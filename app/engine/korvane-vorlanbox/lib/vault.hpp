#pragma once
// The 24 safes of the bonus and the moves of groups of them.

#include <memory>
#include <vector>

#include "engine/korvane-vorlanbox/lib/safe.hpp"
#include "platform/display.hpp"

namespace app::engine::korvane_vorlanbox {
class MainObject;
namespace pelmora {
struct Layout;
}
}  // namespace app::engine::korvane_vorlanbox

namespace app::engine::korvane_vorlanbox::lib {

inline constexpr double kGlideMs = 1000;    // from the provisional grid to the table
inline constexpr double kOrganizeMs = 500;  // one regroup

// Where safe `number` (1 ... 24) stands after the opening glide, in content coordinates, for a
// vault whose origin is (x, y).
platform::Point safe_home(int number, float x, float y);
// Where it stands on the provisional grid it is built on.
platform::Point safe_start(int number, float x, float y);
// The points of `count` safes laid out by `layout`, in list order.
std::vector<platform::Point> layout_points(std::size_t count, const pelmora::Layout& layout);

class Vault {
 public:
  // Builds safes 1 ... safe_count on the provisional grid and glides them to their places.
  Vault(MainObject& main, float x, float y);
  ~Vault();

  MainObject& main;
  platform::GroupPtr view;                       // in content coordinates
  std::vector<std::unique_ptr<Safe>> safe_list;  // safe n at n - 1
  int organize_index = 0;
  int organize_count = 0;

  // Safe `n` (1-based).
  Safe& safe(int n) { return *safe_list.at(static_cast<std::size_t>(n - 1)); }

  void group_glow(const std::vector<int>& list);
  void group_open(const std::vector<int>& list);
  void animation_listener_clear(const std::vector<int>& list);
  // Moves the listed safes to `layout`; once the last has arrived, `group_selection_complete`.
  void group_organize(const std::vector<int>& list, const pelmora::Layout& layout);
  void group_buttonize(const std::vector<int>& list);
  void tap_listener_clear(const std::vector<int>& list);
  void safe_open(int n, Advance advance);
  void safe_open_last(int n, Advance advance);
  void safe_win(int n);
  // As group_organize; once the last has arrived, `safe_selection_complete`.
  void safe_organize(const std::vector<int>& list, const pelmora::Layout& layout);
  void group_remove(const std::vector<int>& list);

 private:
  void organize(const std::vector<int>& list, const pelmora::Layout& layout, bool groups);
};

}  // namespace app::engine::korvane_vorlanbox::lib
