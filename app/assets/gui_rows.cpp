// The factory's tables: every sub-table and constructor, and the rows of the pieces that are
// a plain image or a sprite. The named constructors read their row here.
#include <array>

#include "assets/gui.hpp"
#include "assets/gui_detail.hpp"

namespace app::assets::gui {
namespace {

// Holds the tables behind the image and sprite constructors and generates the plain constructors
// themselves. The same list, gui_constructors.inc, is included four times with the GUI_ macros
// defined differently: for the catalogue, the image rows, the sprite rows and last the function
// bodies. Those bodies pass just a sub-table and a name to detail::image or detail::sprite, so
// paths and sizes stay in the rows. Each include needs all five macros defined before it and
// undefined after it, or the next round would meet the old meanings. The tables are constants,
// read through the spans and the two finders.
constexpr Size fixed(float v) {
  return {Dim::Fixed, v};
}
constexpr Size kScreenW{Dim::ScreenW, 0};
constexpr Size kScreenH{Dim::ScreenH, 0};
constexpr Size kContentW{Dim::ContentW, 0};

// --- sub-tables and constructors ------------------------------------------------

constexpr std::array<std::string_view, 21> kSubTables = {
    "general",   "widget", "hud",          "store",   "bonus",       "lobby",       "tutorial",
    "game_list", "reward", "notification", "profile", "achievement", "competition", "friend",
    "about",     "game",   "hilo",         "console", "boost",       "slot",        "keno"};

using K = Kind;
// The _ROW macros equal the plain ones here, so constructors with hand-written bodies are listed
// as well, in the order of the list. The namespace's text goes through sub_table_of before it is
// stored: friend is a C++ keyword, so that namespace is friend_ in code while kSubTables says
// friend.
constexpr Constructor kCatalogue[] = {
#define GUI_IMAGE(ns, name, ...) {sub_table_of(#ns), #name, K::Image},
#define GUI_IMAGE_ROW GUI_IMAGE
#define GUI_SPRITE(ns, name, ...) {sub_table_of(#ns), #name, K::Sprite},
#define GUI_SPRITE_ROW GUI_SPRITE
#define GUI_MADE(ns, name, kind) {sub_table_of(#ns), #name, K::kind},
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE
#undef GUI_SPRITE_ROW
#undef GUI_MADE
};

// --- images -----------------------------------------------------------------------
// A path holding "<key>" takes the constructor's key argument there.

constexpr ImageRow kImages[] = {
#define GUI_IMAGE(ns, name, path, width, height) {sub_table_of(#ns), #name, path, width, height},
#define GUI_IMAGE_ROW GUI_IMAGE
#define GUI_SPRITE(...)
#define GUI_SPRITE_ROW(...)
#define GUI_MADE(...)
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE
#undef GUI_SPRITE_ROW
#undef GUI_MADE
};

// --- sprites ------------------------------------------------------------------------

constexpr int kOneTwo[] = {1, 2};
// Frames 1 to 12 three times, then 1.
constexpr int kGemDefault[] = {1, 2, 3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 1, 2, 3,  4,  5,  6, 7,
                               8, 9, 10, 11, 12, 1, 2, 3, 4, 5,  6,  7,  8, 9, 10, 11, 12, 1};
// Frames 1 to 4 three times, then 1.
constexpr int kHorseshoe[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
// Repeated entries hold a frame for longer: of nine steps frame 1 takes three, frames 4 and 5 two
// each, and frames 2 and 3 one each.
constexpr int kCardFlip[] = {1, 1, 1, 2, 3, 4, 4, 5, 5};
constexpr int kOne[] = {1};
// Frames 1, 2 seven times, then 1.
constexpr int kBlink[] = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
constexpr int kOneToTwelve[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A run of `count` frames from `start`.
constexpr SequenceRow run(int start, int count, double time, int loops) {
  // A run gives a start and a count and leaves the frame list empty, so run(1, 18, 1600, 0) covers
  // frames 1 to 18.
  return {"normalRun", start, count, {}, time, loops, false};
}
// The reverse of run: the count is 0 and the list names the frames. A span does not own its
// elements, so the frames must be an array that outlives the row, as the constants above do.
constexpr SequenceRow list(std::span<const int> frames, double time, int loops) {
  return {"normalRun", 1, 0, frames, time, loops, false};
}

constexpr SequenceRow kSpriteEmpty[] = {{"once", 1, 0, kOneTwo, 100, 1, false},
                                        {"loop", 1, 0, kOneTwo, 100, 1, false}};
constexpr SequenceRow kLogo[] = {run(1, 2, 200, 5)};
constexpr SequenceRow kBofin[] = {run(1, 18, 1600, 0)};
constexpr SequenceRow kCoinDefault[] = {run(1, 5, 800, 3)};
// Written out in full because run sets the last field to false.
constexpr SequenceRow kCoinLarge[] = {{"normalRun", 1, 5, {}, 800, 0, true}};
// The three rounds are in the list itself, 3 * 12 + 1 = 37 entries, so a loop count of 1 covers
// them and the sequence ends on frame 1 instead of 12.
constexpr SequenceRow kGemDefaultSeq[] = {list(kGemDefault, 2400, 1)};
constexpr SequenceRow kGemLarge[] = {run(1, 24, 1600, 0)};
// One one-frame sequence per glyph of the LED sheet, in sheet order.
constexpr SequenceRow kLed[] = {
    {"off", 1, 1, {}, 0, 0, false}, {",", 2, 1, {}, 0, 0, false},  {"9", 3, 1, {}, 0, 0, false},
    {"8", 4, 1, {}, 0, 0, false},   {"7", 5, 1, {}, 0, 0, false},  {"6", 6, 1, {}, 0, 0, false},
    {"5", 7, 1, {}, 0, 0, false},   {"3", 8, 1, {}, 0, 0, false},  {"1", 9, 1, {}, 0, 0, false},
    {"4", 10, 1, {}, 0, 0, false},  {"2", 11, 1, {}, 0, 0, false}, {"0", 12, 1, {}, 0, 0, false}};
constexpr SequenceRow kHorseshoeSeq[] = {list(kHorseshoe, 2400, 1)};
constexpr SequenceRow kMeter[] = {run(1, 8, 800, 3)};
constexpr SequenceRow kMeterFrame[] = {run(1, 36, 800, 3)};
constexpr SequenceRow kTwoFast[] = {run(1, 2, 200, 0)};
constexpr SequenceRow kCardQuestion[] = {run(1, 9, 500, 0)};
constexpr SequenceRow kCardFlipSeq[] = {{"normalRun", 1, 0, kCardFlip, 300, 0, true}};
constexpr SequenceRow kCardframeCorrect[] = {list(kOne, 1000, 1)};
// The blinking is also in the list: 2 * 7 + 1 = 15 entries that end on frame 1.
constexpr SequenceRow kCardframeIncorrect[] = {list(kBlink, 1000, 1)};
constexpr SequenceRow kArrowUp[] = {run(1, 11, 800, 0)};
constexpr SequenceRow kArrowDown[] = {run(1, 12, 800, 0)};
constexpr SequenceRow kGemMeter[] = {list(kOneToTwelve, 2400, 0)};
constexpr SequenceRow kSymbolBorder[] = {run(1, 24, 1600, 10)};

// Entries made with GUI_MADE leave no row here or in the image table, so they can be found through
// the catalogue alone.
constexpr SpriteRow kSprites[] = {
#define GUI_IMAGE(...)
#define GUI_IMAGE_ROW(...)
#define GUI_SPRITE(ns, name, path, fw, fh, frames, sw, sh, sequences) \
  {sub_table_of(#ns), #name, path, fw, fh, frames, sw, sh, sequences},
#define GUI_SPRITE_ROW GUI_SPRITE
#define GUI_MADE(...)
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE
#undef GUI_SPRITE_ROW
#undef GUI_MADE
};

}  // namespace

// The spans point at constants of static storage and stay valid for the whole run.
std::span<const std::string_view> sub_tables() {
  return kSubTables;
}
std::span<const Constructor> catalogue() {
  return kCatalogue;
}
std::span<const ImageRow> image_rows() {
  return kImages;
}
std::span<const SpriteRow> sprite_rows() {
  return kSprites;
}

// Both parts are compared because a name can occur in several sub-tables, as card_image does in
// hilo and reward. The result points into the constant table and must not be freed; it is nullptr
// when no row matches.
const ImageRow* find_image(std::string_view sub_table, std::string_view name) {
  for (const auto& r : kImages)
    if (r.sub_table == sub_table && r.name == name) return &r;
  return nullptr;
}

// Searches the sprite rows only, so the name of an image gives nullptr even though the catalogue
// lists it.
const SpriteRow* find_sprite(std::string_view sub_table, std::string_view name) {
  for (const auto& r : kSprites)
    if (r.sub_table == sub_table && r.name == name) return &r;
  return nullptr;
}

// --- the plain constructors --------------------------------------------------------

#define GUI_IMAGE(ns, name, ...)                          \
  ImagePtr ns::name(float x, float y) {                   \
    return detail::image(sub_table_of(#ns), #name, x, y); \
  }
// No loop count is passed, so detail::sprite uses its default of 0. A constructor that takes one
// needs a body of its own, as general::coin_large_sprite has.
#define GUI_SPRITE(ns, name, ...)                          \
  SpritePtr ns::name(float x, float y) {                   \
    return detail::sprite(sub_table_of(#ns), #name, x, y); \
  }
// The bodies of these entries are written by hand in the other files, so they expand to nothing in
// this round; hilo::card_image, for one, takes a key besides its position.
#define GUI_IMAGE_ROW(...)
#define GUI_SPRITE_ROW(...)
#define GUI_MADE(...)
#include "assets/gui_constructors.inc"
#undef GUI_IMAGE
#undef GUI_SPRITE
#undef GUI_IMAGE_ROW
#undef GUI_SPRITE_ROW
#undef GUI_MADE

}  // namespace app::assets::gui
