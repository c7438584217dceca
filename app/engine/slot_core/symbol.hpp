#pragma once
// One symbol on a reel: its still picture, its blurred picture while the reel runs, or its
// animation once it has won. The title's art comes in as a table of constructors.

#include <functional>
#include <memory>
#include <string>

#include "platform/display.hpp"

namespace app::engine::slot_core {

// Whether a symbol's animation runs once or repeats until the symbol leaves.
enum class SpritePlay { Repeat, Once };

// How a title draws its symbols; `index` is the 1-based art entry (server symbol id + 1).
struct SymbolArt {
  using Picture =
      std::function<platform::ObjectPtr(int index, const std::string& file, float x, float y)>;
  std::function<std::string(int index, int reel)> file;  // the file the entry shows on a reel
  std::function<std::string(int index)> name;            // the game record's name of the entry
  Picture still;
  Picture blur;  // none: the still picture stays while the reel runs
  std::function<platform::SpritePtr(int index, const std::string& file, float x, float y,
                                    SpritePlay play)>
      sprite;
  SpritePlay play = SpritePlay::Repeat;
};

class Symbol {
 public:
  // Builds the still picture of art entry `index` at (x, y) in `parent`; `art` outlives it.
  Symbol(const SymbolArt& art, platform::Group& parent, int index, float x, float y, int reel_id,
         int reel_index);
  // Takes the symbol's view off its reel.
  ~Symbol();
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  // Moves the symbol and its view.
  void position(float x, float y);
  // Swaps the picture for the animation and starts it; nothing when it already animates.
  void animate_start();
  // Back to the still picture; nothing unless it animates.
  void animate_stop();
  // Shows the blurred picture when the title has one; nothing while blurred or animating.
  void set_blur();
  // Back to the still picture from the blurred one.
  void set_still();

  int id = 0;            // 1-based art entry: server symbol id + 1
  std::string name;      // the game record's name of the symbol
  std::string filename;  // the file shown on this reel
  float x = 0, y = 0;
  bool animate = false;
  bool blur = false;
  int reel_id = 0;
  int reel_index = 0;      // 1-based strip position it entered from; 0 on a fresh reel
  int identity_index = 0;  // window cell it stopped in; 0 while not stopped in the window
  platform::ObjectPtr view;

 private:
  void show(platform::ObjectPtr next);
  const SymbolArt& art_;
  platform::Group& parent_;
};

}  // namespace app::engine::slot_core
