/*
 * Turns two constant tables, the tutorial's steps and the controls they highlight, into a fresh
 * list of self-contained step records. Building goes row by row: a step's texts are looked up, its
 * skip and continue settings filled in, and the control row with the same step name, if there is
 * one, is merged into it. Control positions are stored as linear formulas and worked out against
 * the screen geometry only while the list is built. The one state kept between calls is a small
 * per-App record holding the bottom offset and the caller's pointer.
 */
#include "view/tutorial_data.hpp"

#include <array>
#include <string_view>

#include "app.hpp"
#include "parameter.hpp"

namespace app::view::tutorial_data {

namespace {

// A step of the script as data; "" stands for none.
struct StepRow {
  // The rows are filled by position, so these four names must stay in this order. `actual_type` is
  // the step's own name and the key that kButtons is matched on; the other two types name steps to
  // go to. A next step may lie in another view: friends_continue leads to achievement_start.
  std::string_view view, actual_type, next_type, skip_to_type;
  // Independent of `next_type`: store_finish shows Continue with no next step, while slot_linebet
  // has a next step and no Continue.
  bool continue_visible;
  std::string_view label;
  // Plain numbers copied straight into the step's box, unlike a button's position, which is a Lin
  // and follows the geometry.
  float x, y, width, height;
};

// clang-format off
constexpr std::array<StepRow, 40> kSteps = {{
    {"bayrunner", "slot_start", "slot_linebet", "slot_linebet_start", true, "TUTORIAL_SLOTS1_STEP1", 0, 0, 500, 135},
    {"bayrunner", "slot_linebet", "slot_linebet_1more", "slot_linebet_start", false, "TUTORIAL_SLOTS1_STEP2", 0, 0, 500, 180},
    {"bayrunner", "slot_linebet_1more", "slot_linebet_2more", "slot_linebet_start", false, "TUTORIAL_SLOTS1_STEP3", 0, 0, 500, 120},
    {"bayrunner", "slot_linebet_2more", "slot_spin_1", "slot_linebet_start", false, "TUTORIAL_SLOTS1_STEP4", 0, 0, 500, 120},
    {"bayrunner", "slot_spin_1", "slot_linebet_start", "", false, "TUTORIAL_SLOTS1_STEP6", 0, 0, 500, 100},
    {"bayrunner", "slot_linebet_start", "slot_linebet_click1", "slot_increase_decrease", true, "TUTORIAL_SLOTS1_STEP7", 0, 0, 500, 120},
    {"bayrunner", "slot_linebet_click1", "slot_linebet_click2", "slot_increase_decrease", false, "TUTORIAL_SLOTS1_STEP8", 0, 0, 500, 120},
    {"bayrunner", "slot_linebet_click2", "slot_spin_2", "slot_increase_decrease", true, "TUTORIAL_SLOTS1_STEP9", 0, 0, 500, 175},
    {"bayrunner", "slot_spin_2", "slot_increase_decrease", "", false, "TUTORIAL_SLOTS1_STEP10", 0, 0, 500, 120},
    {"bayrunner", "slot_increase_decrease", "slot_auto_spin", "slot_lobby", true, "TUTORIAL_SLOTS1_STEP11", 0, 0, 500, 220},
    {"bayrunner", "slot_auto_spin", "slot_auto_spin_continue", "", false, "TUTORIAL_SLOTS1_STEP12", 0, 0, 500, 120},
    {"bayrunner", "slot_auto_spin_continue", "slot_lobby", "", true, "TUTORIAL_SLOTS1_STEP13", 0, 0, 500, 240},
    {"bayrunner", "slot_lobby", "", "", false, "TUTORIAL_SLOTS1_STEP14", 0, 0, 500, 170},
    {"lobby", "lobby_start", "lobby_continue", "", true, "TUTORIAL_LOBBY_STEP1", 0, 0, 500, 210},
    {"lobby", "lobby_continue", "lobby_finish", "", true, "TUTORIAL_LOBBY_STEP2", 0, 0, 500, 120},
    {"lobby", "lobby_finish", "", "", false, "TUTORIAL_LOBBY_STEP3", 0, 0, 500, 80},
    {"profile", "profile_start", "profile_continue", "", true, "TUTORIAL_PROFILE_STEP1", 0, 80, 530, 210},
    {"profile", "profile_continue", "", "", false, "TUTORIAL_PROFILE_STEP2", 0, 30, 530, 120},
    {"friends", "friends_start", "friends_continue", "", true, "TUTORIAL_FRIENDS_STEP1", 30, 70, 530, 235},
    {"friends", "friends_continue", "achievement_start", "", false, "TUTORIAL_FRIENDS_STEP2", 0, 0, 530, 140},
    {"achievement", "achievement_start", "achievement_continue", "achievement_finish", true, "TUTORIAL_ACHIEVEMENT_STEP1", 0, 0, 530, 185},
    {"achievement", "achievement_continue", "achievement_finish", "achievement_finish", true, "TUTORIAL_ACHIEVEMENT_STEP2", 0, 0, 530, 260},
    {"achievement", "achievement_finish", "", "", false, "TUTORIAL_ACHIEVEMENT_STEP3", 0, 0, 530, 130},
    {"lobby2", "lobby2_start", "slots2_start", "", false, "TUTORIAL_LOBBY2_STEP1", 0, 30, 530, 90},
    {"lobby2", "slots2_start", "", "", false, "TUTORIAL_SLOTS2_STEP1", -50, 0, 530, 230},
    {"meadow", "meadow_begin", "meadow_max", "", true, "TUTORIAL_MEADOW_STEP0", 0, 0, 530, 200},
    {"meadow", "meadow_max", "meadow_spin", "", false, "TUTORIAL_MEADOW_STEP1", 0, 0, 530, 250},
    {"meadow", "meadow_spin", "meadow_boost", "", false, "TUTORIAL_MEADOW_STEP2", 0, 0, 530, 100},
    {"meadow", "meadow_boost", "meadow_boost_start", "", false, "TUTORIAL_MEADOW_STEP3", 0, 0, 530, 160},
    {"meadow", "meadow_boost_start", "meadow_boost_continue", "", true, "TUTORIAL_BOOST_STEP1", 0, 0, 530, 200},
    {"meadow", "meadow_boost_continue", "", "", true, "TUTORIAL_BOOST_STEP2", 0, -90, 530, 175},
    {"meadow", "meadow_boost_finish", "store_start", "", false, "TUTORIAL_BOOST_STEP3", 0, 0, 530, 120},
    {"meadow", "store_start", "store_continue", "", true, "TUTORIAL_STORE_STEP1", 0, 40, 530, 150},
    {"meadow", "store_continue", "store_finish", "", true, "TUTORIAL_STORE_STEP2", -100, 0, 530, 280},
    {"meadow", "store_finish", "", "", true, "TUTORIAL_STORE_STEP3", 0, 90, 530, 150},
    {"giftcards", "meadow_back_giftcards", "", "", false, "TUTORIAL_GIFTCARDS_STEP0", 0, 0, 530, 90},
    {"giftcards", "meadow_back_lobby", "", "", false, "TUTORIAL_GIFTCARDS_STEP_BACK", 0, 0, 530, 90},
    {"giftcards", "giftcards_continue", "giftcards_finish", "", false, "TUTORIAL_GIFTCARDS_STEP1", -100, 0, 530, 250},
    {"giftcards", "giftcards_finish", "tutorial_finish", "", true, "TUTORIAL_GIFTCARDS_STEP2", 0, 0, 530, 130},
    {"giftcards", "tutorial_finish", "", "", false, "TUTORIAL_FINAL", 0, 0, 530, 150},
}};
// clang-format on

// A position as c + r x game_r + l x game_l + t x game_t + b x B.
struct Lin {
  // Rows rely on this order and on the zero defaults: {-200} is the constant -200, and {-560, 1}
  // means game_r - 560. All five are floats, so swapping two would still compile and silently move
  // the controls.
  float c = 0, r = 0, l = 0, t = 0, b = 0;
};

// A highlighted control; `title` is the label's text id of a highlight button, the upper label
// of a meadow console button (with `title_down` the lower), else "".
struct ButtonRow {
  // `actual_type` names the step the control belongs to. No two rows share one, so a step
  // highlights at most one control.
  std::string_view actual_type, section, type, title, title_down, color;
  Lin x, y;
  // Zero in the console_button and game_list_button rows; only the highlight and meadow console
  // rows carry a size.
  float width, height;
  // "" becomes no action at all, as for friends_start, whose control is only shown while Continue
  // leads on.
  std::string_view action;
};

// With game_r 960 and game_l -40, kBetX gives 185 - 480 = -295, kSpinX gives -135 + 480 = 345 and
// kLinesX gives 345 - 480 + 10 = -125.
constexpr Lin kBetX{185, -0.5f}, kSpinX{-135, 0.5f}, kLinesX{345, -0.5f, -0.25f};
// The zeros skip r, l and t to reach b, whose factor -1 subtracts the bottom offset: with B at 20,
// kConsoleY gives 210 and kTabY 235.
constexpr Lin kConsoleY{230, 0, 0, 0, -1}, kMeadowY{229, 0, 0, 0, -1}, kTabY{255, 0, 0, 0, -1};
// kBarY takes off only about a third of the offset: with game_t 0 and B 50 it gives -232 - 17 =
// -249.
constexpr Lin kBackX{0, -0.5f, 0.5f}, kTopY{-315, 0, 0, 1}, kBarY{-232, 0, 0, 1, -0.34f};

// clang-format off
constexpr std::array<ButtonRow, 24> kButtons = {{
    {"slot_linebet", "console_button", "bet", "", "", "", kBetX, kConsoleY, 0, 0, "linebet"},
    {"slot_linebet_1more", "console_button", "bet", "", "", "", kBetX, kConsoleY, 0, 0, "linebet"},
    {"slot_linebet_2more", "console_button", "bet", "", "", "", kBetX, kConsoleY, 0, 0, "linebet"},
    {"slot_spin_1", "console_button", "spin", "", "", "", kSpinX, kConsoleY, 0, 0, "spin"},
    {"slot_linebet_click1", "console_button", "payline", "", "", "", kLinesX, kConsoleY, 0, 0, "lines"},
    {"slot_linebet_click2", "console_button", "payline", "", "", "", kLinesX, kConsoleY, 0, 0, "lines_max"},
    {"slot_spin_2", "console_button", "spin", "", "", "", kSpinX, kConsoleY, 0, 0, "spin"},
    {"slot_increase_decrease", "console_button", "bet", "", "", "", kBetX, kConsoleY, 0, 0, "linebet_many"},
    {"slot_auto_spin", "console_button", "spin_auto", "", "", "", kSpinX, kConsoleY, 0, 0, "auto"},
    {"slot_lobby", "highlight_button", "", "BACK_BUTTON", "", "blue", kBackX, kTopY, 148, 62, "back"},
    {"lobby_finish", "highlight_button", "", "PROFILE_BUTTON", "", "blue", kBackX, kBarY, 148, 62, "profile"},
    {"profile_continue", "highlight_button", "", "PROFILE_FRIEND", "", "blue", {-200}, kTabY, 170, 62, "friend"},
    {"friends_start", "console_button", "code", "", "", "", {20, -0.5f, 0.4f}, {-120}, 0, 0, ""},
    {"friends_continue", "highlight_button", "", "PROFILE_ACHIEVEMENT", "", "blue", {0}, kTabY, 170, 62, "achievement"},
    {"achievement_finish", "highlight_button", "", "BACK_BUTTON", "", "blue", kBackX, kBarY, 148, 62, "back"},
    {"lobby2_start", "game_list_button", "slot-button", "", "", "", {380, -0.5f, 0.5f}, {-80}, 0, 0, "slot_list"},
    {"slots2_start", "game_list_button", "meadowslots", "", "", "", {-122, 0.5f, 1.5f}, {71}, 0, 0, "meadowRelease"},
    {"meadow_max", "meadow_console_button", "meadow_bet_max", "MEADOW_MAX_BUTTON", "MEADOW_BET_BUTTON", "", {-287, 0.5f}, kMeadowY, 70, 77, "meadow_max_press"},
    {"meadow_spin", "meadow_console_button", "meadow_spin", "MEADOW_SPIN_BUTTON", "MEADOW_AUTO_BUTTON", "", {-222, 0.5f}, kMeadowY, 167, 77, "meadow_spin_press"},
    {"meadow_boost", "console_button", "boost", "", "", "", {-560, 1}, {-240, 0, 0, 0, -1}, 0, 0, "boost_press"},
    {"meadow_boost_finish", "highlight_button", "", "STORE_BUTTON", "", "green", {-180, 0.5f, -0.5f}, kTopY, 155, 62, "openStoreDialog"},
    {"meadow_back_giftcards", "console_button", "back", "", "", "", {10, -0.5f, 0.37f}, {-150}, 0, 0, "category_return"},
    {"giftcards_continue", "game_list_button", "gift-cards-button", "", "", "", {-180, 0.5f, 1.5f}, {61}, 0, 0, "giftCardsRelease"},
    {"tutorial_finish", "highlight_button", "", "PLAY_BUTTON", "", "blue", {-74}, {80}, 148, 62, "tutorial_finish"},
}};
// clang-format on

// The bottom offset, taken once when the script is first asked for, and the tutorial handed in.
struct Module {
  std::optional<float> B;
  const void* tutorial = nullptr;
};

std::optional<std::string> text_or_none(std::string_view s) {
  // The conversion is spelled out because std::string is not built implicitly from a string_view.
  return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

}  // namespace

// Every call builds a new list whose strings are copies, so the caller owns it and may change it
// without touching the tables. Texts and the game_r, game_l and game_t terms are read afresh each
// time, while the bottom offset stays as the first call found it.
std::vector<tutorial_step> init(const void* tutorial) {
  const Parameter& p = parameter();
  Module& m = App::current().state<Module>();
  // Being optional, B can tell "not taken yet" from an offset of 0, which is a valid value and is
  // kept too.
  if (!m.B) m.B = p.game_b - p.screen_h;
  // Replaced at every call, so a call without an argument sets it back to null.
  m.tutorial = tutorial;
  const float B = *m.B;
  // Captures p and B by reference, so it must not outlive this call.
  const auto at = [&](const Lin& v) {
    return v.c + v.r * p.game_r + v.l * p.game_l + v.t * p.game_t + v.b * B;
  };

  std::vector<tutorial_step> list;
  list.reserve(kRecordCount);
  // The array's size is fixed at 40: an extra row does not compile, but a removed one leaves an
  // all-empty row that becomes a blank step here. Change that size and kRecordCount together with
  // the rows.
  for (const StepRow& row : kSteps) {
    // Made anew for each row, so a step without a control keeps the default hidden button rather
    // than the previous step's.
    tutorial_step s;
    s.view = row.view;
    s.actual_type = row.actual_type;
    s.next_type = text_or_none(row.next_type);
    s.label_id = row.label;
    s.label = text_entry(row.label);
    s.box = {row.x, row.y, row.width, row.height};
    // Skip is visible exactly when it has a target: slot_start offers slot_linebet_start,
    // slot_spin_1 offers nothing.
    s.skip_button = {!row.skip_to_type.empty(), text_or_none(row.skip_to_type)};
    s.continue_button = {row.continue_visible};
    for (const ButtonRow& b : kButtons) {
      // A step name misspelt in kButtons raises no error; its control would simply never appear.
      // The loop does not stop at a match, so a second row for one step would overwrite the first.
      if (b.actual_type != row.actual_type) continue;
      StepButton& sb = s.button;
      sb.visibility = true;
      sb.section = b.section;
      sb.type = b.type;
      sb.color = b.color;
      // The section decides what the row's titles mean. The two remaining kinds have no label, so
      // their title fields stay empty and `type` names their image.
      if (b.section == "highlight_button") {
        sb.title_id = b.title;
        sb.title = text_entry(b.title);
      } else if (b.section == "meadow_console_button") {
        sb.title_up = text_entry(b.title);
        sb.title_down = text_entry(b.title_down);
      }
      // Resolved to a plain number here, so a list already built does not follow later geometry
      // changes.
      sb.x = at(b.x);
      sb.y = at(b.y);
      sb.width = b.width;
      sb.height = b.height;
      sb.onRelease = text_or_none(b.action);
    }
    list.push_back(std::move(s));
  }
  // Brings the list to the 41 records that kRecordCount states.
  list.emplace_back();  // the empty record, which matches no step
  return list;
}

}  // namespace app::view::tutorial_data
