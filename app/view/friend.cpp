/*
 * Builds the friends panel, the dialogs for entering a code and the texts that share the player's
 * own code. The panel takes its contents from the player data once, while it is built, so the
 * caller's reload callback is the means to refresh it. Both code dialogs come from one builder:
 * Enter reads the field, the request goes out through the dialog's api, and the reply is sorted
 * into three outcomes that update the player, show an error or leave the dialog open. The current
 * error line is shared between Enter and the replies, so each new line replaces the one before.
 */
#include "view/friend.hpp"

#include <spdlog/spdlog.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/facebook.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/native_ui.hpp"
#include "platform/system_services.hpp"
#include "platform/widgets.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"
#include "view/tutorial.hpp"

namespace app::view::friend_ {

namespace gui = assets::gui;
namespace uj = util::json;
using dialog::Dialog;
using dialog::DialogPtr;
using dialog::detail::insert_frame;
using dialog::detail::on_release;
using dialog::detail::plain;
using dialog::detail::text;

namespace {

constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kLightGrey{0.9f, 0.9f, 0.9f, 1};
constexpr platform::Color kLightBlue{0.55f, 0.8f, 1, 1};
constexpr platform::Color kRed{1, 0.25f, 0.25f, 1};
constexpr float kStripHeight = 195;
constexpr float kStripY = 150;  // the strip's centre below the panel's centre
constexpr float kLift = 200;    // the add-friend content's rise while the field is edited

// The cast matters: std::isalnum is undefined for negative values other than EOF, and the bytes of
// a non-ASCII UTF-8 character are negative where char is signed.
bool alnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The dots come on top of the limit: a line of exactly ten characters stays whole, while one of
// eleven becomes ten characters plus "...".
std::string cut_line(const std::string& line) {
  if (util::functions::text_length(line) <= kLineLength) return line;
  return util::functions::cut_text(line, kLineLength) + "...";
}

// Works byte by byte on its own copy, which is enough for comparing friend codes without regard to
// case.
std::string lower_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Text content of the mail: the characters that would start markup or an entity.
std::string html_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Quotes pass unchanged, so the result may stand between tags but not inside an attribute
    // value.
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string t(const char* id) {
  return text_entry(id).text;
}

void play_button(const Data& data) {
  if (data.audio.button_press) platform::audio::play(data.audio.button_press);
}

}  // namespace

// [SECTION] texts --------------------------------------------------------------------------

std::pair<std::string, std::string> name_lines(std::string_view username) {
  const std::string name = username.empty() ? "No Name" : std::string(username);
  // Each range is a start and a length within the name. A later pair overwrites an earlier one,
  // which is how the last pair wins: "Al Bo Cy Di" ends with "Cy" and "Di".
  std::pair<std::size_t, std::size_t> upper{0, 0}, lower{0, 0};
  bool found = false;
  std::size_t i = 0;
  while (i < name.size()) {
    if (!alnum(name[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < name.size() && alnum(name[j])) ++j;
    // Just one blank joins two runs, so two blanks or a hyphen break the pair. The test on j + 1
    // keeps the look at the next character inside the string when the name ends in a blank.
    if (j + 1 < name.size() && name[j] == ' ' && alnum(name[j + 1])) {
      std::size_t k = j + 1;
      while (k < name.size() && alnum(name[k])) ++k;
      upper = {i, j - i};
      lower = {j + 1, k - j - 1};
      found = true;
      // Continues after the second run, so pairs never overlap: "Anna Maria Lopez" yields "Anna"
      // and "Maria", and "Lopez" is left without a partner.
      i = k;
    } else {
      i = j;
    }
  }
  // Without a pair the name keeps its punctuation, as in "Jean-Luc". With one, everything outside
  // the pair is dropped: "Jean-Luc Picard" gives "Luc" and "Picard".
  if (!found) return {cut_line(name), ""};
  return {cut_line(name.substr(upper.first, upper.second)),
          cut_line(name.substr(lower.first, lower.second))};
}

std::string tweet_text(const std::string& code) {
  return t("TAGLINE_DESCRIPTION") + " " + t("FRIEND_USEMYCODE") + " (" + code + ") " +
         t("FRIEND_FREEGEMS");
}

// Each text is escaped before it is joined, so the tags written here are the only markup. Escaping
// the finished string would turn those tags into visible text.
std::string mail_body(const std::string& code) {
  auto e = [](const char* id) { return html_escape(t(id)); };
  return "<html><head><title>" + e("FRIEND_USEMYCODE") + " (<b><font color=\"green\">" +
         html_escape(code) + "</font></b>) " + e("FRIEND_FREEGEMS") + "</title></head><body><p>" +
         e("FRIENDADD_EMAIL_1") + e("FRIENDADD_EMAIL_2") + e("FRIENDADD_EMAIL_3") +
         e("FRIENDADD_EMAIL_4") + "<hr>" + e("FRIENDADD_EMAIL_5") + "</p></body></html>";
}

// A reply without the field reads as "" and ends as Unknown. The error id is written for Error
// alone, so the caller's string keeps its old value in the other cases, and a null pointer is
// accepted.
AddOutcome add_outcome(const Json& reply, std::string* error_id) {
  const std::string result = uj::get_str(reply, "friend_add", "");
  if (result == "OK") return AddOutcome::Added;
  static constexpr std::pair<std::string_view, const char*> kErrors[] = {
      {"1000", "FRIENDADD_ERROR0"}, {"1001", "FRIENDADD_ERROR1"}, {"1002", "FRIENDADD_ERROR2"}};
  for (const auto& [code, id] : kErrors)
    if (result == code) {
      if (error_id) *error_id = id;
      return AddOutcome::Error;
    }
  return AddOutcome::Unknown;
}

// Any kind other than "new_friend" gets the lower position. The old line is removed before the new
// one is inserted, so the caller must store the returned line and pass it as `shown` next time, or
// two lines would overlap.
platform::TextPtr errortext(std::string_view kind, platform::Group& group,
                            const platform::TextPtr& shown, const std::string& entry_id) {
  const Parameter& p = parameter();
  if (shown) shown->remove_self();
  // An empty id gives a blank line without a locale lookup.
  const auto entry = entry_id.empty() ? locale::locale_entry{"", 1, 1} : text_entry(entry_id);
  platform::TextPtr line = kind == "new_friend"
                               ? text(entry, 0, 50, 400, 50, p.thinFont, 20, kRed)
                               : text(entry, 0, 170, 400, 80, p.thinFont, 25, kRed);
  line->name = "error_line";
  group.insert(line);
  return line;
}

// [SECTION] panel --------------------------------------------------------------------------

platform::GroupPtr item(const util::player::Friend& friend_record) {
  const Parameter& p = parameter();
  auto group = platform::display::new_group();
  group->name = "friend_item";
  group->insert(gui::friend_::icon_image(0, 0));
  // For a name without a pair the lower string is empty, and the second text is still inserted but
  // shows nothing.
  const auto [upper, lower] = name_lines(friend_record.username);
  group->insert(plain(upper, 0, 35, 140, 0, p.hudFont, 24, kWhite));
  group->insert(plain(lower, 0, 60, 140, 0, p.hudFont, 24, kWhite));
  return group;
}

panel::PanelPtr list(Data& data, panel::Reload reload, platform::Lifetime* owner) {
  const Parameter& p = parameter();
  auto panel = std::make_shared<panel::Panel>();
  panel->name = "friend_panel";
  // The panel's origin is its centre, so the left edge is negative: a screen_w of 1024 gives -512
  // + 40 = -472.
  const float left = -p.screen_w / 2 + 40;
  const std::string code = data.player.code;
  // One line over the code, made smaller where a language's label is longer.
  auto code_label = text(text_entry("FRIENDLIST_CODE"), left + 200, -150, 400, 0, p.hudFont, 34,
                         kWhite, platform::TextAlign::Left);
  dialog::detail::fit_height(*code_label, 42);
  panel->insert(code_label);
  auto code_text =
      plain(code, left + 200, -112, 400, 0, p.hudFont, 40, kLightBlue, platform::TextAlign::Left);
  code_text->name = "friend_code";
  panel->insert(code_text);
  if (tutorial::running() && tutorial::module().friends_click) {
    // The flag is cleared before the step starts, so rebuilding the panel, for example on a
    // reload, does not start the same step again.
    tutorial::module().friends_click = false;
    tutorial::steps(data, App::current().hudView(), "friends", "friends_start");
    code_text->set_color({1, 0, 0, 1});
  }
  // A missing award in the configuration reads as 0, so the description still gets a number in
  // place of its tag.
  const std::string recruiter = util::functions::commaInteger(
      uj::get_int(uj::at_path(*data.configuration, {"friend", "recruiter_award"}), "credit", 0));
  panel->insert(plain(dialog::replaced("FRIENDLIST_DESCRIPTION", "<recruiter_credit>", recruiter),
                      left + 350, -50, 700, 70, p.thinFont, 24, kLightGrey,
                      platform::TextAlign::Left));

  // The handlers below run long after this call has returned, so they capture this pointer and
  // copies of the code and callbacks. The Data object has to outlive the panel.
  Data* d = &data;
  // The confirmation opens once the post was reported, while the visit lasts.
  platform::Lifetime* confirm_owner = owner ? owner : &panel->life;
  // With no owner given, the panel's own lifetime guards the callback. The confirmation itself is
  // still tied to `owner`, which may be null.
  auto confirm = confirm_owner->guard(
      [d, owner](const Json&) { panel::close_with(owner, facebook_confirmation(*d)); });
  // Mirrors the left margin: 214 is the button width of 174 plus 40. With a screen_w of 1024 the
  // buttons run from 298 to 472.
  const float share_left = p.screen_w / 2 - 214;
  panel->insert(gui::general::facebook_button(
      text_entry("FACEBOOK_BUTTON"), share_left, -165, 174, 52,
      [d, code, confirm](const platform::TouchEvent&) {
        const Parameter& p = parameter();
        lib::facebook::FeedEntry feed;
        feed.name = dialog::replaced("RECRUITMENT_FACEBOOK_TITLE", "<player_code>", code);
        feed.link = p.facebook_link;
        feed.caption = t("RECRUITMENT_FACEBOOK_CAPTION");
        feed.description =
            dialog::replaced("RECRUITMENT_FACEBOOK_DESCRIPTION", "<player_code>", code);
        feed.picture = p.assetsUrl + "/icon/level-up.png";
        feed.actions = lib::facebook::install_actions(p.facebook_link);
        // The confirmation is handed over as a callback instead of being opened here, so it waits
        // for the result of the post.
        lib::facebook::post(d, "publish_code", feed, {}, confirm);
      },
      26));
  panel->insert(gui::general::twitter_button(
      text_entry("TWITTER_BUTTON"), share_left, -105, 174, 52,
      [d, code](const platform::TouchEvent&) {
        play_button(*d);
        platform::Popup popup;
        popup.kind = platform::PopupKind::Share;
        popup.service = "twitter";
        popup.message = tweet_text(code);
        popup.urls = {parameter().website};
        platform::system_services().show_popup(std::move(popup));
      },
      26));
  panel->insert(gui::general::email_button(
      text_entry("EMAIL_BUTTON"), share_left, -45, 174, 52,
      [d, code](const platform::TouchEvent&) {
        play_button(*d);
        platform::Popup popup;
        popup.kind = platform::PopupKind::Mail;
        popup.subject = t("FRIENDADD_EMAIL_SUBJECT");
        popup.body = mail_body(code);
        popup.body_is_html = true;
        platform::system_services().show_popup(std::move(popup));
        dialog::keyboard_remove();
      },
      26));

  // The add dialog gets its own copy of `reload`, through which it can have the list refreshed
  // after a friend was added, and it is tied to the same owner as the confirmation.
  auto open_add = [d, reload, owner](const platform::TouchEvent&) {
    play_button(*d);
    panel::close_with(owner, add(*d, reload));
  };
  const auto add_entry = text_entry("FRIENDADD_BUTTON");
  auto add_button =
      p.language == "japanese"
          ? gui::general::japanese_button(add_entry, "green", left, 5, 220, 56, open_add, 28)
          : gui::general::button(add_entry, "green", left, 5, 220, 56, open_add, 28);
  add_button->name = "friend_add_button";
  panel->insert(add_button);

  // Leaves 175 on each side for the arrows, which stand 30 beyond the strip's ends: a screen_w of
  // 1024 gives a width of 674 and arrows at -367 and 367.
  const float strip_w = p.screen_w - 350;
  panel->insert(gui::general::arrow_left_image(-strip_w / 2 - 30, kStripY));
  panel->insert(gui::general::arrow_right_image(strip_w / 2 + 30, kStripY));
  platform::ScrollViewOptions opt;
  opt.id = "friend_list";
  opt.width = strip_w;
  opt.height = kStripHeight;
  opt.y = kStripY;
  opt.vertical_scroll_disabled = true;
  opt.hide_background = true;
  auto strip = platform::widget::new_scroll_view(panel.get(), opt);
  // Starts half a step in, so each friend is centred in a slot of 150: the first at 75, the second
  // at 225.
  float x = kItemStep / 2;
  for (const auto& f : data.player.friend_) {
    auto shown = item(f);
    shown->x = x;
    // Sits 20 above the strip's middle because the name hangs below the icon: the origin is at
    // 77.5 and the lower line at 137.5 of 195.
    shown->y = kStripHeight / 2 - 20;
    strip->insert(shown);
    x += kItemStep;
  }
  return panel;
}

// [SECTION] dialogs ------------------------------------------------------------------------

namespace {

enum class CodeDialog { Add, Recruit };

// The dialog's code field: light grey text in the thin font, "done" returns dismiss.
platform::TextFieldPtr code_field(Dialog& d, float y, float height, float ios_size) {
  const Parameter& p = parameter();
  // On iOS the field is raised by 10 and uses the caller's font size. Elsewhere that size is
  // ignored and the regular size is scaled by the edit text scale.
  const bool ios = platform::device::platform_name() == "iPhone OS";
  auto field =
      platform::native::new_text_field(d.body.get(), 0, y - (ios ? 10.f : 0.f), 210, height);
  field->name = "friend_code_field";
  field->set_has_background(false);
  field->set_text_color(kLightGrey);
  field->return_key = platform::ReturnKey::Done;
  field->set_font(
      p.thinFont,
      ios ? ios_size : static_cast<float>(p.regularFontSize * util::functions::getEditTextScale()));
  return field;
}

// Sends the typed code; the reply empties the error line, then adds the friend or shows the
// error. Enter stays usable while a request is out.
void send_code(Dialog& dialog, CodeDialog kind, const std::string& code,
               std::shared_ptr<platform::TextPtr> error_line, panel::Reload reload,
               std::weak_ptr<hud::Hud> hud) {
  const char* error_kind = kind == CodeDialog::Add ? "add_friend" : "new_friend";
  // The callback holds the dialog by plain reference, so it has to stay wrapped in the dialog's
  // guard. The code and the error line are held by value, the latter as a shared pointer.
  dialog.api.friend_add(
      parameter().device_id, code, parameter().friend_check,
      dialog.guard([&dialog, kind, error_kind, error_line, reload, hud](const Json& reply) {
        *error_line = errortext(error_kind, *dialog.body, *error_line, "EMPTY_TEXT");
        // Filled by add_outcome for the Error case only; the other cases must not read it.
        std::string error_id;
        switch (add_outcome(reply, &error_id)) {
          case AddOutcome::Added: {
            util::player::Player& player = dialog.data.player;
            const Json& record = uj::field(reply, "player");
            // Checked before anything is changed, so an unusable record leaves player, friends and
            // hud as they were and the dialog open. The add dialog does not need the record and
            // skips this check.
            if (kind == CodeDialog::Recruit && !util::player::usable(record)) {
              spdlog::warn("friend: unusable /friend_add player");
              return;
            }
            // The player record goes in first and the friends list after it, so the reply's list
            // has the last word. The hud is updated after both and therefore shows the new values.
            if (kind == CodeDialog::Recruit) player.update(record);
            // A reply without a list keeps the friends known so far.
            const Json& friends = uj::field(reply, "player_friend");
            if (friends.is_array()) player.friend_update(friends);
            if (kind == CodeDialog::Recruit)
              if (auto bar = hud.lock()) bar->update();
            if (reload) reload();
            // Closing comes last, because nothing may touch the dialog or its data through this
            // reference afterwards.
            dialog.close();
            return;
          }
          case AddOutcome::Error:
            *error_line = errortext(error_kind, *dialog.body, *error_line, error_id);
            return;
          // The error line was already emptied above, so an unknown answer leaves a blank line and
          // an open dialog in which the player can try again.
          case AddOutcome::Unknown:
            return;
        }
      }));
}

// Builds both variants: the dialog is opened first, then the frame and the parts of the chosen
// kind go into its body, and last come the buttons. Positions count from the body's centre, with y
// growing downwards.
DialogPtr code_dialog(Data& data, CodeDialog kind, panel::Reload reload,
                      std::shared_ptr<hud::Hud> hud) {
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, dialog::Dim::Swallow);
  d->name = kind == CodeDialog::Add ? "friend_add" : "friend_new";
  d->open();
  insert_frame(*d, gui::friend_::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                                dialog.button_sound();
                                                dialog.close();
                                              })));
  // A shared box for the current line. Enter and each pending reply hold the same box, so
  // whichever runs next removes the line that is really on screen and not one that was replaced
  // meanwhile.
  auto error_line = std::make_shared<platform::TextPtr>();
  platform::TextFieldPtr field;
  if (kind == CodeDialog::Add) {
    // Title, description and note stand in rows of their own, clear of the close button, each
    // made smaller where a language's text would pass its row.
    auto title = text(text_entry("FRIENDADD_TITLE"), 0, -160, 0, 0, p.hudFont, 34, kWhite);
    dialog::detail::fit_width(*title, dialog::detail::kMediumTitleWidth);
    d->body->insert(title);
    auto description =
        text(text_entry("FRIENDADD_DESCRIPTION"), 0, -118, 0, 0, p.hudFont, 34, kLightGrey);
    dialog::detail::fit_width(*description, dialog::detail::kMediumTitleWidth);
    d->body->insert(description);
    auto note = text(text_entry("FRIENDADD_NOTE"), 0, -40, 560, 100, p.thinFont, 32, kLightGrey);
    dialog::detail::fit_height(*note, 100);
    d->body->insert(note);
    d->body->insert(gui::widget::code_textfield_image(0, 25));
    field = code_field(*d, 25, 42, 25);
    // The field sits in the dialog's body, so a strong pointer in its handler would make the
    // dialog keep itself alive.
    std::weak_ptr<Dialog> weak = d;
    field->on_input = d->guard([weak](const platform::TextInputEvent& ev) {
      auto dialog = weak.lock();
      if (!dialog) return;
      // The lift is always worked out from the resting position and not from the current one, so
      // repeated Began events do not add up: with a rest of 384 the body goes to 184 each time.
      const float rest = dialog->rest_y();
      if (ev.phase == platform::TextInputPhase::Began) dialog->body->y = rest - kLift;
      if (ev.phase == platform::TextInputPhase::Ended) dialog->body->y = rest;
      // Submitting on the keyboard only gives up the focus. The request is sent by the Enter
      // button alone.
      if (ev.phase == platform::TextInputPhase::Submitted) platform::set_keyboard_focus(nullptr);
    });
    *error_line = errortext("add_friend", *d->body, nullptr, "");
  } else {
    auto coin = gui::general::coin_medium_image(-230, -135);
    coin->x_scale = coin->y_scale = 0.7f;
    d->body->insert(coin);
    // The title stands between the coin and the close button, made smaller where it is long.
    auto title = text(text_entry("RECRUITMENT_TITLE"), 25, -140, 0, 0, p.hudFont, 36, kWhite);
    dialog::detail::fit_width(*title, 430);
    d->body->insert(title);
    const std::string recruit = util::functions::commaInteger(
        uj::get_int(uj::at_path(*data.configuration, {"friend", "recruit_award"}), "credit", 0));
    d->body->insert(plain(dialog::replaced("RECRUITMENT_DESCRIPTION", "<recruit_credit>", recruit),
                          0, -70, 590, 100, p.thinFont, 34, kLightGrey));
    d->body->insert(gui::widget::code_textfield_image(0, 10));
    // This variant has no lift: its handler reacts to Submitted only, and the body stays where it
    // is while the player types.
    field = code_field(*d, 10, 60, 20);
    field->on_input = [](const platform::TextInputEvent& ev) {
      if (ev.phase == platform::TextInputPhase::Submitted) platform::set_keyboard_focus(nullptr);
    };
    *error_line = errortext("new_friend", *d->body, nullptr, "");
  }

  // Enter's handler is stored in a button inside the dialog, so it keeps weak pointers and extends
  // the life of neither the field nor the hud.
  std::weak_ptr<platform::TextField> weak_field = field;
  std::weak_ptr<hud::Hud> weak_hud = hud;
  auto enter = [weak_field, kind, error_line, reload, weak_hud](Dialog& dialog) {
    // Puts the lifted body back at once instead of waiting for the field's Ended event, so an
    // error line appears with the dialog at its resting place.
    if (kind == CodeDialog::Add) {
      platform::set_keyboard_focus(nullptr);
      dialog.body->y = dialog.rest_y();
    }
    dialog.button_sound();
    auto field = weak_field.lock();
    const std::string code = field ? field->text() : "";
    // Uses the same text as the server's code "1000", so the player sees one message whether the
    // refusal comes from here or from the reply.
    if (kind == CodeDialog::Add && lower_ascii(code) == lower_ascii(dialog.data.player.code)) {
      *error_line = errortext("add_friend", *dialog.body, *error_line, "FRIENDADD_ERROR0");
      return;
    }
    send_code(dialog, kind, code, error_line, reload, weak_hud);
  };
  // A single button 148 wide starts at -74 and is thus centred.
  if (kind == CodeDialog::Add) {
    d->body->insert(gui::general::button(text_entry("ENTER_BUTTON"), "green", -74, 62, 148, 62,
                                         on_release(d, enter)));
  } else {
    // Two buttons of 220 stand evenly about the centre: Skip covers -235 to -15 and Enter 15 to
    // 235, with a gap of 30.
    d->body->insert(gui::general::button(text_entry("SKIP_BUTTON"), "blue", -235, 95, 220, 62,
                                         on_release(d, [](Dialog& dialog) {
                                           dialog.button_sound();
                                           dialog.close();
                                         })));
    d->body->insert(gui::general::button(text_entry("ENTER_BUTTON"), "green", 15, 95, 220, 62,
                                         on_release(d, enter)));
  }
  return d;
}

}  // namespace

// No hud is passed, because the Add branch of the reply handler never updates one.
DialogPtr add(Data& data, panel::Reload reload) {
  return code_dialog(data, CodeDialog::Add, std::move(reload), nullptr);
}

// Passes no reload callback; the reply handler tests for an empty one before calling it.
DialogPtr new_(Data& data, std::shared_ptr<hud::Hud> hud) {
  return code_dialog(data, CodeDialog::Recruit, nullptr, std::move(hud));
}

DialogPtr facebook_confirmation(Data& data) {
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, dialog::Dim::Swallow);
  d->name = "friend_confirmation";
  d->open();
  // One handler serves both the frame's close control and the OK button, so the two ways out
  // behave alike.
  auto close = on_release(d, [](Dialog& dialog) {
    dialog.button_sound();
    dialog.close();
  });
  insert_frame(*d, gui::general::dialog_image("medium", 0, 0, close));
  d->body->insert(text(text_entry("CODESHARE_TITLE"), 0, -110, 0, 0, p.hudFont, 36, kWhite));
  d->body->insert(
      text(text_entry("CODESHARE_DESCRIPTION"), 0, -10, 560, 120, p.thinFont, 36, kLightGrey));
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 90, 128, 62, close));
  return d;
}

}  // namespace app::view::friend_
