#pragma once
// A headless stage for tests: the virtual clock, an empty stage, no scenes, no touches; pointer
// and key input in content coordinates; lookups of display objects; pixels on request.
//
//   class LobbyTest : public test_support::StageTest {};
//   TEST_F(LobbyTest, SpinSends) {
//     tap(*find_text("SPIN"));
//     advance(2000);
//   }

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"

namespace test_support {

using platform::DisplayObject;
using platform::ObjectPtr;
using platform::Point;

enum class Visibility { Visible, Any };

// Works on the test's own Platform (built fresh for each test by the test programs' main):
// time 0 on a virtual clock, the stage empty at 960 x 640, and an in-process network that
// answers what the test routes.
class Harness {
 public:
  Harness();
  virtual ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // The in-process network of this test.
  platform::http::InProcessBackend& net() { return *net_; }

  // Virtual time.
  void advance(double ms);
  void frames(int n);
  double now() const;

  // Pointer input. Each press starts a touch and returns its id.
  int press(Point p);
  int press(const DisplayObject& obj);
  void move(int touch, Point p);
  void release(int touch);  // where it last was
  void release(int touch, Point p);
  void cancel(int touch);
  // Press and release at one point at the same instant (a tap as well as a touch).
  void tap(Point p);
  void tap(const DisplayObject& obj);
  // Press at `from`, `steps` moves in a straight line to `to` (one frame apart when
  // `frame_per_step`), release at `to`.
  enum class Pace { Instant, FramePerStep };
  void drag(Point from, Point to, int steps = 5, Pace pace = Pace::Instant);
  // The same from an object's centre, moved by `by`.
  void drag(const DisplayObject& obj, Point by, int steps = 5, Pace pace = Pace::Instant);
  // A key pressed and released, routed as the shell routes it (a focused text field first).
  void key(const std::string& name);
  // Text typed on the keyboard; false when no text field has the focus.
  bool type(const std::string& utf8);

  // Centre of an object's box in content coordinates (of its children's box for a group).
  static Point centre(const DisplayObject& obj);

  // Lookups on the whole stage, top-most first: texts by their text, objects by `source` (an
  // asset path or a text), or by any test. Visible objects only unless asked otherwise.
  ObjectPtr find_text(const std::string& text, Visibility v = Visibility::Visible) const;
  ObjectPtr find_source(const std::string& source, Visibility v = Visibility::Visible) const;
  ObjectPtr find_if(const std::function<bool(const DisplayObject&)>& pred,
                    Visibility v = Visibility::Visible) const;
  std::vector<ObjectPtr> find_all_if(const std::function<bool(const DisplayObject&)>& pred,
                                     Visibility v = Visibility::Visible) const;
  // The object a touch at `p` reaches first (with a touch listener), or nullptr.
  ObjectPtr touch_target(Point p) const;

  // The display tree as text, for failure messages.
  std::string dump() const;

  // A headless renderer of the stage's window size, made on first use.
  platform::Renderer& renderer();
  // Draws the stage and reads one window pixel.
  platform::Color pixel(int x, int y);

 private:
  std::unique_ptr<platform::Renderer> renderer_;
  platform::http::InProcessBackend* net_ = nullptr;
};

// A GoogleTest fixture that is a Harness.
class StageTest : public ::testing::Test, public Harness {};

}  // namespace test_support
