#pragma once
// The guided tutorial's script: 40 steps in eight stretches and one empty record, each telling
// what a step shows (its text and box, its Skip and Continue, its highlighted control and that
// control's action) and where it leads. The texts are the entries of the language current when
// the list is built; the positions follow the screen geometry of the settings.

#include <optional>
#include <string>
#include <vector>

#include "locale/locale.hpp"

namespace app::view::tutorial_data {

using Entry = locale::locale_entry;

struct Box {
  float x = 0, y = 0, width = 0, height = 0;
};

struct SkipButton {
  bool visibility = false;
  std::optional<std::string> skip_to_type;
};

struct ContinueButton {
  bool visibility = false;
};

// The highlighted control of a step.
struct StepButton {
  bool visibility = false;
  // "highlight_button", "game_list_button", "console_button" or "meadow_console_button".
  std::string section;
  std::optional<Entry> title;                 // a highlight button's label
  std::string title_id;                       // its text id
  std::optional<Entry> title_up, title_down;  // a meadow console button's two labels
  std::string color;                          // a highlight button's face
  std::string type;                           // the image name of the other kinds
  float x = 0, y = 0, width = 0, height = 0;
  std::optional<std::string> onRelease;  // the action by name; none: the control only shows
};

struct tutorial_step {
  std::string view;
  std::string actual_type;
  std::optional<std::string> next_type;
  Entry label;
  std::string label_id;
  Box box;
  SkipButton skip_button;
  ContinueButton continue_button;
  StepButton button;
};

// The number of records of a script: the steps and the empty record.
inline constexpr std::size_t kRecordCount = 41;

// A new list of the script's records, built with the current language's texts and the current
// geometry; `tutorial` is kept in the module field `tutorial`, which nothing reads.
std::vector<tutorial_step> init(const void* tutorial = nullptr);

}  // namespace app::view::tutorial_data
