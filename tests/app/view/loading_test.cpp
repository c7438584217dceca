// The loading backdrop's drift and fade, and the paytable viewer's pages and buttons.

#include "view/loading.hpp"

#include <string>

#include "platform/files.hpp"
#include "platform/transition.hpp"
#include "platform/widgets.hpp"
#include "view/paytable.hpp"
#include "view_fixture.hpp"

namespace {

namespace loading = app::view::loading;
namespace paytable = app::view::paytable;

class LoadingTest : public view_test::ViewTest {
 protected:
  // The tile group is the backdrop's first child, beneath the logo. The result is null if that
  // child is not a group.
  static platform::GroupPtr tiles_of(const platform::Group& backdrop) {
    return std::dynamic_pointer_cast<platform::Group>(backdrop.child(0));
  }
};

// The last step goes well past the end of the fade, to see that it neither repeats nor reverses.
TEST_F(LoadingTest, FadesInOverOneSecond) {
  auto backdrop = loading::init(*platform::stage().scene_layer());
  EXPECT_FLOAT_EQ(backdrop->alpha, 0);
  advance(500);
  EXPECT_NEAR(backdrop->alpha, 0.5f, 0.02f);
  advance(500);
  EXPECT_FLOAT_EQ(backdrop->alpha, 1);
  advance(2000);
  EXPECT_FLOAT_EQ(backdrop->alpha, 1);
}

// Built without a parent here, so the contents are checked away from the stage. The tiles form a
// grid of 35 by 21, which is 735 images.
TEST_F(LoadingTest, HoldsTheStarTilesAndTheLogo) {
  auto backdrop = loading::init();
  ASSERT_EQ(backdrop->num_children(), 2);
  auto tiles = tiles_of(*backdrop);
  ASSERT_TRUE(tiles);
  EXPECT_EQ(tiles->num_children(), 35 * 21);
  auto first = std::dynamic_pointer_cast<platform::Image>(tiles->child(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path(), "assets/general/star-tile.png");
  auto logo = std::dynamic_pointer_cast<platform::Image>(backdrop->child(1));
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->path(), "assets/general/logo-loading.png");
  EXPECT_FLOAT_EQ(logo->x, app::parameter().halfW);
  EXPECT_FLOAT_EQ(logo->y, app::parameter().halfH - 48);
}

// At 200 ms the group is 17.5 and 19 from rest, half of a 35 by 38 step. The loop then looks at
// 400, 800, 1200, 1600 and 2000 ms, where the group must be at -120 again; its second advance
// moves on to the middle of the next round.
TEST_F(LoadingTest, TheTilesDriftOneTileAndAreBackAtRestEvery400Ms) {
  auto backdrop = loading::init(*platform::stage().scene_layer());
  auto tiles = tiles_of(*backdrop);
  EXPECT_FLOAT_EQ(tiles->x, -120);
  EXPECT_FLOAT_EQ(tiles->y, -120);
  advance(200);
  EXPECT_NEAR(tiles->x, -137.5f, 0.5f);
  EXPECT_NEAR(tiles->y, -139, 0.5f);
  for (int i = 1; i <= 5; ++i) {
    advance(200);
    EXPECT_FLOAT_EQ(tiles->x, -120) << i;
    EXPECT_FLOAT_EQ(tiles->y, -120) << i;
    advance(200);
  }
}

// At 900 ms the one-second fade is still running and the drift is in its third round, so removal
// has to end both. The count is taken again a second later to see that the drift does not start
// anew.
TEST_F(LoadingTest, TheDriftEndsWithTheBackdrop) {
  auto backdrop = loading::init(*platform::stage().scene_layer());
  advance(900);
  backdrop->remove_self();
  EXPECT_EQ(platform::transition::count(), 0u);
  advance(1000);
  EXPECT_EQ(platform::transition::count(), 0u);
}

// The progress bar is added first, yet the backdrop must become child 0: init puts it at the back
// and not on top as a plain insert would.
TEST_F(LoadingTest, GoesBeneathTheScenesOtherPieces) {
  auto view = platform::display::new_group(platform::stage().scene_layer().get());
  auto progress = platform::display::new_rect(view.get(), 0, 0, 10, 10);
  auto backdrop = loading::init(*view);
  EXPECT_EQ(view->child(0), backdrop);
  EXPECT_EQ(view->child(1), progress);
}

// --- paytable --------------------------------------------------------------------------------

class StubGame : public paytable::Game {
 public:
  // Supplies just the page count and the folder name. The tests pass it as a temporary that is
  // gone once init returns, so the viewer must take what it needs during that call.
  StubGame(int pages, std::string name) : pages_(pages), name_(std::move(name)) {}
  paytable::Paytable getPaytable() const override { return {pages_}; }
  std::string getCanonicalName() const override { return name_; }

 private:
  int pages_;
  std::string name_;
};

class PaytableTest : public view_test::ViewTest {
 protected:
  // Pages count from 1 as in Viewer::page, so 0 means that none is visible. The check inside fails
  // the test if a second visible page turns up.
  static int visible_page(const paytable::Viewer& v) {
    int shown = 0;
    for (std::size_t i = 0; i < v.pages.size(); ++i)
      if (v.pages[i]->visible) {
        EXPECT_EQ(shown, 0) << "two pages shown";
        shown = static_cast<int>(i) + 1;
      }
    return shown;
  }
  // A control may be the button itself or a group whose first child is the button; both come back
  // as the button, ready for tap().
  static platform::Button& button_of(const platform::ObjectPtr& o) {
    if (auto b = std::dynamic_pointer_cast<platform::Button>(o)) return *b;
    auto g = std::dynamic_pointer_cast<platform::Group>(o);
    return dynamic_cast<platform::Button&>(*g->child(0));
  }
};

TEST_F(PaytableTest, OnePageShowsOnlyClose) {
  auto v = paytable::init(*data, StubGame(1, "bayrunner"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->parent(), platform::stage().top_layer().get());
  ASSERT_EQ(v->pages.size(), 1u);
  EXPECT_FALSE(v->left_arrow);
  EXPECT_FALSE(v->right_arrow);
  ASSERT_TRUE(v->close_button);
  // The path is built from the documents folder, the game's canonical name and a page number that
  // starts at 1.
  const auto expected =
      platform::files::documents_folder() / "bayrunner" / "image" / "paytables" / "paytable_1.png";
  EXPECT_EQ(v->pages[0]->path(), expected.string());
  EXPECT_FLOAT_EQ(v->pages[0]->width(), app::parameter().screenW);
  EXPECT_FLOAT_EQ(v->pages[0]->height(), app::parameter().screenH);
  EXPECT_FLOAT_EQ(v->pages[0]->x, app::parameter().halfW);
  EXPECT_EQ(visible_page(*v), 1);
}

// The viewer opens on page 1. Left wraps to 3, right wraps back to 1, two more go to 2 and 3, and
// the last wraps to 1 again.
TEST_F(PaytableTest, ArrowsWrapAroundThePages) {
  auto v = paytable::init(*data, StubGame(3, "bayrunner"));
  ASSERT_TRUE(v && v->left_arrow && v->right_arrow);
  const auto left = button_of(v->left_arrow).content_bounds();
  EXPECT_FLOAT_EQ(left.x_min, 8);
  EXPECT_FLOAT_EQ(left.y_min, 558);
  EXPECT_FLOAT_EQ(button_of(v->right_arrow).content_bounds().x_min, 886);
  tap(button_of(v->left_arrow));
  EXPECT_EQ(visible_page(*v), 3);
  EXPECT_EQ(v->page, 3);
  tap(button_of(v->right_arrow));
  EXPECT_EQ(visible_page(*v), 1);
  tap(button_of(v->right_arrow));
  tap(button_of(v->right_arrow));
  EXPECT_EQ(visible_page(*v), 3);
  tap(button_of(v->right_arrow));
  EXPECT_EQ(visible_page(*v), 1);
}

TEST_F(PaytableTest, CloseRemovesTheViewer) {
  auto v = paytable::init(*data, StubGame(2, "bayrunner"));
  auto& close = button_of(v->close_button);
  // The button is not centred: it reaches from 69 left of the middle to 131 right of it.
  EXPECT_FLOAT_EQ(close.content_bounds().x_min, app::parameter().halfW - 69);
  EXPECT_FLOAT_EQ(close.content_bounds().width(), 200);
  tap(close);
  EXPECT_TRUE(v->removed());
  EXPECT_EQ(platform::stage().top_layer()->num_children(), 0);
}

// The button lies in the scene layer and the tap hits its own x and y, so only the viewer in the
// top layer can keep the press from being counted.
TEST_F(PaytableTest, NothingBeneathReactsWhileItIsOpen) {
  int presses = 0;
  platform::ButtonOptions opt;
  opt.width = 200;
  opt.height = 200;
  opt.x = 200;
  opt.y = 200;
  auto below = platform::widget::new_button(platform::stage().scene_layer().get(), opt);
  below->on_release = [&](const platform::TouchEvent&) { ++presses; };
  paytable::init(*data, StubGame(1, "bayrunner"));
  tap({200, 200});
  EXPECT_EQ(presses, 0);
}

// The name becomes part of a file path. A parent step, an empty name, a separator and a capital
// letter are each refused: init returns null and leaves the top layer empty.
TEST_F(PaytableTest, AnUnsafeFolderNameOpensNothing) {
  for (const char* name : {"../etc", "", "a/b", "Upper"}) {
    EXPECT_FALSE(paytable::init(*data, StubGame(2, name))) << name;
  }
  EXPECT_EQ(platform::stage().top_layer()->num_children(), 0);
}

// No pages are raised to one, so the viewer has something to show, and a huge count is cut to
// kMaxPages.
TEST_F(PaytableTest, PageCountsAreKeptInBounds) {
  EXPECT_EQ(paytable::init(*data, StubGame(0, "bayrunner"))->pages.size(), 1u);
  EXPECT_EQ(paytable::init(*data, StubGame(100000, "bayrunner"))->pages.size(),
            static_cast<std::size_t>(paytable::kMaxPages));
}

}  // namespace
