// Stand-in art for every image and sprite-sheet path the GUI factory and the title skins name:
// the kind each is painted as while its file is missing. Paths that fall through to the
// labelled box are listed; one whose name says what it shows (a symbol, a card, a flag, a
// button) must never fall through.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "assets/gui.hpp"
#include "platform/standin.hpp"

namespace {

namespace gui = app::assets::gui;
using platform::standin::Kind;
using platform::standin::kind_name;
using platform::standin::kind_of;

// A sample key for each "<key>" path of the factory's rows.
const std::map<std::string, std::string> kSampleKeys = {
    {"led_image", "7"},
    {"led_colon_image", "on"},
    {"background", "lobby"},
    {"locked_image", "bayrunner"},
    {"comingsoon_image", "bayrunner"},
    {"logo_image", "bayrunner"},
    {"badge_image", "spin-100"},
    {"award_list_image", "2"},
    {"award_notification_image", "3"},
    {"card_image", "12-heart"},
};

// Puts a sample key in place of the "<key>" marker, so that a row's pattern becomes a path shaped
// like a real file. The sample is found by the row's name alone, without its sub-table:
// game_list.logo_image and hilo.logo_image would share one sample if both paths held the marker.
std::string with_key(std::string_view row_name, std::string_view path) {
  // The view cannot be edited, so the replacement is made in an owned copy.
  std::string p(path);
  // find gives the first marker. A second one in the same path would stay as literal text.
  auto at = p.find("<key>");
  // A path without the marker comes back unchanged before any lookup, so such a row needs no entry
  // in kSampleKeys.
  if (at == std::string::npos) return p;
  // The map is keyed by std::string with the default comparison, which cannot look up a
  // string_view directly, hence the temporary string.
  auto it = kSampleKeys.find(std::string(row_name));
  // The 5 is the length of "<key>" and has to change with the marker. For card_image the marker
  // becomes "12-heart". A row without a sample gets the word "sample" and is still tested, so a
  // new row whose kind depends on the form of its key needs its own entry.
  return p.replace(at, 5, it == kSampleKeys.end() ? "sample" : it->second);
}

// One expectation: a path and the kind it must be painted as. It stays a plain aggregate because
// the tables build it from brace lists and check unpacks it as path and wanted kind, so the number
// and order of the fields matter.
struct PathKind {
  std::string path;
  Kind kind;
};

// Paths the factory builds in code (buttons, frames, tiles, flags), beside its rows.
std::vector<PathKind> factory_code_paths() {
  // Filled in source order by the blocks below and returned by value, so a caller can go on
  // appending to its own copy, as the factory test does with the rows.
  std::vector<PathKind> out;
  // Turns a stem into its two button files: "assets/friend/add" gives
  // "assets/friend/add-button-default.png" and "assets/friend/add-button-pressed.png". It writes
  // to out by reference, so it must not outlive this function.
  auto button = [&](const std::string& stem) {
    // Disabled buttons are not built here. Those of the console come in through the rows, and
    // further ones are written out in kTitlePaths.
    for (const char* state : {"default", "pressed"})
      out.push_back({stem + "-button-" + state + ".png", Kind::Button});
  };
  // Twelve faces with two states make 24 entries. The prefix is wrapped in std::string because two
  // plain character pointers cannot be joined with a plus.
  for (const char* face : {"green", "blue", "x", "x-blue", "arrow_left", "arrow_right", "facebook",
                           "twitter", "email", "bonus_collect", "video_ad", "grey"})
    button(std::string("assets/general/") + face);
  for (const char* name : {"spin", "boost", "competition", "paytable", "promotion"})
    button(std::string("assets/console/") + name);
  for (const char* name : {"spin", "payline"}) button(std::string("assets/tutorial/") + name);
  button("assets/friend/add");
  button("assets/game_list/back");
  button("assets/game_list/slot");
  // The states of a game tile have no "-button-" in their names, so the helper above cannot build
  // them. The locked tile is expected as a panel, while the other two are buttons.
  for (const char* state : {"default", "pressed", "locked"})
    out.push_back({std::string("assets/game_list/bayrunner-") + state + ".png",
                   std::string(state) == "locked" ? Kind::Panel : Kind::Button});
  for (const char* size : {"medium", "large"})
    out.push_back({std::string("assets/general/dialog-") + size + ".png", Kind::Panel});
  // The file name alone does not settle the kind: background.png is a panel in this folder, but a
  // full background as "/docs/flintkeno/background.png" in kTitlePaths.
  out.push_back({"assets/boost/background.png", Kind::Panel});
  out.push_back({"assets/general/loading.png", Kind::Icon});
  out.push_back({"assets/tutorial/text-background.png", Kind::Panel});
  // Expected as a button although nothing in the name says so. This entry and the next guard kinds
  // that a rule going by file name endings could easily change.
  out.push_back({"assets/reward/detail-text.png", Kind::Button});
  // Ends in "-default" like the game tiles, yet must be an icon, so that ending cannot mean a
  // button everywhere.
  out.push_back({"assets/reward/rewards/reward-all-default.png", Kind::Icon});
  // Every country of the start-up picker.
  for (const char* c :
       {"germany", "austria", "southafrica", "unitedkingdom", "canada", "peru", "chile", "brazil",
        "mexico", "argentina", "japan", "india", "singapore", "hongkong", "australia"})
    out.push_back({std::string("assets/general/flag-") + c + ".png", Kind::Flag});
  // With the 15 flags the list holds 69 entries: 44 buttons, 3 tile states, 2 dialogs, 5 single
  // images and the flags. Nothing compares this list with the factory's code, so a path built
  // there has to be added here by hand, whereas a new row makes the factory test fail.
  return out;
}

// The kind each row of the factory's tables is painted as, by sub-table and name.
const std::map<std::string, Kind> kRowKinds = {
    {"general.star_tile_image", Kind::Icon},
    {"general.blue_radiobutton_image", Kind::Ball},
    {"general.logo_loading_image", Kind::Panel},
    {"general.play_default_image", Kind::Icon},
    {"general.coin_default_image", Kind::Icon},
    {"general.coin_medium_image", Kind::Icon},
    {"general.coin_large_image", Kind::Icon},
    {"general.gem_default_image", Kind::Icon},
    {"general.gem_medium_image", Kind::Icon},
    {"general.gem_large_image", Kind::Icon},
    {"general.arrow_left_image", Kind::Icon},
    {"general.arrow_right_image", Kind::Icon},
    {"general.network_bar_image", Kind::Panel},
    {"widget.led_image", Kind::Ball},
    {"widget.led_colon_image", Kind::Ball},
    {"widget.name_textfield_image", Kind::Panel},
    {"widget.address_textfield_image", Kind::Panel},
    {"widget.city_textfield_image", Kind::Panel},
    {"widget.state_textfield_image", Kind::Panel},
    {"widget.zipcode_textfield_image", Kind::Panel},
    {"widget.code_textfield_image", Kind::Panel},
    {"hud.background_image", Kind::Background},
    {"hud.bonus_background_image", Kind::Panel},
    {"hud.bonus_promotion_image", Kind::Panel},
    {"store.title_image", Kind::Panel},
    {"store.product_background_image", Kind::Panel},
    {"store.text_background_image", Kind::Panel},
    {"store.label_deal_image", Kind::Panel},
    {"store.label_popular_image", Kind::Panel},
    {"store.slash", Kind::Panel},
    {"lobby.background_image", Kind::Background},
    {"tutorial.background", Kind::Background},
    {"game_list.locked_image", Kind::Panel},
    {"game_list.comingsoon_image", Kind::Panel},
    {"game_list.logo_image", Kind::Panel},
    {"game_list.download_progress_image", Kind::Panel},
    {"game_list.download_overlay_image", Kind::Panel},
    {"game_list.lock_image", Kind::Icon},
    {"reward.category_item_background", Kind::Panel},
    {"reward.list_background_image", Kind::Panel},
    {"reward.list_divider_image", Kind::Panel},
    {"reward.category_list_divider_image", Kind::Panel},
    {"reward.detail_background_image", Kind::Panel},
    {"reward.gem_background_image", Kind::Panel},
    {"reward.confirmation_background_image", Kind::Panel},
    {"profile.background_image", Kind::Background},
    {"achievement.list_background_image", Kind::Panel},
    {"achievement.badge_background_image", Kind::Panel},
    {"achievement.badge_image", Kind::Icon},
    {"achievement.collected_image", Kind::Panel},
    {"competition.timer_background_image", Kind::Panel},
    {"competition.placement_frame_image", Kind::Panel},
    {"competition.award_list_image", Kind::Icon},
    {"competition.placement_list_image", Kind::Icon},
    {"competition.award_notification_image", Kind::Icon},
    {"competition.laural_notification_image", Kind::Icon},
    {"friend.icon_image", Kind::Icon},
    {"game.level_title_image", Kind::Panel},
    {"game.level_horseshoe_image", Kind::Icon},
    {"game.bigwin_banner_image", Kind::Panel},
    {"game.freespin_banner_image", Kind::Panel},
    {"game.freespin_banner_share_image", Kind::Panel},
    {"game.freespin_title_image", Kind::Panel},
    {"hilo.logo_image", Kind::Panel},
    {"hilo.deck_icon_image", Kind::Card},
    {"hilo.card_icon_image", Kind::Card},
    {"hilo.strike_image", Kind::Panel},
    {"hilo.card_image", Kind::Card},
    {"hilo.cardframe_default_image", Kind::Panel},
    {"hilo.coin_plus_image", Kind::Icon},
    {"console.freespin_background_image", Kind::Panel},
    {"console.competition_button_disabled", Kind::Button},
    {"console.boost_button_disabled", Kind::Button},
    {"console.promotion_button_disabled", Kind::Button},
    {"console.paytable_button_disabled", Kind::Button},
    {"boost.banner_image", Kind::Panel},
    {"boost.giftcard_image", Kind::Icon},
    {"boost.sale_image", Kind::Panel},
    {"boost.bolt_small_image", Kind::Icon},
    {"boost.bolt_flash_image", Kind::Icon},
    {"boost.bolt_big_image", Kind::Icon},
    {"slot.reelline_left_image", Kind::Panel},
    {"slot.reelline_right_image", Kind::Panel},
    {"slot.line_win_image", Kind::Panel},
    // sprite sheets
    {"general.sprite_empty", Kind::Panel},
    {"general.logo_sprite", Kind::Panel},
    {"general.bofin_sprite", Kind::Icon},
    {"general.coin_default_sprite", Kind::Icon},
    {"general.coin_large_sprite", Kind::Icon},
    {"general.gem_default_sprite", Kind::Icon},
    {"general.gem_large_sprite", Kind::Icon},
    {"general.led_sprite", Kind::Ball},
    {"hud.horsehoe_sprite", Kind::Icon},
    {"hud.meter_level_sprite", Kind::Panel},
    {"hud.meter_gem_sprite", Kind::Panel},
    {"hud.meter_frame_sprite", Kind::Panel},
    {"game.freespin_sprite", Kind::Panel},
    {"game.freespin_more_sprite", Kind::Panel},
    {"hilo.card_question_sprite", Kind::Card},
    {"hilo.card_flip_sprite", Kind::Card},
    {"hilo.cardframe_correct_sprite", Kind::Panel},
    {"hilo.cardframe_incorrect_sprite", Kind::Panel},
    {"hilo.arrow_up_sprite", Kind::Icon},
    {"hilo.arrow_down_sprite", Kind::Icon},
    {"hilo.youwin_sprite", Kind::Panel},
    {"hilo.gameover_sprite", Kind::Panel},
    {"boost.gem_meter_sprite", Kind::Icon},
    {"slot.symbol_border_sprite", Kind::Panel},
};

// Paths of the title skins (relative to a title's bundle folder, which sits in the documents
// folder) and of the shared console art they use.
const std::vector<PathKind> kTitlePaths = {
    // default slot engine and the board-bonus family
    {"/docs/bayrunner/image/ui/background.png", Kind::Background},
    {"/docs/bayrunner/image/ui/background-freespin.png", Kind::Background},
    {"/docs/bayrunner/image/ui/background-mask.png", Kind::Mask},
    {"/docs/nightheist/image/ui/reelset.png", Kind::Panel},
    {"/docs/nightheist/image/ui/reelline-left.png", Kind::Panel},
    {"/docs/bayrunner/image/paytables/paytable_2.png", Kind::Panel},
    {"/docs/bayrunner/image/symbols/wildrod.png", Kind::Symbol},
    {"/docs/bayrunner/image/symbols/greenfish.png", Kind::Symbol},
    {"/docs/bayrunner/image/sprites/worm.png", Kind::Symbol},
    {"/docs/bayrunner/image/sprites/ten.png", Kind::Symbol},
    {"/docs/jollyorchard/image/symbols/jolly-orchard.png", Kind::Symbol},
    {"/docs/nightheist/image/symbols/judge.png", Kind::Symbol},
    {"/docs/nightheist/image/sprites/safe.png", Kind::Symbol},
    {"/docs/jollyorchard/tumble-run/jo-feature-back.png", Kind::Background},
    {"/docs/jollyorchard/tumble-run/feature-reel-app.png", Kind::Panel},
    {"/docs/nightheist/image/ui/logo-small.png", Kind::Panel},
    {"assets/console/bet_line-background.png", Kind::Panel},
    {"assets/console/win-background.png", Kind::Panel},
    {"assets/console/bet-button-default.png", Kind::Button},
    {"assets/console/bet_max-button-disabled.png", Kind::Button},
    {"assets/console/spin_auto-button-pressed.png", Kind::Button},
    // meadowslots and grimparty
    {"/docs/meadowslots/image/ui/background.jpg", Kind::Background},
    {"/docs/meadowslots/image/ui/background-freespin.jpg", Kind::Background},
    {"/docs/meadowslots/image/ui/background-banner.png", Kind::Panel},
    {"/docs/meadowslots/image/ui/background-banner-big_win.png", Kind::Panel},
    {"/docs/meadowslots/image/symbols/blur/major2.png", Kind::Symbol},
    {"/docs/meadowslots/image/sprites/scatter2_3.png", Kind::Symbol},
    {"/docs/meadowslots/gamble/image/woman.png", Kind::Symbol},
    {"assets/console/gamble-button-pressed.png", Kind::Button},
    {"assets/slot/banner_button-disabled.png", Kind::Button},
    {"assets/slot/banner_button2-default.png", Kind::Button},
    {"assets/slot/reellinetext-left.png", Kind::Panel},
    {"/docs/grimparty/image/symbols/x_wild.png", Kind::Symbol},
    {"/docs/grimparty/image/sprites/t_scat.png", Kind::Symbol},
    {"/docs/grimparty/image/symbols/zombie.png", Kind::Symbol},
    // keno
    {"/docs/flintkeno/background.png", Kind::Background},
    {"/docs/flintkeno/logo.png", Kind::Panel},
    {"/docs/flintkeno/paytable.png", Kind::Panel},
    {"/docs/flintkeno/console/card_clear-button-default.png", Kind::Button},
    {"/docs/flintkeno/console/bet_increase-button-disabled.png", Kind::Button},
    {"/docs/flintkeno/card/message-box.png", Kind::Panel},
    {"/docs/flintkeno/card/spot-default.png", Kind::Ball},
    {"/docs/flintkeno/card/spot-selected.png", Kind::Ball},
    {"/docs/tesskeno/card/spot-miss.png", Kind::Ball},
    {"/docs/tesskeno/card/spot-hit.png", Kind::Ball},
    {"/docs/tesskeno/card/spot-hit-animation.png", Kind::Ball},
    {"/docs/flintkeno/ticket/ticket.png", Kind::Panel},
    {"/docs/flintkeno/ticket/ticket-split.png", Kind::Panel},
    {"/docs/flintkeno/ticket/pick-07.png", Kind::Ball},
    {"/docs/flintkeno/ticket/pick-text.png", Kind::Panel},
    {"/docs/flintkeno/ticket/pick-marker.png", Kind::Ball},
    {"/docs/flintkeno/launcher/ball-default.png", Kind::Ball},
    {"/docs/flintkeno/launcher/ball-match.png", Kind::Ball},
    {"/docs/flintkeno/launcher/ball-special-2.png", Kind::Ball},
    {"/docs/orbitkeno/launcher/ball-special.png", Kind::Ball},
    {"/docs/tesskeno/pan-top.png", Kind::Panel},
    {"/docs/flintkeno/flint.png", Kind::Icon},
    {"/docs/tesskeno/pan-fire.png", Kind::Icon},
    {"/docs/orbitkeno/orbit_ball-win.png", Kind::Icon},
    {"/docs/orbitkeno/launcher/launcher-default.png", Kind::Icon},
    {"/docs/flintkeno/launcher/ball-match-decoration.png", Kind::Icon},
    {"/docs/flintkeno/launcher/ball-special-1-decoration.png", Kind::Icon},
    {"/docs/flintkeno/launcher/ball-fire.png", Kind::Icon},
    {"/docs/flintkeno/launcher/ball-explode.png", Kind::Icon},
    // bingo
    {"/docs/bingo/background-game.jpg", Kind::Background},
    {"/docs/bingo/background-loading.jpg", Kind::Background},
    {"/docs/bingo/background-mask.png", Kind::Mask},
    {"/docs/bingo/card/card-background.png", Kind::Panel},
    {"/docs/bingo/card/spot-match.png", Kind::Ball},
    {"/docs/bingo/card/spot-win.png", Kind::Ball},
    {"/docs/bingo/pattern/background.png", Kind::Panel},
    {"/docs/bingo/pattern/cell-anticipation.png", Kind::Ball},
    {"/docs/bingo/ball/ball-07.png", Kind::Ball},
    {"/docs/bingo/ball/ball-B.png", Kind::Ball},
    {"/docs/bingo/console/play-button-disabled.png", Kind::Button},
    // blackjack and video poker
    {"/docs/blackjack/background-brimvalecasino.png", Kind::Background},
    {"/docs/blackjack/console/background-brimvalecasino.png", Kind::Background},
    {"/docs/blackjack/console/insurance-button-default.png", Kind::Button},
    {"/docs/blackjack/deck/h1.png", Kind::Card},
    {"/docs/blackjack/deck/s13.png", Kind::Card},
    {"/docs/blackjack/deck/d10.png", Kind::Card},
    {"/docs/blackjack/deck/0.png", Kind::Card},
    {"/docs/blackjack/hand_output/large/count-holder-large-3.png", Kind::Ball},
    {"/docs/blackjack/hand_output/textbox-red.png", Kind::Panel},
    {"/docs/blackjack/chip-500.png", Kind::Ball},
    {"/docs/videopoker/console/draw-button-pressed.png", Kind::Button},
    {"/docs/videopoker/deck/c12.png", Kind::Card},
    {"/docs/videopoker/deck/shadow_card.png", Kind::Panel},
    {"/docs/videopoker/awards/award_royal_flush.png", Kind::Panel},
    {"/docs/videopoker/paytable/jacksorbetter.png", Kind::Panel},
    // game list tiles and icons
    {"assets/game_list/keno-button-default.png", Kind::Button},
    {"assets/game_list/grimparty-default.png", Kind::Button},
    {"assets/game_list/grimparty-pressed.png", Kind::Button},
    {"assets/game_list/grimparty-locked.png", Kind::Panel},
    {"assets/game_list/game-lock.png", Kind::Icon},
    {"assets/game_list/download-progress.png", Kind::Panel},
};

// A name that says what it shows: it must never be a labelled box.
bool names_what_it_is(const std::string& path) {
  // Static, so the pattern is compiled once, on the first call, and not again for each path. The
  // digit after "/card/" matters: "/card/12-heart" counts as telling, while
  // "/card/spot-default.png" and "/card/message-box.png" do not. The match is case-sensitive and
  // expects forward slashes.
  static const std::regex telling(
      "(/symbols/|/sprites/|/deck/|/card/[0-9]|flag-|-button-|/ball/ball-)");
  // A search accepts the pattern anywhere in the path. A full match would reject the folders
  // before it and the file name after it.
  return std::regex_search(path, telling);
}

// Checks each path's kind; returns the paths that fall through to the labelled box.
std::vector<std::string> check(const std::vector<PathKind>& table) {
  // Collects the fallen-through paths for the printed list. The failures themselves are reported
  // inside the loop, so a caller may ignore the result without losing any.
  std::vector<std::string> boxes;
  for (const auto& [path, want] : table) {
    // The kind is asked for by path alone; nothing here loads or creates an image file.
    const Kind got = kind_of(path);
    // Comparing the names instead of the enum values makes a failure readable. It is an EXPECT so
    // that one run reports every wrong path, and because gtest's fatal assertions need a function
    // that returns void.
    EXPECT_EQ(kind_name(got), kind_name(want)) << path;
    // No entry in the present tables wants Kind::Box, so a path that gets here has already failed
    // the comparison above.
    if (got == Kind::Box) {
      boxes.push_back(path);
      // This holds whatever the table says: writing Kind::Box as the wanted kind of a symbol or a
      // flag would satisfy the comparison above but still fail here.
      EXPECT_FALSE(names_what_it_is(path)) << path << " names what it is but is a labelled box";
    }
  }
  return boxes;
}

// Prints for the reader of the test log and asserts nothing. An empty list still gives a line with
// the count 0, which shows that the check ran to its end.
void list_boxes(const std::vector<std::string>& boxes) {
  std::string text;
  // The line break goes before each path, so the count stays on the heading line and the paths
  // follow indented below it.
  for (const auto& p : boxes) text += "\n  " + p;
  std::cout << "labelled boxes: " << boxes.size() << text << "\n";
}

// Compares the factory's rows with kRowKinds in both directions: a row without an entry stops the
// test, and an entry without a row fails it. The kinds are checked last, in one pass over the
// code-built paths and all rows.
TEST(StandinPaths, EveryFactoryPathHasItsKind) {
  std::vector<PathKind> table = factory_code_paths();
  // Holds the keys of the rows met, for the reverse comparison at the end. Being a set, it does
  // not mind an image row and a sprite row with the same key, though both would then share one
  // expected kind.
  std::set<std::string> named;
  for (const auto& r : gui::image_rows()) {
    // The sub-table has to be part of the key because row names repeat: background_image occurs
    // under hud, lobby and profile. The result looks like "hud.background_image".
    const std::string key = std::string(r.sub_table) + "." + std::string(r.name);
    auto it = kRowKinds.find(key);
    // This must be fatal, since the next statement reads through the iterator. It also ends the
    // test before check runs, so after a row is added no factory path is judged until the row has
    // its kind.
    ASSERT_NE(it, kRowKinds.end()) << key << ": a new image row needs its stand-in kind here";
    // The path is tested with its sample key filled in, because the expected kind belongs to a
    // finished file name and not to the pattern.
    table.push_back({with_key(r.name, r.path), it->second});
    named.insert(key);
  }
  // Sprite rows share kRowKinds with the image rows but skip with_key. A "<key>" in a sprite path
  // would therefore be tested as literal text.
  for (const auto& r : gui::sprite_rows()) {
    const std::string key = std::string(r.sub_table) + "." + std::string(r.name);
    auto it = kRowKinds.find(key);
    // Fatal for the same reason as in the image loop: the iterator is read just below.
    ASSERT_NE(it, kRowKinds.end()) << key << ": a new sprite row needs its stand-in kind here";
    table.push_back({std::string(r.path), it->second});
    named.insert(key);
  }
  // Catches entries left behind when a row is renamed or removed. It does not stop the test, so
  // all stale entries show up in one run and the kinds are still checked afterwards.
  for (const auto& [key, kind] : kRowKinds) EXPECT_TRUE(named.count(key)) << key << " is no row";
  // check runs first, as its result is the argument, so mismatches appear in the log before the
  // list of boxes.
  list_boxes(check(table));
}

// There is no row list to hold kTitlePaths against, so this covers just the paths written there. A
// new skin's files need entries of their own to be checked.
TEST(StandinPaths, EveryTitleSkinPathHasItsKind) {
  list_boxes(check(kTitlePaths));
}

// Asks for less than the tables do: any kind but the box will pass. That leaves the rules free to
// choose the kind while still requiring that a telling folder or name is recognised for a title
// they have not met.
TEST(StandinPaths, TellingNamesNeverFallThrough) {
  // Paths no rule was written for, but whose names say what they are.
  for (const std::string path :
       {"/docs/newtitle/image/symbols/pumpkin.png", "/docs/newtitle/image/sprites/bat.png",
        "/docs/newtitle/deck/h7.png", "assets/general/purple-button-default.png",
        "/docs/newtitle/ball/ball-75.png"}) {
    // The path is added to the message because the loop would otherwise not show which of the five
    // failed.
    EXPECT_NE(kind_of(path), Kind::Box) << path;
  }
  // A flag of a country the table does not know, a card of no suit: the labelled box.
  EXPECT_EQ(kind_of("assets/general/flag-atlantis.png"), Kind::Box);
  // This path and the unknown flag both match the telling pattern, so check would reject them as
  // boxes. They are put to kind_of directly to pin down that an unknown suit or country is not
  // guessed at.
  EXPECT_EQ(kind_of("/docs/blackjack/deck/x99.png"), Kind::Box);
  // The plain case: neither the folder nor the file name gives a hint, so the box is the right
  // answer.
  EXPECT_EQ(kind_of("assets/missing/thing.png"), Kind::Box);
}

}  // namespace
