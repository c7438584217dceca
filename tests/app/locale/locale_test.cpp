// Tests of the locale tables: the five data files and their loader.
//
// Sections: the id lists; helpers; the shipped tables; loading and lookup; placeholder
// substitution.
//
// Index: helpers; the shipped tables; loading and lookup; placeholder substitution.

#include "locale/locale.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.hpp"

namespace {

using app::locale::kLanguages;
using app::locale::locale_entry;
using app::locale::LocaleTable;
using app::locale::parse_table;
using app::locale::replace;
using app::locale::ScalePolicy;
using app::locale::table;

// Every text id the screens draw.
// clang-format off
constexpr std::string_view kDrawnIds[] = {
    "ABOUT_DESCRIPTION", "ABOUT_TITLE", "ACCEPT_BUTTON", "ACHIEVEMENTAWARD_ALERT",
    "ACHIEVEMENTAWARD_TITLE", "ACHIEVEMENT_AWARD", "ACHIEVEMENT_FACEBOOK_CAPTION",
    "ACHIEVEMENT_FACEBOOK_DESCRIPTION", "ACHIEVEMENT_FACEBOOK_TITLE", "BACK_BUTTON",
    "BINGOLATIN_BET", "BINGOLATIN_COMPLETE_1", "BINGOLATIN_COMPLETE_2", "BINGOLATIN_CONTINUE_1",
    "BINGOLATIN_CONTINUE_2", "BINGOLATIN_DRAW_EXTRA", "BINGOLATIN_DRAW_GAME", "BINGOLATIN_GAME_WIN",
    "BINGOLATIN_INTRODUCTION_1", "BINGOLATIN_INTRODUCTION_2", "BINGOLATIN_WIN", "BLACKJACK_LOSE",
    "BLACKJACK_PUSH", "BLACKJACK_SPLIT", "BLACKJACK_WIN", "BONUS_BRIMVALEGEM_BODY1",
    "BONUS_BRIMVALEGEM_BODY2", "BONUS_BRIMVALEGEM_BODY3", "BONUS_BRIMVALEGEM_BODY4",
    "BONUS_BRIMVALEGEM_TITLE", "BONUS_COLLECT_BUTTON", "BONUS_DESCRIPTION",
    "BONUS_FACEBOOK_CAPTION", "BONUS_FACEBOOK_DESCRIPTION", "BONUS_FACEBOOK_TITLE", "BONUS_TITLE",
    "BOOSTSUMMARY_LIGHTNING", "BOOSTSUMMARY_TAGLINE", "BOOSTSUMMARY_TITLE", "BOOST_DESCRIPTION",
    "BOOST_TITLE", "CANCEL_BUTTON", "CLOSE_BUTTON", "CODESHARE_DESCRIPTION", "CODESHARE_TITLE",
    "COLLECT_BUTTON", "COMPETITIONPLAYER_DESCRIPTION", "COMPETITIONPLAYER_PLAYMORE",
    "COMPETITIONPLAYER_TITLE", "COMPETITIONWINNER_DESCRIPTION",
    "COMPETITIONWINNER_FACEBOOK_CAPTION", "COMPETITIONWINNER_FACEBOOK_DESCRIPTION",
    "COMPETITIONWINNER_FACEBOOK_TITLE", "COMPETITIONWINNER_TITLE", "COMPETITION_DESCRIPTION",
    "COMPETITION_NOAWARD", "COMPETITION_PLAYED", "COMPETITION_TITLE", "CONNECTION_LOST",
    "CONNECTION_RETRY", "CONNECTION_SLOW", "CONNECT_BUTTON", "CONNECT_DESCRIPTION",
    "CONNECT_FACEBOOK_CAPTION", "CONNECT_FACEBOOK_DESCRIPTION", "CONNECT_FACEBOOK_TITLE",
    "CONNECT_FREESPIN_DESCRIPTION", "CONNECT_FREESPIN_TITLE", "CONNECT_TITLE", "CONTINUE_BUTTON",
    "DISABLED_DESCRIPTION", "DISABLED_TITLE", "DOUBLE_COIN_FACEBOOK_DESCRIPTION",
    "DOUBLE_COIN_FACEBOOK_TITLE", "DOWNLOAD_DESCRIPTION", "DOWNLOAD_FAILURE", "DOWNLOAD_SUCCESS",
    "DOWNLOAD_TITLE", "EMAIL_BUTTON", "EMPTY_TEXT", "ENTER_BUTTON", "EXIT_MESSAGE", "EXIT_TITLE",
    "FACEBOOK_BUTTON", "FREEGEMS_DESCRIPTION", "FRIENDADD_BUTTON", "FRIENDADD_DESCRIPTION",
    "FRIENDADD_EMAIL_1", "FRIENDADD_EMAIL_2", "FRIENDADD_EMAIL_3", "FRIENDADD_EMAIL_4",
    "FRIENDADD_EMAIL_5", "FRIENDADD_EMAIL_SUBJECT", "FRIENDADD_ERROR0", "FRIENDADD_ERROR1",
    "FRIENDADD_ERROR2", "FRIENDADD_NOTE", "FRIENDADD_TITLE", "FRIENDLIST_CODE",
    "FRIENDLIST_DESCRIPTION", "FRIEND_FREEGEMS", "FRIEND_USEMYCODE", "GAMELIST_COMINGSOON",
    "GAMELIST_DOWNLOAD", "GAMELIST_LOCKED", "GEMAWARD_TITLE", "GENERAL_BOOST", "GENERAL_CREDITS",
    "GENERAL_FREE_COINS", "GENERAL_GEMS", "GUEST_BUTTON", "HILOCANCEL_BUTTON", "HILOPLAY_BUTTON",
    "HILORETURN_BUTTON", "HILOTAKE_BUTTON", "HILO_DESCRIPTION", "HILO_HIGHER", "HILO_INSTRUCTION",
    "HILO_LOSTMESSAGE", "HILO_LOSTTITLE", "HILO_LOWER", "HILO_WONMESSAGE", "HILO_WONTITLE",
    "HOUR_PLURAL", "HOUR_SINGULAR", "INCENTIVIZEDAD_DESCRIPTION", "INCENTIVIZEDAD_TITLE",
    "INSUFFICIENTCREDIT_DESCRIPTION", "INSUFFICIENTCREDIT_TITLE", "INSUFFICIENTGEM_DESCRIPTION",
    "INSUFFICIENTGEM_TITLE", "JACKSORBETTER_1", "JACKSORBETTER_2", "JACKSORBETTER_3",
    "JACKSORBETTER_3OFAKIND", "JACKSORBETTER_4", "JACKSORBETTER_4OFAKIND", "JACKSORBETTER_5",
    "JACKSORBETTER_6", "JACKSORBETTER_7", "JACKSORBETTER_8", "JACKSORBETTER_9",
    "JACKSORBETTER_FLUSH", "JACKSORBETTER_FULLOFHOUSE", "JACKSORBETTER_HELD",
    "JACKSORBETTER_JACKSORBETTER", "JACKSORBETTER_ROYRALFLUSH", "JACKSORBETTER_STRAIGHT",
    "JACKSORBETTER_STRAIGHTFLUSH", "JACKSORBETTER_TWOPAIR", "JACKSORBETTER_WIN", "KENO_BOTTOM",
    "KENO_CATCH", "KENO_CATCH_18", "KENO_CATCH_19", "KENO_CATCH_20", "KENO_FLINT_GUIDE1",
    "KENO_FLINT_GUIDE2", "KENO_FLINT_GUIDE3", "KENO_GUIDE", "KENO_ORBIT", "KENO_ORBIT_GUIDE",
    "KENO_PICKS", "KENO_PRIZE1", "KENO_PRIZE3", "KENO_PRIZE6", "KENO_TOP", "KENO_TOPBOTTOM",
    "KENO_WINNER", "LEVELUP_CREDIT", "LEVELUP_FACEBOOK_CAPTION", "LEVELUP_FACEBOOK_DESCRIPTION",
    "LEVELUP_FACEBOOK_TITLE", "LEVELUP_GAME", "LEVELUP_LIGHTNING", "LEVELUP_TITLE",
    "LIGHTNINGBOOST_DESCRIPTION", "LIGHTNINGBOOST_TITLE", "LOADING_COUNTRY", "LOADING_MARKETING",
    "MEADOW_AUTO_BUTTON", "MEADOW_BET_BUTTON", "MEADOW_MAX_BUTTON", "MEADOW_SPIN_BUTTON",
    "MINUTE_PLURAL", "MINUTE_SINGULAR", "OK_BUTTON", "PLAYERNAME_FIELD", "PLAYERNAME_TITLE",
    "PLAY_BUTTON", "PRIVACY_LINK", "PROFILE_ABOUT", "PROFILE_ACHIEVEMENT", "PROFILE_BUTTON",
    "PROFILE_COMPETITION", "PROFILE_FRIEND", "PROMOTION_COINS", "RATEAPP_DESCRIPTION",
    "RATEAPP_TITLE", "RECRUITMENTAWARD_DESCRIPTION", "RECRUITMENTAWARD_TITLE",
    "RECRUITMENT_DESCRIPTION", "RECRUITMENT_FACEBOOK_CAPTION", "RECRUITMENT_FACEBOOK_DESCRIPTION",
    "RECRUITMENT_FACEBOOK_TITLE", "RECRUITMENT_TITLE", "REDEEM_BUTTON", "REWARDDELIVERY_HEADER",
    "REWARDDELIVERY_OPTION_1", "REWARDDELIVERY_OPTION_2", "REWARDDELIVERY_OPTION_3",
    "REWARDDELIVERY_REMINDER", "REWARDMOREGEM_DESCRIPTION", "REWARDMOREGEM_TITLE", "REWARD_ADDRESS",
    "REWARD_ALL", "REWARD_CATEGORIES", "REWARD_CITY", "REWARD_CLOTHING", "REWARD_CONGRATULATIONS",
    "REWARD_CURRENCY", "REWARD_DEFAUT_CARD1", "REWARD_DEFAUT_CARD2", "REWARD_DINING",
    "REWARD_ELECTRONICS", "REWARD_EMAIL", "REWARD_ERROR", "REWARD_FEATURED", "REWARD_FEATUREDCARDS",
    "REWARD_FIRSTNAME", "REWARD_LASTNAME", "REWARD_MISC", "REWARD_PHONE", "REWARD_REDEEM_ERROR0",
    "REWARD_REDEEM_ERROR1", "REWARD_REDEEM_ERROR2", "REWARD_REQUIREDTITLE", "REWARD_STATE",
    "REWARD_STREET", "REWARD_SUPERMARKET", "REWARD_VALUE", "REWARD_ZIPCODE", "SECOND_PLURAL",
    "SECOND_SINGULAR", "SEND_BUTTON", "SHARE_BUTTON", "SKIP_BUTTON", "STORE_BUTTON",
    "STORE_ERRORMESSAGE", "STORE_ERRORTITLE", "STORE_SUCCESSMESSAGE", "STORE_SUCCESSTITLE",
    "STORE_TITLE", "STORE_WAIT", "SUBSCRIBE_DESCRIPTION", "SUBSCRIBE_DESCRIPTION_PROMOTION",
    "SUBSCRIBE_EMAIL_OPT_IN", "SUBSCRIBE_ERROR", "SUBSCRIBE_TITLE", "TAGLINE_DESCRIPTION",
    "TERMS_AND_CONDITIONS", "TUTORIALSLOT_DESCRIPTION", "TUTORIALSLOT_TAG",
    "TUTORIAL_ACHIEVEMENT_STEP1", "TUTORIAL_ACHIEVEMENT_STEP2", "TUTORIAL_ACHIEVEMENT_STEP3",
    "TUTORIAL_BOOST_STEP1", "TUTORIAL_BOOST_STEP2", "TUTORIAL_BOOST_STEP3", "TUTORIAL_CONTINUE",
    "TUTORIAL_FINAL", "TUTORIAL_FRIENDS_STEP1", "TUTORIAL_FRIENDS_STEP2",
    "TUTORIAL_GIFTCARDS_STEP0", "TUTORIAL_GIFTCARDS_STEP1", "TUTORIAL_GIFTCARDS_STEP2",
    "TUTORIAL_GIFTCARDS_STEP_BACK", "TUTORIAL_LOBBY2_STEP1", "TUTORIAL_LOBBY_STEP1",
    "TUTORIAL_LOBBY_STEP2", "TUTORIAL_LOBBY_STEP3", "TUTORIAL_MEADOW_STEP0",
    "TUTORIAL_MEADOW_STEP1", "TUTORIAL_MEADOW_STEP2", "TUTORIAL_MEADOW_STEP3",
    "TUTORIAL_PROFILE_STEP1", "TUTORIAL_PROFILE_STEP2", "TUTORIAL_SKIP", "TUTORIAL_SLOTS1_STEP1",
    "TUTORIAL_SLOTS1_STEP2", "TUTORIAL_SLOTS1_STEP3", "TUTORIAL_SLOTS1_STEP4",
    "TUTORIAL_SLOTS1_STEP6", "TUTORIAL_SLOTS1_STEP7", "TUTORIAL_SLOTS1_STEP8",
    "TUTORIAL_SLOTS1_STEP9", "TUTORIAL_SLOTS1_STEP10", "TUTORIAL_SLOTS1_STEP11",
    "TUTORIAL_SLOTS1_STEP12", "TUTORIAL_SLOTS1_STEP13", "TUTORIAL_SLOTS1_STEP14",
    "TUTORIAL_SLOTS2_STEP1", "TUTORIAL_STORE_STEP1", "TUTORIAL_STORE_STEP2", "TUTORIAL_STORE_STEP3",
    "TWITTER_BUTTON", "VERSION", "VORLANBOX_BOTTOM", "VORLANBOX_INSTRUCTION_BUTTON1",
    "VORLANBOX_INSTRUCTION_BUTTON2", "VORLANBOX_INSTRUCTION_BUTTON3", "VORLANBOX_INSTRUCTION_SAFE1",
    "VORLANBOX_INSTRUCTION_SAFE2", "VORLANBOX_LEFT", "VORLANBOX_OBJECTIVE", "VORLANBOX_OBJECTIVE1",
    "VORLANBOX_OBJECTIVE2", "VORLANBOX_RIGHT", "VORLANBOX_TOP", "WELCOMEREWARD_CODE",
    "WELCOMEREWARD_CODEEMPTY", "WELCOMEREWARD_DESCRIPTION", "WELCOMEREWARD_ERROR0",
    "WELCOMEREWARD_ERROR1", "WELCOMEREWARD_SUCCESS", "WELCOMEREWARD_TITLE"
};
// clang-format on
static_assert(std::size(kDrawnIds) == 326);

// The general entries, the tutorial's lesson texts and the wheel's prompts and win line, which
// the tables hold besides.
// clang-format off
constexpr std::string_view kLessonAndGeneralIds[] = {
    "GENERAL_CREDIT", "GENERAL_GEM", "TUTORIALSLOT_TITLE", "TUTORIALSPIN_TAG",
    "TUTORIALLEVEL_TITLE", "TUTORIALLEVEL_DESCRIPTION", "TUTORIALGEM_TITLE",
    "TUTORIALGEM_DESCRIPTION", "TUTORIALCOMPLETE_TITLE", "TUTORIALCOMPLETE_DESCRIPTION",
    "WHEEL_LUCK", "WHEEL_SPIN", "WHEEL_WIN"
};
// clang-format on

// [SECTION] helpers -------------------------------------------------------------------------------

std::set<std::string> expected_ids() {
  // The union of both lists. An id added to the locale files has to be added to one of them as
  // well, or the exact comparison with English fails.
  std::set<std::string> ids(std::begin(kDrawnIds), std::end(kDrawnIds));
  ids.insert(std::begin(kLessonAndGeneralIds), std::end(kLessonAndGeneralIds));
  return ids;
}

// A sorted set makes two tables comparable by their ids alone, whatever the order of their
// entries.
std::set<std::string> ids_of(const LocaleTable& t) {
  std::set<std::string> ids;
  for (const auto& [id, entry] : t.entries()) ids.insert(id);
  return ids;
}

// The placeholders of a text, in order of appearance, with repeats.
std::multiset<std::string> placeholders(std::string_view text) {
  // A multiset compares names and counts but not positions, so a translation may move a
  // placeholder within the sentence but may not drop or double it.
  std::multiset<std::string> found;
  // The search goes on one character after the last '<', not after its '>'. In "<a <win>" the
  // first try spans "a <win", which holds a space and is rejected; the second starts at the inner
  // '<' and finds "<win>".
  for (std::size_t open = text.find('<'); open != std::string_view::npos;
       open = text.find('<', open + 1)) {
    const std::size_t close = text.find('>', open);
    // Without a '>' after this point, no later '<' can be closed either.
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    // The empty name is ruled out first because all_of is true for an empty range, which would let
    // "<>" through. Digits and capitals do not count either, so "<B>" is plain text.
    if (!name.empty() && std::all_of(name.begin(), name.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; })) {
      found.insert(std::string(text.substr(open, close - open + 1)));
    }
  }
  return found;
}

// Strict UTF-8: no stray continuation bytes, overlong forms, surrogates or code points past
// U+10FFFF.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // A plain char may be signed, and a byte such as 0xC3 would then be negative and pass the
    // ASCII test below.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      // The lead byte gives the length of the sequence, and its remaining low bits begin the code
      // point: five bits here, four for three bytes, three for four.
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // Reached by a continuation byte in lead position (0x80 to 0xBF) and by 0xF8 and above,
      // which start no sequence.
      return false;
    }
    // A sequence cut off by the end of the text; this check also keeps the loop below inside the
    // string.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Adds six bits per continuation byte. For "é", bytes C3 A9, the lead leaves 0x03 and this
      // step gives 0x03 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. Bytes C0 80 decode to
    // 0, below the 0x80 for two bytes, and are refused as overlong.
    constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The range in the middle of the allowed values is the surrogates; ED A0 80, for instance,
    // decodes to 0xD800 and is refused although its bytes are well formed.
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

// [SECTION] the shipped tables --------------------------------------------------------------------

using LocaleTables = app_test::AppTest;

TEST_F(LocaleTables, EnglishHoldsExactlyTheListedIds) {
  // Equality works both ways: an id missing from the file fails, and so does one the lists above
  // do not know.
  EXPECT_EQ(ids_of(table("english")), expected_ids());
}

TEST_F(LocaleTables, EveryLanguageHoldsTheEnglishIds) {
  const auto english = ids_of(table("english"));
  // A table that cannot be loaded comes back empty. If the files were not found at all, the tables
  // would be equal to each other and the comparison below would prove nothing.
  ASSERT_FALSE(english.empty());
  for (const auto language : kLanguages) {
    SCOPED_TRACE(std::string(language));
    const LocaleTable& t = table(language);
    EXPECT_EQ(ids_of(t), english);
    // Asks through the lookup the screens' ids go through, and names the id that is missing, where
    // the set comparison would print two long lists.
    for (const auto id : kDrawnIds) EXPECT_TRUE(t.contains(id)) << id;
    for (const auto id : kLessonAndGeneralIds) EXPECT_TRUE(t.contains(id)) << id;
  }
}

TEST_F(LocaleTables, TranslationsKeepThePlaceholdersOfEnglish) {
  const LocaleTable& english = table("english");
  for (const auto language : kLanguages) {
    SCOPED_TRACE(std::string(language));
    for (const auto& [id, entry] : table(language).entries()) {
      // An id that English lacks would come back as its own name, which has no placeholders, so
      // the lookup needs no check of its own.
      EXPECT_EQ(placeholders(entry.text), placeholders(english.get(id).text)) << id;
    }
  }
}

TEST_F(LocaleTables, EnglishCarriesThePlaceholdersTheScreensReplace) {
  // Ids that are not listed here must have no placeholder at all. A new placeholder in an English
  // text therefore needs a row in this map.
  const std::map<std::string, std::multiset<std::string>> expected = {
      {"TUTORIALSLOT_DESCRIPTION", {"<player_credit>"}},
      {"LEVELUP_TITLE", {"<player_level>"}},
      {"LEVELUP_FACEBOOK_DESCRIPTION", {"<player_level>"}},
      {"GAMELIST_LOCKED", {"<level>"}},
      {"DOWNLOAD_DESCRIPTION", {"<game_name>"}},
      {"BONUS_DESCRIPTION", {"<time>"}},
      {"CONNECT_FREESPIN_DESCRIPTION", {"<win>"}},
      {"DOUBLE_COIN_FACEBOOK_DESCRIPTION", {"<coin_win>"}},
      {"INCENTIVIZEDAD_DESCRIPTION", {"<credit_reward>"}},
      {"REWARDDELIVERY_OPTION_1", {"<day_begin>", "<day_end>"}},
      {"REWARDDELIVERY_OPTION_2", {"<day_begin>", "<day_end>", "<price>"}},
      {"REWARDDELIVERY_OPTION_3", {"<day_begin>", "<day_end>", "<price>"}},
      {"REWARD_VALUE", {"<reward_value>"}},
      {"RECRUITMENT_FACEBOOK_TITLE", {"<player_code>"}},
      {"RECRUITMENT_FACEBOOK_DESCRIPTION", {"<player_code>"}},
      {"RECRUITMENT_DESCRIPTION", {"<recruit_credit>"}},
      {"FRIENDLIST_DESCRIPTION", {"<recruiter_credit>"}},
      {"ACHIEVEMENT_FACEBOOK_TITLE", {"<notification_title>"}},
      {"COMPETITIONWINNER_FACEBOOK_DESCRIPTION", {"<notification_placement>"}},
      {"REWARD_ERROR", {"<error>"}},
      {"SUBSCRIBE_DESCRIPTION_PROMOTION", {"<email_award>"}},
      {"BINGOLATIN_GAME_WIN", {"<win_count>"}},
      {"BINGOLATIN_CONTINUE_1", {"<credit>"}},
      {"BINGOLATIN_DRAW_GAME", {"<draw_count>"}},
      {"WHEEL_WIN", {"<win>"}},
  };
  // Walks the table, not the map, so a row whose id is gone from English goes unnoticed here; the
  // test of the exact ids covers that.
  for (const auto& [id, entry] : table("english").entries()) {
    const auto it = expected.find(id);
    EXPECT_EQ(placeholders(entry.text),
              it == expected.end() ? std::multiset<std::string>{} : it->second)
        << id;
  }
}

// There is no field for the vertical scale because the test expects 1 for all rows.
struct FixedEntry {
  std::string_view id;
  std::string_view language;
  std::string_view text;
  double scale_x = 1;
};

TEST_F(LocaleTables, GeneralAndTutorialEntriesAreExact) {
  // The texts are compared byte for byte, so this source has to stay in UTF-8 and accents have to
  // be composed as they are in the locale files.
  const FixedEntry cases[] = {
      {"GENERAL_CREDIT", "english", "credit"},
      {"GENERAL_CREDIT", "german", "kredit"},
      {"GENERAL_CREDIT", "spanish", "crédito"},
      {"GENERAL_CREDIT", "portuguese", "créditos"},
      {"GENERAL_CREDIT", "japanese", "クレジット"},
      {"GENERAL_CREDITS", "english", "credits"},
      {"GENERAL_CREDITS", "german", "kredits"},
      {"GENERAL_CREDITS", "spanish", "créditos"},
      {"GENERAL_CREDITS", "portuguese", "créditos"},
      {"GENERAL_CREDITS", "japanese", "クレジット"},
      {"GENERAL_GEM", "english", "gem"},
      {"GENERAL_GEM", "german", "diamanten"},
      {"GENERAL_GEM", "spanish", "diamante"},
      {"GENERAL_GEM", "portuguese", "gema"},
      {"GENERAL_GEM", "japanese", "ジェム"},
      {"GENERAL_GEMS", "english", "gems"},
      {"GENERAL_GEMS", "german", "diamanten"},
      {"GENERAL_GEMS", "spanish", "diamantes"},
      {"GENERAL_GEMS", "portuguese", "gemas"},
      {"GENERAL_GEMS", "japanese", "ジェム"},
      {"GENERAL_BOOST", "english", "boost"},
      {"GENERAL_BOOST", "german", "boost"},
      {"GENERAL_BOOST", "spanish", "impulso"},
      {"GENERAL_BOOST", "portuguese", "impulsionar"},
      {"GENERAL_BOOST", "japanese", "フィーバー"},
      {"GENERAL_FREE_COINS", "english", "GET FREE COINS!"},
      {"GENERAL_FREE_COINS", "german", "BEKOMME GRATIS COINS!", 0.7},
      {"GENERAL_FREE_COINS", "spanish", "¡RECIBE MONEDAS GRATIS!", 0.7},
      {"GENERAL_FREE_COINS", "portuguese", "GANHE MOEDAS GRÁTIS!", 0.7},
      {"GENERAL_FREE_COINS", "japanese", "フリーコインをゲット！", 0.8},
      {"PROMOTION_COINS", "english", "Coins"},
      {"PROMOTION_COINS", "german", "Münzen"},
      {"PROMOTION_COINS", "spanish", "Monedas"},
      {"PROMOTION_COINS", "portuguese", "Moedas"},
      {"PROMOTION_COINS", "japanese", "コイン"},
      {"LOADING_MARKETING", "english", "Play FREE Games - Earn Real REWARDS"},
      {"LOADING_MARKETING", "german", "KOSTENLOS Spiele - Echte PREISE gewinnen"},
      {"LOADING_MARKETING", "spanish", "Juega GRATIS - Gana PREMIOS Reales"},
      {"LOADING_MARKETING", "portuguese", "Jogue GRÁTIS - Receba RECOMPENSAS reais"},
      {"LOADING_MARKETING", "japanese", "無料で遊べて報酬GET！"},
      {"LOADING_COUNTRY", "english", "TAP YOUR COUNTRY FOR LOCAL REWARDS!"},
      {"LOADING_COUNTRY", "german", "WÄHLEN SIE FÜR LOKALE PREISE IHR LAND!"},
      {"LOADING_COUNTRY", "spanish", "TAP YOUR COUNTRY FOR LOCAL REWARDS!"},
      {"LOADING_COUNTRY", "portuguese", "TOQUE NO SEU PAÍS PARA VER RECOMPENSAS LOCAIS!"},
      {"LOADING_COUNTRY", "japanese", "あなたの国を選んで！"},
      {"TUTORIAL_SKIP", "english", "SKIP >>"},
      {"TUTORIAL_CONTINUE", "english", "CONTINUE >>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + std::string(c.language));
    // The scales are checked with the text because a longer translation may be narrowed to fit, as
    // in the German GENERAL_FREE_COINS at 0.7.
    const locale_entry e = table(c.language).get(c.id);
    EXPECT_EQ(e.text, c.text);
    EXPECT_DOUBLE_EQ(e.scale_x, c.scale_x);
    EXPECT_DOUBLE_EQ(e.scale_y, 1);
  }
}

TEST_F(LocaleTables, LessonTitlesAreEmptyInEveryLanguage) {
  for (const auto language : kLanguages) {
    for (const auto id : {"TUTORIALSLOT_TITLE", "TUTORIALLEVEL_TITLE", "TUTORIALGEM_TITLE",
                          "TUTORIALCOMPLETE_TITLE", "EMPTY_TEXT"}) {
      // A missing entry cannot pass as an empty one: the lookup would return the id as the text.
      EXPECT_EQ(table(language).get(id).text, "") << language << " " << id;
    }
  }
}

TEST_F(LocaleTables, EveryOtherEntryHasText) {
  // The same five ids as in the test above. An id that gains a text, or a new one that is meant to
  // be empty, has to be changed in both places.
  const std::set<std::string> empty = {"TUTORIALSLOT_TITLE", "TUTORIALLEVEL_TITLE",
                                       "TUTORIALGEM_TITLE", "TUTORIALCOMPLETE_TITLE", "EMPTY_TEXT"};
  for (const auto language : kLanguages) {
    for (const auto& [id, entry] : table(language).entries()) {
      if (empty.count(id) == 0) {
        EXPECT_FALSE(entry.text.empty()) << language << " " << id;
      }
    }
  }
}

TEST_F(LocaleTables, ScalesLieInZeroToOneBesideTheStretchedSpinTag) {
  for (const auto language : kLanguages) {
    for (const auto& [id, entry] : table(language).entries()) {
      SCOPED_TRACE(std::string(language) + " " + id);
      // The one entry wider than its natural size. It is pinned to its exact value and skips the
      // range checks, which 1.7 would fail.
      if (language == "japanese" && id == "TUTORIALSPIN_TAG") {
        EXPECT_DOUBLE_EQ(entry.scale_x, 1.7);
        EXPECT_DOUBLE_EQ(entry.scale_y, 1);
        continue;
      }
      // Zero is excluded because a text scaled to zero would not be visible.
      EXPECT_GT(entry.scale_x, 0);
      EXPECT_LE(entry.scale_x, 1);
      EXPECT_GT(entry.scale_y, 0);
      EXPECT_LE(entry.scale_y, 1);
    }
  }
  // English is the measure the others are fitted to.
  for (const auto& [id, entry] : table("english").entries()) {
    // Stricter than the range above: an English text that does not fit has to be reworded, not
    // scaled.
    EXPECT_DOUBLE_EQ(entry.scale_x, 1) << id;
    EXPECT_DOUBLE_EQ(entry.scale_y, 1) << id;
  }
}

TEST_F(LocaleTables, TextsAreValidUtf8) {
  for (const auto language : kLanguages) {
    for (const auto& [id, entry] : table(language).entries()) {
      // Checks the decoded strings, so it covers what the screens receive and not just the bytes
      // in the file.
      EXPECT_TRUE(valid_utf8(entry.text)) << language << " " << id;
    }
  }
  // The Japanese table really holds Japanese, not an ASCII stand-in.
  std::size_t non_ascii = 0;
  for (const auto& [id, entry] : table("japanese").entries()) {
    // Bytes of 0x80 and up occur in UTF-8 only within characters outside ASCII, so a single one is
    // enough. The cast matters where char is signed.
    if (std::any_of(entry.text.begin(), entry.text.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      ++non_ascii;
    }
  }
  // Some entries may be empty or plain ASCII, hence nine tenths and not the full count. The
  // product is taken first because 9 / 10 alone is 0 in integers; a table of 300 entries needs at
  // least 271.
  EXPECT_GT(non_ascii, table("japanese").size() * 9 / 10);
}

TEST_F(LocaleTables, DeliveryFormPlaceholdersAreDistinct) {
  // The form saves what was typed under each field's placeholder text.
  const std::string_view fields[] = {"REWARD_FIRSTNAME", "REWARD_LASTNAME", "REWARD_STREET",
                                     "REWARD_CITY",      "REWARD_STATE",    "REWARD_ZIPCODE",
                                     "REWARD_EMAIL",     "REWARD_PHONE"};
  for (const auto language : kLanguages) {
    std::set<std::string> texts;
    // Equal texts fall together in the set, so two fields with the same wording leave fewer than
    // eight. In the form, one would then overwrite the other's input.
    for (const auto id : fields) texts.insert(table(language).get(id).text);
    EXPECT_EQ(texts.size(), std::size(fields)) << language;
  }
}

// [SECTION] loading and lookup --------------------------------------------------------------------

using LocaleLoading = app_test::AppTest;

TEST_F(LocaleLoading, TablesAreLoadedOnceAndShared) {
  for (const auto language : kLanguages) {
    // Compares addresses, not contents: a second call has to hand back the same table, so callers
    // may hold on to the reference instead of copying.
    EXPECT_EQ(&table(language), &table(language)) << language;
  }
  EXPECT_NE(&table("english"), &table("german"));
  EXPECT_EQ(table("german").get("BACK_BUTTON").text, "ZURÜCK");
}

TEST_F(LocaleLoading, UnknownLanguageFallsBackToEnglish) {
  // Names have to match exactly. A capital letter, a trailing space or a prefix makes the name
  // unknown, and so does the empty name.
  for (const std::string_view name : {"klingon", "", "English", "german ", "locale.german"}) {
    // The fallback is the English table itself, not a copy of it.
    EXPECT_EQ(&table(name), &table("english")) << '"' << name << '"';
  }
}

TEST_F(LocaleLoading, UnknownIdShowsTheIdItself) {
  for (const auto language : kLanguages) {
    const locale_entry e = table(language).get("NO_SUCH_TEXT");
    // The screen shows the id in place of the text, which makes a missing entry visible without an
    // error.
    EXPECT_EQ(e.text, "NO_SUCH_TEXT");
    EXPECT_DOUBLE_EQ(e.scale_x, 1);
    EXPECT_DOUBLE_EQ(e.scale_y, 1);
  }
  // The same rule in an empty table with an empty id: the text is the id, so it is empty.
  EXPECT_EQ(LocaleTable().get("").text, "");
}

// A resource folder of its own per test, so the shared cache never mixes tests.
class LocaleFolder : public app_test::AppTest {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // tests within one process apart. Atomic, so two threads cannot draw the same number.
    static std::atomic<int> counter{0};
    folder_ =
        std::filesystem::temp_directory_path() /
        ("brimvale-locale-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // The loader looks for its files in the locale folder below the resource folder it is given.
    std::filesystem::create_directories(folder_ / "locale");
  }
  void TearDown() override {
    // With an error code remove_all reports a failure here instead of throwing, so a leftover
    // folder does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void write(std::string_view language, std::string_view content) {
    // Binary mode writes the bytes as given. The stream is a temporary that closes at the end of
    // the statement, so the file is complete before a test loads it.
    std::ofstream(folder_ / "locale" / (std::string(language) + ".json"), std::ios::binary)
        << content;
  }
  std::string folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

TEST_F(LocaleFolder, MissingFileGivesAnEmptyTable) {
  const LocaleTable& t = table("german", folder());
  // German is a known language, so this is the case of a missing file and not of an unknown name.
  // The result is a usable table whose lookups return the id.
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.get("BACK_BUTTON").text, "BACK_BUTTON");
}

TEST_F(LocaleFolder, BrokenFileGivesAnEmptyTable) {
  // The JSON breaks off after a complete text. The entry read so far must not survive, since a
  // broken file is dropped as a whole.
  write("spanish", R"({"BACK_BUTTON": {"text": "VOLVER", )");
  EXPECT_EQ(table("spanish", folder()).size(), 0u);
  EXPECT_EQ(table("spanish", folder()).get("BACK_BUTTON").text, "BACK_BUTTON");
}

TEST_F(LocaleFolder, ReadsTheNamedLanguageFromTheFolder) {
  // Tables are kept once loaded, so both files have to exist before the first lookup in this
  // folder.
  write("english", R"({"OK_BUTTON": {"text": "OK", "scale_x": 1, "scale_y": 1}})");
  write("portuguese", R"({"OK_BUTTON": {"text": "CERTO", "scale_x": 0.8, "scale_y": 0.9}})");
  const locale_entry e = table("portuguese", folder()).get("OK_BUTTON");
  EXPECT_EQ(e.text, "CERTO");
  EXPECT_DOUBLE_EQ(e.scale_x, 0.8);
  EXPECT_DOUBLE_EQ(e.scale_y, 0.9);
  // Dutch is no known language, so English serves, and it comes from this same folder and not from
  // the shipped files.
  EXPECT_EQ(table("dutch", folder()).get("OK_BUTTON").text, "OK");
}

TEST(LocaleParse, MistypedEntriesFallBackWithoutThrowing) {
  // Unlike a syntax error, a value of the wrong type costs only its own entry or scale; the others
  // in the document stay usable.
  const LocaleTable t = parse_table(R"({
    "GOOD": {"text": "fine", "scale_x": 0.75},
    "TEXT_NUMBER": {"text": 12},
    "TEXT_NULL": {"text": null},
    "NO_TEXT": {"scale_x": 1},
    "NOT_OBJECT": "plain",
    "LIST": ["a", "b"],
    "SCALE_STRING": {"text": "s", "scale_x": "0.5", "scale_y": true},
    "SCALE_BAD": {"text": "b", "scale_x": -2, "scale_y": 0}
  })");
  EXPECT_EQ(t.get("GOOD").text, "fine");
  EXPECT_DOUBLE_EQ(t.get("GOOD").scale_x, 0.75);
  // A scale that is left out counts as 1.
  EXPECT_DOUBLE_EQ(t.get("GOOD").scale_y, 1);
  for (const auto id : {"TEXT_NUMBER", "TEXT_NULL", "NO_TEXT", "NOT_OBJECT", "LIST"}) {
    // Without a text string the entry is left out entirely, so the lookup answers with the id as
    // it does for an unknown one. The number 12 is not turned into text.
    EXPECT_FALSE(t.contains(id)) << id;
    EXPECT_EQ(t.get(id).text, id);
  }
  for (const auto id : {"SCALE_STRING", "SCALE_BAD"}) {
    // Strings are not converted, so "0.5" gives 1 and not a half; negative and zero scales are
    // replaced by 1 as well.
    EXPECT_DOUBLE_EQ(t.get(id).scale_x, 1) << id;
    EXPECT_DOUBLE_EQ(t.get(id).scale_y, 1) << id;
  }
}

TEST(LocaleParse, TablesNestedDeeperThanARepliesMayBeAreRefusedWhole) {
  // Builds a table with one good entry and one whose extra field holds the given number of nested
  // arrays. The good entry shows whether the document was refused whole.
  const auto entry_with = [](std::size_t depth) {
    return R"({"OK_BUTTON": {"text": "OK"}, "DEEP": {"text": "x", "extra": )" +
           std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // Deep enough that a parser calling itself once per level could run out of stack, so the limit
  // has to apply while parsing and not afterwards.
  EXPECT_EQ(parse_table(entry_with(400000)).size(), 0u);
  EXPECT_EQ(parse_table(entry_with(63)).size(), 0u);  // 65 levels with the table and the entry
  // 62 arrays with the table and the entry make 64 levels, the deepest that is accepted; one more
  // and the entry beside it is lost too.
  EXPECT_EQ(parse_table(entry_with(62)).get("OK_BUTTON").text, "OK");
}

TEST(LocaleParse, NonObjectDocumentsGiveEmptyTables) {
  // Covers no input at all, valid JSON of other kinds, an object that is not closed, and bytes
  // that are not UTF-8. None of them may throw.
  for (const std::string_view text : {"", "[]", "null", "42", "\"text\"", "{", "\xff\xfe"}) {
    EXPECT_EQ(parse_table(text).size(), 0u) << text;
  }
}

// [SECTION] placeholder substitution --------------------------------------------------------------

using LocaleReplace = app_test::AppTest;

TEST_F(LocaleReplace, InsertsTheValueVerbatim) {
  // Scales other than 1, so that the reset to 1 checked below can be seen.
  const locale_entry level{"LEVEL <level>!", 0.8, 0.9};
  struct Case {
    std::string_view value;
    std::string_view expected;
  };
  // Values that mean something to printf, to regular expressions or to format strings have to
  // arrive unchanged. The value "<level>" equals the placeholder itself and would go round for
  // ever if the inserted text were searched again.
  const Case cases[] = {
      {"12", "LEVEL 12!"},
      {"", "LEVEL !"},
      {"<level>", "LEVEL <level>!"},
      {"%s %d %%", "LEVEL %s %d %%!"},
      {"$1 $& $$", "LEVEL $1 $& $$!"},
      {"\\1 \\0", "LEVEL \\1 \\0!"},
      {"{} {0}", "LEVEL {} {0}!"},
      {"レベル", "LEVEL レベル!"},
  };
  for (const auto& c : cases) {
    const locale_entry out = replace(level, "<level>", c.value);
    EXPECT_EQ(out.text, c.expected) << c.value;
    // Without a policy, replacing resets both scales, because the text no longer has the length
    // they were set for.
    EXPECT_DOUBLE_EQ(out.scale_x, 1);
    EXPECT_DOUBLE_EQ(out.scale_y, 1);
  }
}

TEST_F(LocaleReplace, ReplacesEveryOccurrenceAndNothingElse) {
  // Two true placeholders beside two near misses: "<wins>" differs before its '>' and the last
  // "<win" is not closed.
  const locale_entry e{"<win> + <win> = <wins> <win"};
  EXPECT_EQ(replace(e, "<win>", "5").text, "5 + 5 = <wins> <win");
  EXPECT_EQ(replace(e, "<gems>", "5").text, e.text);
  // An empty placeholder would match at each position of the text, so it has to leave the text
  // alone.
  EXPECT_EQ(replace(e, "", "5").text, e.text);
  EXPECT_EQ(replace(locale_entry{}, "<win>", "5").text, "");
}

TEST_F(LocaleReplace, SeveralPlaceholdersInOnePass) {
  const locale_entry e{"<day_begin> to <day_end> days (<gems> gems)"};
  // Placeholders and values are given as pairs, and the text is read through once for all of them.
  EXPECT_EQ(replace(e, {{"<day_begin>", "7"}, {"<day_end>", "10"}, {"<gems>", "250"}}).text,
            "7 to 10 days (250 gems)");
  // A value that holds another placeholder stays as it was given.
  EXPECT_EQ(replace(e, {{"<day_begin>", "<gems>"}, {"<gems>", "9"}}).text,
            "<gems> to <day_end> days (9 gems)");
}

TEST_F(LocaleReplace, KeepsTheScalesOnlyWhenAsked) {
  const locale_entry e{"Share and get <win>!", 0.7, 0.85};
  // Keep carries both scales of the entry over to the result.
  const locale_entry kept = replace(e, "<win>", "1,000", ScalePolicy::Keep);
  EXPECT_EQ(kept.text, "Share and get 1,000!");
  EXPECT_DOUBLE_EQ(kept.scale_x, 0.7);
  EXPECT_DOUBLE_EQ(kept.scale_y, 0.85);
  // The form that takes pairs has the same default as the one for a single placeholder: the scales
  // go back to 1.
  const locale_entry reset = replace(e, {{"<win>", "1,000"}});
  EXPECT_DOUBLE_EQ(reset.scale_x, 1);
  EXPECT_DOUBLE_EQ(reset.scale_y, 1);
}

TEST_F(LocaleReplace, LeavesTheSharedTableUnchanged) {
  const LocaleTable& german = table("german");
  // A copy, so it still holds the original text if replace were to change the table.
  const locale_entry before = german.get("LEVELUP_TITLE");
  // If the German text lost its placeholder, replace would have nothing to do and the checks below
  // would pass without testing anything.
  ASSERT_NE(before.text.find("<player_level>"), std::string::npos);
  const locale_entry drawn = replace(before, "<player_level>", "7");
  EXPECT_EQ(drawn.text.find("<player_level>"), std::string::npos);
  // Looks the entry up again: the table is shared by all callers, so a level written into it would
  // appear in later lookups as well.
  EXPECT_EQ(german.get("LEVELUP_TITLE").text, before.text);
  EXPECT_DOUBLE_EQ(german.get("LEVELUP_TITLE").scale_x, before.scale_x);
}

}  // namespace
