// Frames in which nothing changed are not drawn again; every kind of change is.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/transition.hpp"
#include "support/render_fixture.hpp"

using namespace platform;

namespace {

class FrameSkipTest : public test_support::RenderTest {
 protected:
  // Draws until the picture settles; true when the last draw drew nothing new.
  bool settled() {
    // The first draw may still have a change to show, so the second one gives the answer. The call
    // also makes the present state the one that later draws are compared with.
    r->draw(stage());
    r->draw(stage());
    return !r->last_frame_drawn();
  }
};

TEST_F(FrameSkipTest, AnUnchangedStageIsDrawnOnceAndKeepsItsPicture) {
  auto rect = display::new_rect(layer(), 100, 100, 50, 50);
  rect->fill = {1, 0, 0, 1};
  r->draw(stage());
  EXPECT_TRUE(r->last_frame_drawn());
  for (int i = 0; i < 5; ++i) {
    // Time passes here without changing any object, and that alone must not cause a draw.
    runtime().frames(1);
    r->draw(stage());
    EXPECT_FALSE(r->last_frame_drawn());
  }
  EXPECT_EQ(r->pixel(100, 100), (Color{1, 0, 0, 1}));
  EXPECT_GT(r->last_draw_calls(), 0u);  // the frame still consists of its calls
  // Forces the next draw although the stage is the same as before.
  r->invalidate();
  r->draw(stage());
  EXPECT_TRUE(r->last_frame_drawn());
}

// Each change, made through a field, a setter, the tree or time, shows in the next frame.
TEST_F(FrameSkipTest, EveryKindOfChangeIsDrawn) {
  // Each change gets a fresh group whose children are, by index, 0 the rect, 1 the text and 2 the
  // image. The static_casts in the cases are unchecked and depend on that order.
  struct Case {
    const char* what;
    std::function<void(Group&)> change;
  };
  const std::vector<Case> cases = {
      {"x", [](Group& g) { g.child(0)->x += 30; }},
      {"scale", [](Group& g) { g.child(0)->x_scale = 2; }},
      {"rotation", [](Group& g) { g.child(0)->rotation = 45; }},
      {"alpha", [](Group& g) { g.child(0)->alpha = 0.5f; }},
      {"visible", [](Group& g) { g.child(0)->visible = false; }},
      {"anchor", [](Group& g) { g.child(0)->anchor_x = 0; }},
      {"fill field",
       [](Group& g) {
         static_cast<Rect&>(*g.child(0)).fill = {0, 0, 1, 1};
       }},
      {"size", [](Group& g) { g.child(0)->set_width(80); }},
      {"group moved", [](Group& g) { g.x += 5; }},
      {"child added", [](Group& g) { display::new_rect(&g, 300, 300, 20, 20); }},
      {"child removed", [](Group& g) { g.child(1)->remove_self(); }},
      {"order", [](Group& g) { g.child(0)->to_front(); }},
      {"text", [](Group& g) { static_cast<Text&>(*g.child(1)).set_text("changed"); }},
      {"text colour",
       [](Group& g) {
         static_cast<Text&>(*g.child(1)).set_color({1, 0, 0, 1});
       }},
      {"image tint",
       [](Group& g) {
         static_cast<Image&>(*g.child(2)).set_fill_color({0.5f, 0.5f, 1, 1});
       }},
      {"transition",
       [](Group& g) {
         // Halfway through the 100 ms the rect is on its way from x 100 to 400. The clock has to
         // advance before the draw, or there would be no new position to show.
         transition::to(g.child(0), {.x = 400.f, .time = 100});
         runtime().advance(50);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an emptied stage, so that the change of one case cannot pass for the
    // change of the next.
    stage().clear();
    auto g = display::new_group(layer());
    auto rect = display::new_rect(g.get(), 100, 100, 50, 50);
    rect->fill = {1, 0, 0, 1};
    TextOptions opt;
    opt.text = "label";
    opt.size = 20;
    auto text = display::new_text(g.get(), opt);
    text->x = 200, text->y = 100;
    auto img = display::new_image(g.get(), "assets/missing/frame-skip.png", 40, 40);
    img->x = 300, img->y = 100;
    // Without this the draw after the change would happen anyway, for the newly built objects, and
    // the check below would prove nothing.
    ASSERT_TRUE(settled());
    c.change(*g);
    r->draw(stage());
    EXPECT_TRUE(r->last_frame_drawn());
    // No time passes between the two draws, so even the running transition has nothing new to show
    // here.
    r->draw(stage());
    EXPECT_FALSE(r->last_frame_drawn()) << "settles again";
  }
}

TEST_F(FrameSkipTest, APlayingSpriteIsDrawnWhenItsFrameChangesOnly) {
  auto sheet = ImageSheet::grid("assets/missing/frame-skip-sheet.png", 32, 32, 4);
  SpriteSequence seq;
  seq.count = 4;
  seq.time = 400;  // a frame every 100 ms
  auto s = display::new_sprite(layer(), sheet, {seq});
  s->x = s->y = 100;
  s->play();
  ASSERT_TRUE(settled());
  int drawn = 0;
  for (int i = 0; i < 12; ++i) {  // 200 ms of frames
    runtime().frames(1);
    r->draw(stage());
    drawn += r->last_frame_drawn() ? 1 : 0;
  }
  // In 200 ms the sprite changes its picture about twice; the range leaves one either way for
  // where the steps fall. Drawing on every frame would give 12.
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 3);
  s->pause();
  EXPECT_TRUE(settled());
}

TEST_F(FrameSkipTest, AResizedSurfaceIsDrawnAgain) {
  display::new_rect(layer(), 100, 100, 50, 50);
  ASSERT_TRUE(settled());
  // The stage itself is unchanged, so the new surface size alone must cause the draw.
  r->resize(480, 320);
  r->draw(stage());
  EXPECT_TRUE(r->last_frame_drawn());
}

// Opaque fills replace what is below them; translucent ones still mix.
TEST_F(FrameSkipTest, OpaqueFillsReplaceAndTranslucentOnesBlend) {
  // This square spans 50..150 both ways, so the two small ones lie wholly on top of it.
  auto below = display::new_rect(layer(), 100, 100, 100, 100);
  below->fill = {1, 0, 0, 1};
  auto opaque = display::new_rect(layer(), 80, 100, 20, 20);
  opaque->fill = {0, 0, 1, 1};
  auto half = display::new_rect(layer(), 120, 100, 20, 20);
  half->fill = {0, 0, 1, 0.5f};
  r->draw(stage());
  EXPECT_EQ(r->pixel(80, 100), (Color{0, 0, 1, 1}));
  Color mixed = r->pixel(120, 100);
  // At alpha 0.5 half of the red below remains and half of the blue is added: 1 * (1 - 0.5) = 0.5
  // for each channel.
  EXPECT_NEAR(mixed.r, 0.5f, 0.02f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.02f);
}

}  // namespace
