/*
 * Keeps the text box, the button and the frame listener id in one State held by the current App.
 * load builds them and registers refresh, which turns memory_figures into text on each frame until
 * the listener is removed. unload takes everything down again and is also the first step of load.
 */
#include "util/debugger.hpp"

#include <cstdio>

#include "app.hpp"
#include "parameter.hpp"
#include "platform/display.hpp"
#include "platform/native_ui.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace app::util::debugger {

namespace {

struct State {
  std::shared_ptr<platform::TextField> field;
  std::shared_ptr<platform::Button> button;
  platform::ListenerId frame_listener = 0;
};

State& state() {
  return App::current().state<State>();
}

std::string figure_text(const std::optional<double>& value) {
  if (!value) return "not reported";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", *value);
  return buf;
}

// Sets the text only when it changed, so an idle frame does no layout.
void refresh(double) {
  auto& s = state();
  if (!s.field) return;
  auto text = memory_text(memory_figures());
  if (s.field->text() != text) s.field->set_text(text);
}

}  // namespace

MemoryFigures memory_figures() {
  return {};
}

std::string memory_text(const MemoryFigures& figures) {
  std::optional<double> mb;
  // 1048576 is 1024 * 1024, so 52428800 bytes read as 50.000.
  if (figures.texture_bytes) mb = *figures.texture_bytes / 1048576.0;
  return "MemUsage: KB = " + figure_text(figures.script_kb) + "\nTexMem: MB = " + figure_text(mb);
}

void load() {
  // Comes before the developer mode check, so loading with the mode off still removes an overlay
  // left by an earlier load.
  unload();
  if (!app::parameter().developer_mode) return;
  auto& s = state();
  auto* top = platform::stage().top_layer().get();
  s.field = platform::native::new_text_field(top, 600, 350, 360, 200);
  s.field->id = "debugField";
  s.button = platform::widget::new_button(
      top,
      {.id = "testPageBtn", .width = 60, .height = 40, .left = 900, .top = 600, .label = "test"});
  s.button->on_release = [](const platform::TouchEvent&) { platform::scenes().goto_scene("test"); };
  s.frame_listener = platform::runtime().add_frame_listener(refresh);
  // Gives the box its text now rather than at the next frame.
  refresh(0);
}

void remove_frame_listener() {
  auto& s = state();
  if (s.frame_listener) platform::runtime().remove_frame_listener(s.frame_listener);
  // 0 stands for no listener, so calling this twice does not remove the same id again.
  s.frame_listener = 0;
}

void unload() {
  auto& s = state();
  remove_frame_listener();
  if (s.field) s.field->remove_self();
  if (s.button) s.button->remove_self();
  // Drops the shared pointers, after which debugField and testPageBtn return null.
  s = State{};
}

std::shared_ptr<platform::TextField> debugField() {
  return state().field;
}

std::shared_ptr<platform::Button> testPageBtn() {
  return state().button;
}

}  // namespace app::util::debugger
