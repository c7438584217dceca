/*
 * Cycles one line of outlined text through a list of entries. `set` takes a new list, shows its
 * first entry through `show_next` and starts a repeating timer that calls `show_next` again;
 * `destroy` stops that timer and takes the text off the display.
 */
#include "engine/pimsel-bingo/lib/message.hpp"

#include "engine/pimsel-bingo/partyhall/config.hpp"

namespace app::engine::pimsel_bingo::lib {

Message::Message(const partyhall::Config& config, platform::Group& parent,
                 platform::Lifetime& timers, float x, float y)
    : time(config.message.time), timers_(timers) {
  const auto& m = config.message;
  text =
      assets::gui::general::text_outline(std::string(), x, y, m.width, 0, config.font_default,
                                         m.font_size, m.border_size, platform::TextAlign::Center);
  text->name = "message";
  text->color(m.text_color.text, m.text_color.outline);
  parent.insert(text);
}

Message::~Message() {
  destroy();
}

void Message::set(std::vector<assets::gui::Entry> l) {
  if (l.empty()) return;
  // The old timer goes first, or two timers would step the same index and entries would change too
  // fast.
  if (timer) platform::timer::cancel(timer);
  timer = 0;
  list = std::move(l);
  index = 0;
  show_next();
  timer = platform::timer::perform_with_delay(
      time, [this](const platform::TimerEvent&) { show_next(); }, 0, &timers_);
}

void Message::show_next() {
  // `index` counts from 1, and 0 means nothing shown yet: two entries give 1, 2, 1, 2.
  index = index >= static_cast<int>(list.size()) ? 1 : index + 1;
  text->set(list[static_cast<std::size_t>(index - 1)]);
}

void Message::destroy() {
  if (timer) platform::timer::cancel(timer);
  timer = 0;
  if (text) text->remove_self();
}

}  // namespace app::engine::pimsel_bingo::lib
