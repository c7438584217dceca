#pragma once
// One symbol on a reel: its still picture, or its animation once it has won.

#include <memory>
#include <string>

#include "platform/display.hpp"

namespace app::engine::korvane_slot::lib {

struct SlotMain;

class Symbol {
 public:
  // Builds the still picture of art entry `index` (1-based) at (x, y) in `parent`.
  Symbol(SlotMain& main, platform::Group& parent, int index, float x, float y, int reel_id,
         int reel_index);
  // Takes the symbol's view off its reel.
  ~Symbol();
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  // Moves the symbol and its view.
  void position(float x, float y);
  // Swaps the still picture for the animation and starts it; nothing when it already animates.
  void animate_start();
  // Back to the still picture.
  void animate_stop();

  int id = 0;            // 1-based art entry: server symbol id + 1
  std::string name;      // the game record's name of the symbol
  std::string filename;  // the file shown on this reel
  float x = 0, y = 0;
  bool animate = false;
  int reel_id = 0;
  int reel_index = 0;      // 1-based strip position it entered from; 0 on a fresh reel
  int identity_index = 0;  // window cell it stopped in; 0 while not stopped in the window
  platform::ObjectPtr view;

 private:
  SlotMain& main_;
  platform::Group& parent_;
};

}  // namespace app::engine::korvane_slot::lib
