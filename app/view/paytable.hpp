#pragma once
// The paytable viewer: a game's paytable pictures, one page at a time, with wrapping arrows
// and a Close button, over the whole screen.

#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace app {
struct Data;
}

namespace app::view::paytable {

// What a game tells the viewer about its paytable.
struct Paytable {
  int pages = 1;  // page count, at least 1
};

// A game whose paytable can be shown: its pictures lie in the documents folder under
// `<getCanonicalName()>/image/paytables/paytable_<n>.png`, n from 1 to the page count.
class Game {
 public:
  virtual ~Game() = default;
  virtual Paytable getPaytable() const = 0;
  virtual std::string getCanonicalName() const = 0;
};

// Most pages a viewer shows.
inline constexpr int kMaxPages = 50;

// The open viewer; it takes every touch on the screen until closed.
class Viewer : public platform::Group {
 public:
  std::vector<platform::ImagePtr> pages;
  platform::ObjectPtr left_arrow, right_arrow, close_button;  // arrows only with two pages up
  int page = 1;                                               // the page shown, from 1

  // Shows the page before the current one (the last after the first).
  void previous();
  // Shows the page after the current one (the first after the last).
  void next();
  // Removes the viewer.
  void close();

 private:
  void show(int n);
};

using ViewerPtr = std::shared_ptr<Viewer>;

// Builds and shows the viewer on the stage's top layer and returns it; the buttons play the
// shared button sound of `params`. Nothing opens for a game whose folder name is not a safe
// name (null is returned).
ViewerPtr init(Data& params, const Game& game);

}  // namespace app::view::paytable
