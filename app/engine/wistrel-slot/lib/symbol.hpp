#pragma once
// One symbol on a reel of the animated titles: its still picture, its blurred picture while the
// reel moves, or its win animation. Every view stands at the slot position moved by the art
// entry's offsets; a growing symbol's animation rises over the rows above its own.

#include <string>

#include "engine/wistrel-slot/lib/pack.hpp"
#include "platform/display.hpp"

namespace app::engine::wistrel_slot::lib {

class Symbol {
 public:
  // The still picture of symbol number `id` (server id + 1) at (x, y) in `parent`.
  Symbol(const Config& config, Skin& skin, platform::Group& parent, int id, std::string name,
         float x, float y, int reel_id, int reel_index);
  // Takes the view off the reel.
  ~Symbol();
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  // Keeps (x, y) and places the view there, offsets added.
  void position(float x, float y);
  // Back to the still picture; returns it.
  platform::ObjectPtr set_static();
  // The blurred picture; nothing when already blurred.
  platform::ObjectPtr set_blur();
  // The win animation, started; nothing when it already animates.
  platform::ObjectPtr animate_start();

  int id = 0;
  std::string name;
  std::string filename;  // the still and blurred pictures' file
  float x = 0, y = 0;
  float paddingX = 0, paddingY = 0;
  int reel_id = 0;
  int reel_index = 0;           // the strip position it was drawn from; 0 in the opening layout
  int identity_index = 0;       // the window cell it rests in; 0 while not resting in one
  int reel_index_position = 0;  // the slot it rests in (2 ... rows + 1); 0 otherwise
  bool blur = false, animate = false;
  platform::ObjectPtr view;

 private:
  void replace(platform::ObjectPtr next, float vx, float vy);
  const TitleSymbol* art_;
  Skin& skin_;
  platform::Group& parent_;
};

}  // namespace app::engine::wistrel_slot::lib
