// Stand-ins of the gambles' card sheets: a face sheet whose frame n shows the n-th card of its
// order, suit sheets whose frames show one suit each, and back sheets whose frames show the
// backs by colour.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/standin.hpp"

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Rgba {
  int r, g, b, a;
};
Rgba at(const Pixels& p, int w, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}
int count(const Pixels& p, int w, int x0, int y0, int x1, int y1,
          const std::function<bool(Rgba)>& test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(at(p, w, x, y))) ++n;
  return n;
}
bool dark(Rgba c) {
  return c.a > 200 && c.r < 80 && c.g < 80 && c.b < 80;
}
bool red(Rgba c) {
  return c.a > 200 && c.r > 150 && c.g < 80 && c.b < 80;
}
// Pixels that differ clearly between two paintings of one size, in a box.
int differing(const Pixels& a, const Pixels& b, int w, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgba p = at(a, w, x, y), q = at(b, w, x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
    }
  return n;
}

constexpr int kW = 80, kH = 121;

Pixels face(int frame) {
  return platform::standin::paint_pixels("meadowslots/gamble/image/cards.png", kW, kH, frame, 52);
}

TEST(StandinCards, TheFaceSheetRunsDiamondsHeartsClubsSpadesFromTheTwoToTheAce) {
  const int cx = kW / 3, cy = kH / 5;
  for (int frame = 0; frame < 52; ++frame) {
    SCOPED_TRACE(frame);
    const Pixels p = face(frame);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kW * kH * 4));
    const bool red_suit = frame < 26;
    EXPECT_GT(count(p, kW, 0, 0, cx, cy, red_suit ? red : dark), 10) << "the corner's ink";
    EXPECT_EQ(count(p, kW, 0, 0, cx, cy, red_suit ? dark : red), 0);
  }
  // Within a suit the ranks differ in the corner, the suit in the middle stays.
  const Pixels two = face(0), ace = face(12), ten_of_clubs = face(34), ace_of_clubs = face(38);
  EXPECT_GT(differing(two, ace, kW, 0, 0, cx, cy), 5);
  EXPECT_EQ(differing(two, ace, kW, kW / 4, kH / 3, kW * 3 / 4, kH * 2 / 3), 0);
  EXPECT_GT(differing(ten_of_clubs, ace_of_clubs, kW, 0, 0, cx, cy), 5);
  // The same card as the deck's own stand-in: frame 13 is the two of hearts.
  EXPECT_EQ(face(13), platform::standin::paint_pixels("t/deck/h2.png", kW, kH));
  EXPECT_EQ(face(51), platform::standin::paint_pixels("t/deck/s1.png", kW, kH));
}

TEST(StandinCards, SuitSheetsShowClubsDiamondsHeartsSpadesAndBackSheetsBlackThenRed) {
  for (const char* size : {"big", "small"}) {
    SCOPED_TRACE(size);
    const std::string suits = std::string("grimparty/gamble/image/cards_") + size + ".png";
    const std::string backs = std::string("grimparty/gamble/image/cards_wrapper_") + size + ".png";
    const int w = 138, h = 199;
    const auto middle = [&](const Pixels& p, const std::function<bool(Rgba)>& ink) {
      return count(p, w, w / 4, h / 4, w * 3 / 4, h * 3 / 4, ink);
    };
    const bool suit_red[4] = {false, true, true, false};
    std::vector<Pixels> frames;
    for (int f = 0; f < 4; ++f) {
      frames.push_back(platform::standin::paint_pixels(suits, w, h, f, 4));
      ASSERT_FALSE(frames.back().empty());
      EXPECT_GT(middle(frames.back(), suit_red[f] ? red : dark), 50) << f;
      EXPECT_EQ(middle(frames.back(), suit_red[f] ? dark : red), 0) << f;
    }
    EXPECT_GT(differing(frames[1], frames[2], w, 0, 0, w, h), 50) << "diamonds and hearts";
    const Pixels black = platform::standin::paint_pixels(backs, w, h, 0, 2);
    const Pixels red_back = platform::standin::paint_pixels(backs, w, h, 1, 2);
    ASSERT_FALSE(black.empty());
    EXPECT_EQ(middle(black, red), 0);
    EXPECT_GT(middle(red_back, [](Rgba c) { return c.a > 200 && c.r > c.g + 60; }), 500);
  }
}

}  // namespace
