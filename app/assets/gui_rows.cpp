// The factory's tables: every sub-table and constructor, and the rows of the pieces that are
// a plain image or a sprite. The named constructors read their row here.
#include <array>

#include "assets/gui.hpp"

namespace app::assets::gui {
namespace {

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
constexpr Constructor kCatalogue[] = {
    // general
    {"general", "text", K::Text},
    {"general", "text_shadow", K::ShadowedText},
    {"general", "text_outline", K::OutlinedText},
    {"general", "dialog_image", K::DialogFrame},
    {"general", "dialog_border_image", K::DialogFrame},
    {"general", "background_alpha_rect", K::Backdrop},
    {"general", "sprite_empty", K::Sprite},
    {"general", "star_tile_image", K::Image},
    {"general", "blue_radiobutton_image", K::Image},
    {"general", "logo_loading_image", K::Image},
    {"general", "logo_sprite", K::Sprite},
    {"general", "loading_sprite", K::PulsingImage},
    {"general", "bofin_sprite", K::Sprite},
    {"general", "play_default_image", K::Image},
    {"general", "coin_default_image", K::Image},
    {"general", "coin_medium_image", K::Image},
    {"general", "coin_large_image", K::Image},
    {"general", "coin_default_sprite", K::Sprite},
    {"general", "coin_large_sprite", K::Sprite},
    {"general", "gem_default_image", K::Image},
    {"general", "gem_medium_image", K::Image},
    {"general", "gem_large_image", K::Image},
    {"general", "gem_default_sprite", K::Sprite},
    {"general", "gem_large_sprite", K::Sprite},
    {"general", "arrow_left_image", K::Image},
    {"general", "arrow_right_image", K::Image},
    {"general", "network_bar_image", K::Image},
    {"general", "led_sprite", K::Sprite},
    {"general", "x_button", K::PlainButton},
    {"general", "arrow_left_button", K::PlainButton},
    {"general", "arrow_right_button", K::PlainButton},
    {"general", "flag_button", K::PlainButton},
    {"general", "button", K::LabelledButton},
    {"general", "japanese_button", K::LabelledButton},
    {"general", "twitter_button", K::LabelledButton},
    {"general", "email_button", K::LabelledButton},
    {"general", "facebook_button", K::LabelledButton},
    {"general", "bonus_collect_button", K::LabelledButton},
    {"general", "video_ad_button", K::LabelledButton},
    {"general", "button_disabled_image", K::Group},
    // widget
    {"widget", "led_image", K::Image},
    {"widget", "led_colon_image", K::Image},
    {"widget", "name_textfield_image", K::Image},
    {"widget", "address_textfield_image", K::Image},
    {"widget", "city_textfield_image", K::Image},
    {"widget", "state_textfield_image", K::Image},
    {"widget", "zipcode_textfield_image", K::Image},
    {"widget", "code_textfield_image", K::Image},
    // hud
    {"hud", "background_image", K::Image},
    {"hud", "bonus_background_image", K::Image},
    {"hud", "bonus_promotion_image", K::Image},
    {"hud", "horsehoe_sprite", K::Sprite},
    {"hud", "meter_level_sprite", K::Sprite},
    {"hud", "meter_gem_sprite", K::Sprite},
    {"hud", "meter_overlay_rect", K::Rect},
    {"hud", "meter_frame_sprite", K::Sprite},
    // store
    {"store", "dialog_image", K::DialogFrame},
    {"store", "title_image", K::Image},
    {"store", "product_background_image", K::Image},
    {"store", "text_background_image", K::Image},
    {"store", "label_deal_image", K::Image},
    {"store", "label_popular_image", K::Image},
    {"store", "slash", K::Image},
    // bonus
    {"bonus", "dialog_image", K::DialogFrame},
    // lobby
    {"lobby", "dialog_image", K::DialogFrame},
    {"lobby", "background_image", K::Image},
    {"lobby", "loading_widget", K::Group},
    // tutorial
    {"tutorial", "dialog_image", K::DialogFrame},
    {"tutorial", "box", K::Image},
    {"tutorial", "custom_box", K::Group},
    {"tutorial", "background", K::Image},
    {"tutorial", "meadow_console_button", K::LabelledButton},
    {"tutorial", "console_button", K::PlainButton},
    {"tutorial", "highlight_button", K::PlainButton},
    {"tutorial", "skip_button", K::TextButton},
    {"tutorial", "continue_button", K::TextButton},
    // game_list
    {"game_list", "dialog_image", K::DialogFrame},
    {"game_list", "tutorial_button", K::PlainButton},
    {"game_list", "category_button", K::Tile},
    {"game_list", "back_button", K::Tile},
    {"game_list", "available_button", K::Tile},
    {"game_list", "locked_button", K::Tile},
    {"game_list", "locked_image", K::Image},
    {"game_list", "comingsoon_image", K::Image},
    {"game_list", "logo_image", K::Image},
    {"game_list", "download_progress_image", K::Image},
    {"game_list", "download_overlay_image", K::Image},
    {"game_list", "lock_image", K::Image},
    // reward
    {"reward", "category_button", K::LabelledButton},
    {"reward", "category_dialog_image", K::DialogFrame},
    {"reward", "redeem_button", K::LabelledButton},
    {"reward", "category_item_background", K::Image},
    {"reward", "category_noitem_background", K::Group},
    {"reward", "dialog_image", K::DialogFrame},
    {"reward", "list_background_image", K::Image},
    {"reward", "list_divider_image", K::Image},
    {"reward", "category_list_divider_image", K::Image},
    {"reward", "detail_background_image", K::Image},
    {"reward", "detail_button", K::PlainButton},
    {"reward", "gem_background_image", K::Image},
    {"reward", "confirmation_background_image", K::Image},
    {"reward", "card_image", K::Image},
    // notification, profile
    {"notification", "dialog_image", K::DialogFrame},
    {"profile", "background_image", K::Image},
    // achievement
    {"achievement", "dialog_image", K::DialogFrame},
    {"achievement", "list_background_image", K::Image},
    {"achievement", "badge_background_image", K::Image},
    {"achievement", "badge_image", K::Image},
    {"achievement", "collected_image", K::Image},
    // competition
    {"competition", "timer_background_image", K::Image},
    {"competition", "placement_frame_image", K::Image},
    {"competition", "award_list_image", K::Image},
    {"competition", "placement_list_image", K::Image},
    {"competition", "award_notification_image", K::Image},
    {"competition", "laural_notification_image", K::Image},
    // friend
    {"friend", "dialog_image", K::DialogFrame},
    {"friend", "icon_image", K::Image},
    {"friend", "add_button", K::PlainButton},
    // game
    {"game", "dialog_blue_image", K::DialogFrame},
    {"game", "dialog_green_image", K::DialogFrame},
    {"game", "level_title_image", K::Image},
    {"game", "level_horseshoe_image", K::Image},
    {"game", "bigwin_banner_image", K::Image},
    {"game", "freespin_banner_image", K::Image},
    {"game", "freespin_banner_share_image", K::Image},
    {"game", "freespin_title_image", K::Image},
    {"game", "freespin_sprite", K::Sprite},
    {"game", "freespin_more_sprite", K::Sprite},
    // hilo
    {"hilo", "dialog_image", K::DialogFrame},
    {"hilo", "logo_image", K::Image},
    {"hilo", "deck_icon_image", K::Image},
    {"hilo", "card_icon_image", K::Image},
    {"hilo", "strike_image", K::Image},
    {"hilo", "card_question_sprite", K::Sprite},
    {"hilo", "card_flip_sprite", K::Sprite},
    {"hilo", "card_image", K::Image},
    {"hilo", "cardframe_default_image", K::Image},
    {"hilo", "cardframe_correct_sprite", K::Sprite},
    {"hilo", "cardframe_incorrect_sprite", K::Sprite},
    {"hilo", "coin_plus_image", K::Image},
    {"hilo", "arrow_up_sprite", K::Sprite},
    {"hilo", "arrow_down_sprite", K::Sprite},
    {"hilo", "youwin_sprite", K::Sprite},
    {"hilo", "gameover_sprite", K::Sprite},
    // console
    {"console", "freespin_background_image", K::Image},
    {"console", "competition_button", K::PlainButton},
    {"console", "competition_button_disabled", K::Image},
    {"console", "boost_button", K::PlainButton},
    {"console", "boost_button_disabled", K::Image},
    {"console", "promotion_button", K::PlainButton},
    {"console", "promotion_button_disabled", K::Image},
    {"console", "paytable_button", K::PlainButton},
    {"console", "paytable_button_disabled", K::Image},
    {"console", "play_button", K::PlainButton},
    // boost
    {"boost", "dialog_image", K::DialogFrame},
    {"boost", "banner_image", K::Image},
    {"boost", "giftcard_image", K::Image},
    {"boost", "sale_image", K::Image},
    {"boost", "gem_meter_sprite", K::Sprite},
    {"boost", "bolt_small_image", K::Image},
    {"boost", "bolt_flash_image", K::Image},
    {"boost", "bolt_big_image", K::Image},
    // slot
    {"slot", "reelline_left_image", K::Image},
    {"slot", "reelline_right_image", K::Image},
    {"slot", "line_win_image", K::Image},
    {"slot", "symbol_border_sprite", K::Sprite},
};

// --- images -----------------------------------------------------------------------
// A path holding "<key>" takes the constructor's key argument there.

constexpr ImageRow kImages[] = {
    {"general", "star_tile_image", "assets/general/star-tile.png", fixed(35), fixed(38)},
    {"general", "blue_radiobutton_image", "assets/general/blue-radiobutton.png", fixed(128),
     fixed(128)},
    {"general", "logo_loading_image", "assets/general/logo-loading.png", fixed(816), fixed(278)},
    {"general", "play_default_image", "assets/game/freespin-icon.png", fixed(97), fixed(79)},
    {"general", "coin_default_image", "assets/general/coin-icon-default.png", fixed(50), fixed(52)},
    {"general", "coin_medium_image", "assets/general/coin-icon-medium.png", fixed(76), fixed(80)},
    {"general", "coin_large_image", "assets/general/coin-icon-large.png", fixed(84), fixed(88)},
    {"general", "gem_default_image", "assets/general/gem-icon-default.png", fixed(48), fixed(40)},
    {"general", "gem_medium_image", "assets/general/gem-icon-medium.png", fixed(50), fixed(52)},
    {"general", "gem_large_image", "assets/general/gem-icon-large.png", fixed(86), fixed(68)},
    {"general", "arrow_left_image", "assets/general/arrow-left.png", fixed(42), fixed(48)},
    {"general", "arrow_right_image", "assets/general/arrow-right.png", fixed(42), fixed(48)},
    {"general", "network_bar_image", "assets/general/network-bar.png", kScreenW, fixed(80)},

    {"widget", "led_image", "assets/widget/led-<key>.png", fixed(20), fixed(32)},
    {"widget", "led_colon_image", "assets/widget/led-colon-<key>.png", fixed(8), fixed(32)},
    {"widget", "name_textfield_image", "assets/widget/name-textfield.png", fixed(235), fixed(42)},
    {"widget", "address_textfield_image", "assets/widget/address-textfield.png", fixed(473),
     fixed(42)},
    {"widget", "city_textfield_image", "assets/widget/city-textfield.png", fixed(210), fixed(42)},
    {"widget", "state_textfield_image", "assets/widget/state-textfield.png", fixed(121), fixed(42)},
    {"widget", "zipcode_textfield_image", "assets/widget/zipcode-textfield.png", fixed(120),
     fixed(42)},
    {"widget", "code_textfield_image", "assets/widget/code-textfield.png", fixed(220), fixed(52)},

    {"hud", "background_image", "assets/hud/background.png", kContentW, fixed(70)},
    {"hud", "bonus_background_image", "assets/hud/bonus-background.png", fixed(142), fixed(70)},
    {"hud", "bonus_promotion_image", "assets/hud/bonus-promotion.png", fixed(110), fixed(64)},

    {"store", "title_image", "assets/store/title.png", fixed(290), fixed(72)},
    {"store", "product_background_image", "assets/store/product-backround.png", fixed(172),
     fixed(228)},
    {"store", "text_background_image", "assets/store/text-background.png", fixed(530), fixed(130)},
    {"store", "label_deal_image", "assets/store/label-deal.png", fixed(130), fixed(62)},
    {"store", "label_popular_image", "assets/store/label-popular.png", fixed(130), fixed(62)},
    {"store", "slash", "assets/store/red-slash.png", fixed(140), fixed(15)},

    {"lobby", "background_image", "assets/lobby/background.png", kScreenW, kScreenH},
    {"tutorial", "background", "assets/tutorial/background-<key>.png", kScreenW, kScreenH},

    {"game_list", "locked_image", "assets/game_list/<key>-locked.png", fixed(190), fixed(142)},
    {"game_list", "comingsoon_image", "assets/game_list/<key>-comingsoon.png", fixed(190),
     fixed(142)},
    {"game_list", "logo_image", "assets/game_list/<key>-logo.png", fixed(190), fixed(130)},
    {"game_list", "download_progress_image", "assets/game_list/download-progress.png", fixed(410),
     fixed(34)},
    {"game_list", "download_overlay_image", "assets/game_list/download-overlay.png", fixed(420),
     fixed(51)},
    {"game_list", "lock_image", "assets/game_list/game-lock.png", fixed(48), fixed(60)},

    {"reward", "category_item_background", "assets/reward/card-background.png", fixed(300),
     fixed(150)},
    {"reward", "list_background_image", "assets/reward/list-background.png", kContentW, fixed(172)},
    {"reward", "list_divider_image", "assets/reward/list-divider.png", fixed(4), fixed(160)},
    {"reward", "category_list_divider_image", "assets/reward/list-divider.png", fixed(350),
     fixed(4)},
    {"reward", "detail_background_image", "assets/reward/detail-background.png", fixed(488),
     fixed(121)},
    {"reward", "gem_background_image", "assets/reward/gem-background.png", fixed(296), fixed(62)},
    {"reward", "confirmation_background_image", "assets/reward/confirmation-background.png",
     fixed(488), fixed(181)},

    {"profile", "background_image", "assets/profile/background.png", kScreenW, kScreenH},

    {"achievement", "list_background_image", "assets/achievement/list-background.png", fixed(192),
     fixed(344)},
    {"achievement", "badge_background_image", "assets/achievement/badge-background.png", fixed(180),
     fixed(180)},
    {"achievement", "badge_image", "assets/achievement/badge/<key>.png", fixed(180), fixed(180)},
    {"achievement", "collected_image", "assets/achievement/collected.png", fixed(130), fixed(48)},

    {"competition", "timer_background_image", "assets/competition/timer-background.png", fixed(142),
     fixed(98)},
    {"competition", "placement_frame_image", "assets/competition/placement-frame.png", fixed(274),
     fixed(98)},
    {"competition", "award_list_image", "assets/competition/award-<key>-list.png", fixed(54),
     fixed(50)},
    {"competition", "placement_list_image", "assets/competition/placement-list.png", fixed(54),
     fixed(50)},
    {"competition", "award_notification_image", "assets/competition/award-<key>-notification.png",
     fixed(120), fixed(112)},
    {"competition", "laural_notification_image", "assets/competition/laural-notification.png",
     fixed(120), fixed(112)},

    {"friend", "icon_image", "assets/friend/user_icon.png", fixed(140), fixed(140)},

    {"game", "level_title_image", "assets/game/level-title.png", fixed(306), fixed(72)},
    {"game", "level_horseshoe_image", "assets/game/level-horseshoe.png", fixed(92), fixed(100)},
    {"game", "bigwin_banner_image", "assets/game/bigwin-banner.png", fixed(1136), fixed(189)},
    {"game", "freespin_banner_image", "assets/game/freespin-banner.png", fixed(1136), fixed(189)},
    {"game", "freespin_banner_share_image", "assets/game/freespin-banner-share.png", fixed(1136),
     fixed(320)},
    {"game", "freespin_title_image", "assets/game/freespin-title.png", fixed(579), fixed(80)},

    {"hilo", "logo_image", "assets/hilo/logo.png", fixed(257), fixed(99)},
    {"hilo", "deck_icon_image", "assets/hilo/deck-icon.png", fixed(123), fixed(106)},
    {"hilo", "card_icon_image", "assets/hilo/card-icon.png", fixed(128), fixed(147)},
    {"hilo", "strike_image", "assets/hilo/strike.png", fixed(165), fixed(50)},
    {"hilo", "card_image", "assets/hilo/card/<key>.png", fixed(70), fixed(110)},
    {"hilo", "cardframe_default_image", "assets/hilo/cardframe-default.png", fixed(258),
     fixed(168)},
    {"hilo", "coin_plus_image", "assets/hilo/plus.png", fixed(18), fixed(19)},

    {"console", "freespin_background_image", "assets/console/freespin-background.png", fixed(68),
     fixed(98)},
    {"console", "competition_button_disabled", "assets/console/competition-button-default.png",
     fixed(68), fixed(70)},
    {"console", "boost_button_disabled", "assets/console/boost-button-default.png", fixed(70),
     fixed(70)},
    {"console", "promotion_button_disabled", "assets/console/boost-button-default.png", fixed(70),
     fixed(70)},
    {"console", "paytable_button_disabled", "assets/console/paytable-button-default.png", fixed(70),
     fixed(70)},

    {"boost", "banner_image", "assets/boost/banner.png", fixed(685), fixed(223)},
    {"boost", "giftcard_image", "assets/boost/giftcard.png", fixed(158), fixed(118)},
    {"boost", "sale_image", "assets/boost/sale.png", fixed(152), fixed(54)},
    {"boost", "bolt_small_image", "assets/boost/bolt-small.png", fixed(28), fixed(25)},
    {"boost", "bolt_flash_image", "assets/boost/bolt-flash.png", fixed(124), fixed(105)},
    {"boost", "bolt_big_image", "assets/boost/bolt-big.png", fixed(45), fixed(42)},

    {"slot", "reelline_left_image", "assets/slot/reelline-left.png", fixed(30), fixed(440)},
    {"slot", "reelline_right_image", "assets/slot/reelline-right.png", fixed(30), fixed(406)},
    {"slot", "line_win_image", "assets/slot/line-win.png", fixed(80), fixed(36)},
};

// --- sprites ------------------------------------------------------------------------

constexpr int kOneTwo[] = {1, 2};
// Frames 1 to 12 three times, then 1.
constexpr int kGemDefault[] = {1, 2, 3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 1, 2, 3,  4,  5,  6, 7,
                               8, 9, 10, 11, 12, 1, 2, 3, 4, 5,  6,  7,  8, 9, 10, 11, 12, 1};
// Frames 1 to 4 three times, then 1.
constexpr int kHorseshoe[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
constexpr int kCardFlip[] = {1, 1, 1, 2, 3, 4, 4, 5, 5};
constexpr int kOne[] = {1};
// Frames 1, 2 seven times, then 1.
constexpr int kBlink[] = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
constexpr int kOneToTwelve[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A run of `count` frames from `start`.
constexpr SequenceRow run(int start, int count, double time, int loops) {
  return {"normalRun", start, count, {}, time, loops, false};
}
constexpr SequenceRow list(std::span<const int> frames, double time, int loops) {
  return {"normalRun", 1, 0, frames, time, loops, false};
}

constexpr SequenceRow kSpriteEmpty[] = {{"once", 1, 0, kOneTwo, 100, 1, false},
                                        {"loop", 1, 0, kOneTwo, 100, 1, false}};
constexpr SequenceRow kLogo[] = {run(1, 2, 200, 5)};
constexpr SequenceRow kBofin[] = {run(1, 18, 1600, 0)};
constexpr SequenceRow kCoinDefault[] = {run(1, 5, 800, 3)};
constexpr SequenceRow kCoinLarge[] = {{"normalRun", 1, 5, {}, 800, 0, true}};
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
constexpr SequenceRow kCardframeIncorrect[] = {list(kBlink, 1000, 1)};
constexpr SequenceRow kArrowUp[] = {run(1, 11, 800, 0)};
constexpr SequenceRow kArrowDown[] = {run(1, 12, 800, 0)};
constexpr SequenceRow kGemMeter[] = {list(kOneToTwelve, 2400, 0)};
constexpr SequenceRow kSymbolBorder[] = {run(1, 24, 1600, 10)};

constexpr SpriteRow kSprites[] = {
    {"general", "sprite_empty", "assets/widget/sprite.png", 64, 64, 2, 128, 64, kSpriteEmpty},
    {"general", "logo_sprite", "assets/general/logo.png", 570, 80, 2, 1140, 80, kLogo},
    {"general", "bofin_sprite", "assets/general/bofin.png", 240, 280, 18, 1440, 840, kBofin},
    {"general", "coin_default_sprite", "assets/general/coin-animation-default.png", 50, 65, 5, 50,
     325, kCoinDefault},
    {"general", "coin_large_sprite", "assets/general/coin-animation-large.png", 90, 110, 5, 450,
     110, kCoinLarge},
    {"general", "gem_default_sprite", "assets/general/gem-animation-default.png", 65, 65, 12, 780,
     65, kGemDefaultSeq},
    {"general", "gem_large_sprite", "assets/general/gem-animation-large.png", 230, 230, 24, 1380,
     920, kGemLarge},
    {"general", "led_sprite", "assets/widget/led.png", 20, 32, 12, 60, 128, kLed},

    {"hud", "horsehoe_sprite", "assets/hud/horseshoe.png", 60, 60, 4, 240, 60, kHorseshoeSeq},
    {"hud", "meter_level_sprite", "assets/hud/meter-level.png", 125, 34, 8, 0, 0, kMeter},
    {"hud", "meter_gem_sprite", "assets/hud/meter-gem.png", 125, 34, 8, 0, 0, kMeter},
    {"hud", "meter_frame_sprite", "assets/hud/meter-frame-animation.png", 200, 100, 36, 1800, 400,
     kMeterFrame},

    {"game", "freespin_sprite", "assets/game/freespin-alert.png", 388, 200, 2, 512, 512, kTwoFast},
    {"game", "freespin_more_sprite", "assets/game/freespin_more-alert.png", 388, 302, 2, 512, 1024,
     kTwoFast},

    {"hilo", "card_question_sprite", "assets/hilo/card-question.png", 70, 110, 9, 630, 110,
     kCardQuestion},
    {"hilo", "card_flip_sprite", "assets/hilo/card-flip.png", 70, 110, 5, 350, 110, kCardFlipSeq},
    {"hilo", "cardframe_correct_sprite", "assets/hilo/cardframe-correct.png", 258, 168, 2, 516, 168,
     kCardframeCorrect},
    {"hilo", "cardframe_incorrect_sprite", "assets/hilo/cardframe-incorrect.png", 258, 168, 2, 516,
     168, kCardframeIncorrect},
    {"hilo", "arrow_up_sprite", "assets/hilo/arrow-up.png", 110, 100, 11, 1210, 100, kArrowUp},
    {"hilo", "arrow_down_sprite", "assets/hilo/arrow-down.png", 110, 100, 12, 1320, 100,
     kArrowDown},
    {"hilo", "youwin_sprite", "assets/hilo/youwin.png", 590, 99, 2, 1180, 99, kTwoFast},
    {"hilo", "gameover_sprite", "assets/hilo/gameover.png", 806, 100, 2, 1612, 100, kTwoFast},

    {"boost", "gem_meter_sprite", "assets/boost/gem-meter.png", 128, 256, 12, 2048, 256, kGemMeter},

    {"slot", "symbol_border_sprite", "assets/slot/image/symbol-border.png", 128, 128, 24, 1664, 256,
     kSymbolBorder},
};

}  // namespace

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

const ImageRow* find_image(std::string_view sub_table, std::string_view name) {
  for (const auto& r : kImages)
    if (r.sub_table == sub_table && r.name == name) return &r;
  return nullptr;
}

const SpriteRow* find_sprite(std::string_view sub_table, std::string_view name) {
  for (const auto& r : kSprites)
    if (r.sub_table == sub_table && r.name == name) return &r;
  return nullptr;
}

}  // namespace app::assets::gui
