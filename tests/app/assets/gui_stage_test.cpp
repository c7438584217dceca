// Factory pieces on a live headless stage: what they draw, how their buttons take touches, and
// which language a text takes.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_fixture.hpp"
#include "assets/gui.hpp"
#include "parameter.hpp"
#include "platform/widgets.hpp"
#include "support/harness.hpp"

namespace {

namespace gui = app::assets::gui;
using platform::Color;

// Adds up the channel differences, ignoring alpha, and asks for more than 0.1 in all. Against the
// 0.1 grey backdrop, a 0.13 grey sums to about 0.09 and counts as the same, while a 0.15 grey sums
// to about 0.15 and differs.
bool differs(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f;
}

class GuiStage : public app_test::AppTest {
 protected:
  void SetUp() override {
    auto& p = app::parameter();
    // The name and the table are separate fields, so a test that changes one has to change the
    // other as well.
    p.language = "english";
    p.locale = &app::locale::table("english");
  }
  platform::Group& layer() { return *platform::stage().scene_layer(); }

  // Counts pixels of the last drawn frame unlike `background` in a box of window pixels.
  int marked(int x0, int y0, int x1, int y1, Color background) {
    // Samples every second pixel both ways, with x1 and y1 left out: a 200 by 60 box gives at most
    // 100 * 30 = 3000 marks, and an empty box gives 0.
    int n = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2)
        if (differs(renderer().pixel(x, y), background)) ++n;
    return n;
  }
};

TEST_F(GuiStage, ATestScreenDrawsEveryKindOfPieceLegibly) {
  auto back = platform::display::new_rect(&layer(), 480, 320, 960, 640);
  back->fill = {0.1f, 0.1f, 0.1f, 1};
  const Color background{0.1f, 0.1f, 0.1f, 1};

  auto frame = gui::general::dialog_image("medium", 480, 300, [](const platform::TouchEvent&) {});
  layer().insert(frame);
  ASSERT_TRUE(frame->button);
  // The close button is not a child of the frame, so without this insert it would not be drawn.
  layer().insert(frame->button);
  const app::locale::locale_entry ok{"OK", 1, 1};
  layer().insert(gui::general::button(ok, "green", 200, 470, 200, 60, nullptr));
  layer().insert(gui::general::text_shadow({"Shadowed", 1, 1}, 480, 200, 400, 50,
                                           app::parameter().boldFont, 36));
  layer().insert(gui::general::led_sprite(700, 480));
  auto japanese =
      gui::general::text(app::locale::table("japanese").get("CONNECTION_RETRY"), 480, 380, 600, 50,
                         app::parameter().thinFont, 30, platform::TextAlign::Center);
  layer().insert(japanese);
  frames(2);
  renderer().draw(platform::stage());

  auto dir = std::filesystem::temp_directory_path();
  ASSERT_TRUE(renderer().save_png((dir / "brimvale-gui-stage.png").string()));

  // The frame's placeholder fills its box; outside it the background shows.
  EXPECT_TRUE(differs(renderer().pixel(480, 160), background));
  // The medium frame is 656 by 387, so around (480, 300) it spans x 152 to 808 and y 106.5 to
  // 493.5. That puts (480, 160) inside it and (20, 20) outside.
  EXPECT_FALSE(differs(renderer().pixel(20, 20), background));
  // The close button sits at the frame's top-right corner.
  auto close = frame->button->content_bounds();
  // Compared with a pixel of the frame and not with the backdrop, because the button lies over the
  // frame, whose own colour would otherwise count as marks.
  EXPECT_GT(marked(int(close.x_min), int(close.y_min), int(close.x_max), int(close.y_max),
                   renderer().pixel(480, 300)),
            0);
  // The button, the shadowed text, the LED digit and the Japanese line all leave marks.
  EXPECT_GT(marked(200, 470, 400, 530, background), 50);
  EXPECT_GT(marked(680, 460, 720, 500, background), 10);
  EXPECT_GT(marked(300, 180, 660, 220, renderer().pixel(480, 250)), 10);
  auto jp = japanese->content_bounds();
  EXPECT_GT(japanese->drawn_width(), 60);
  EXPECT_GT(marked(int(jp.x_min), int(jp.y_min), int(jp.x_max), int(jp.y_max),
                   renderer().pixel(480, 300)),
            20);
}

TEST_F(GuiStage, ButtonsShowTheirPressedFaceAndFireOnlyOnAReleaseInside) {
  struct Case {
    const char* what;
    platform::Point release_at;  // relative to the centre
    bool enabled;
    bool pressed_face;
    int fires;
  };
  // The button spans x 300 to 500 around its centre at 400, so a release 400 to the right lands at
  // 800, well outside. A press that ends there has shown the pressed face but must not fire.
  const Case cases[] = {
      {"release inside", {0, 0}, true, true, 1},
      {"release outside", {400, 0}, true, true, 0},
      {"disabled", {0, 0}, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fired = 0;
    auto b = gui::general::button({"GO", 1, 1}, "green", 300, 300, 200, 60,
                                  [&](const platform::TouchEvent&) { ++fired; });
    layer().insert(b);
    b->button->set_enabled(c.enabled);
    auto at = centre(*b->button);
    // The number returned here ties the release to this press, so both belong to one touch.
    int t = press(at);
    EXPECT_EQ(b->button->pressed(), c.pressed_face);
    release(t, {at.x + c.release_at.x, at.y + c.release_at.y});
    EXPECT_FALSE(b->button->pressed());
    EXPECT_EQ(fired, c.fires);
    // The next case puts its button in the same place, so this one has to go first.
    b->remove_self();
  }
}

TEST_F(GuiStage, ALanguageSwitchChangesOnlyWhatIsDrawnAfterIt) {
  auto& p = app::parameter();
  auto before =
      gui::general::text(p.locale->get("CONNECTION_RETRY"), 480, 100, 0, 0, p.hudFont, 30);
  // Copied before the switch, to compare with what the old text shows afterwards.
  const std::string english = before->text();
  p.language = "german";
  p.locale = &app::locale::table("german");
  auto after = gui::general::text(p.locale->get("CONNECTION_RETRY"), 480, 200, 0, 0, p.hudFont, 30);
  EXPECT_EQ(before->text(), english);
  EXPECT_EQ(after->text(), app::locale::table("german").get("CONNECTION_RETRY").text);
  // Shows that the two tables really differ for this key; with equal strings the checks above
  // would prove nothing.
  EXPECT_NE(after->text(), english);
}

}  // namespace
