#pragma once
// The message line above the tubes: a list of texts shown one after another, over and over.

#include <vector>

#include "assets/gui.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}
namespace lib {

class Message {
 public:
  // An empty line at (x, y) in `parent`.
  Message(const partyhall::Config& config, platform::Group& parent, platform::Lifetime& timers,
          float x, float y);
  ~Message();
  // Shows the first text of `list` at once and the next one every configured time, back to the
  // first after the last; an empty list changes nothing.
  void set(std::vector<assets::gui::Entry> list);
  // Stops the cycling and removes the text.
  void destroy();
  // The text shown.
  const std::string& shown() const { return text->text(); }

  std::vector<assets::gui::Entry> list;
  int index = 0;
  double time;
  platform::TimerId timer = 0;
  assets::gui::OutlinedTextPtr text;

 private:
  void show_next();
  platform::Lifetime& timers_;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
