// The award and progress dialogs: rate the app, level-up, e-mail award, boost summary, random
// gem and daily-bonus award; and the post-play queue's openers of this module.

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/facebook.hpp"
#include "parameter.hpp"
#include "platform/native_ui.hpp"
#include "platform/system_services.hpp"
#include "platform/widgets.hpp"
#include "util/event_process.hpp"
#include "util/functions.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "util/shop.hpp"
#include "view/award.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::dialog {

namespace gui = assets::gui;
namespace uj = util::json;
using namespace detail;

namespace {

constexpr platform::Color kGold{1, 0.84f, 0.2f, 1};

// Redraws the header bar if it still exists. The weak pointer makes a bar that has been destroyed
// meanwhile a silent no-op, so closing handlers can call this without checking.
void refresh(const std::weak_ptr<hud::Hud>& hud) {
  if (auto bar = hud.lock()) bar->update();
}

// A social post from a dialog: the feed entry of the share type, `on_started` as the post's
// start callback, then the keyboard is cleared at the next resume.
void social_post(Data& data, const std::string& share_type, const std::string& prefix,
                 const std::string& description, const std::string& picture,
                 std::function<void()> on_started) {
  // The title and caption come from locale ids built from `prefix`: "LEVELUP" reads
  // LEVELUP_FACEBOOK_TITLE and LEVELUP_FACEBOOK_CAPTION, so a new prefix needs both entries. The
  // description arrives as finished text because some callers must first fill in a placeholder
  // such as the player's level. `picture` is a bare file name, looked up in the icon folder under
  // the assets URL.
  const Parameter& p = parameter();
  lib::facebook::FeedEntry feed;
  feed.name = text_entry(prefix + "_FACEBOOK_TITLE").text;
  feed.link = p.facebook_link;
  feed.caption = text_entry(prefix + "_FACEBOOK_CAPTION").text;
  feed.description = description;
  feed.picture = p.assetsUrl + "/icon/" + picture;
  feed.actions = lib::facebook::install_actions(p.facebook_link);
  lib::facebook::post(&data, share_type, feed, std::move(on_started));
  keyboard_remove();
}

}  // namespace

// Gives code outside the unnamed namespace the connect post, with the same feed building and
// keyboard clearing as the posts sent from the dialogs here.
void social_post_login(Data& data, std::function<void()> on_started) {
  social_post(data, "login", "CONNECT", text_entry("CONNECT_FACEBOOK_DESCRIPTION").text,
              "bonus-collection.png", std::move(on_started));
}

// --- rate the app -----------------------------------------------------------------------

DialogPtr rate_app(Data& data) {
  // Both ways out set `rate_app_canceled` to 1, which is what lets a level-up dialog lying beneath
  // go on to close at its next press instead of offering the rating again.
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, Dim::PassThrough);
  d->name = "rate_app";
  d->open();
  insert_frame(*d, gui::achievement::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                                    dialog.button_sound();
                                                    // Set before close(), so that a level-up dialog
                                                    // underneath already sees the refusal whatever
                                                    // closing sets off.
                                                    dialog.data.rate_app_canceled = 1;
                                                    dialog.close();
                                                  })));
  auto title = text(text_entry("RATEAPP_TITLE"), 0, -120, 0, 0, p.hudFont, 40, kWhite);
  fit_width(*title, kMediumTitleWidth);
  d->body->insert(title);
  d->body->insert(
      text(text_entry("RATEAPP_DESCRIPTION"), 0, -10, 500, 180, p.thinFont, 36, kLightGrey));
  d->body->insert(gui::general::button(
      text_entry("OK_BUTTON"), "green", -64, 100, 128, 62, on_release(d, [](Dialog& dialog) {
        platform::Popup popup;
        popup.kind = platform::PopupKind::RateApp;
        popup.ios_app_id = parameter().apple_id;
        popup.android_stores = {"google", "amazon"};
        platform::system_services().show_popup(std::move(popup));
        // The dialog stays open until the server has answered, and only the reply marks the player
        // as rated. The guard is what makes capturing `dialog` by reference valid: the handler
        // runs only while the dialog lives.
        dialog.api.player_rate(parameter().device_id, dialog.guard([&dialog](const Json&) {
          // Kept on the local player as well, so the check in level_up passes at once without
          // waiting for a new player record.
          dialog.data.player.rated = 1;
          dialog.data.rate_app_canceled = 1;
          dialog.close();
        }));
      })));
  insert_mascot(*d, kMediumMascot.x, kMediumMascot.y, false);
  return d;
}

// --- level-up ---------------------------------------------------------------------------

const Json* level_game(const Data& data, std::int64_t level) {
  // Levels count from 1 and list positions from 0. With 10 slot games and 12 keno games, level 3
  // gives slot[2], while level 11 is past the slot list and gives keno[10]; level 13 gives null.
  // An entry that is not an object also falls through to the next list. `data.game_list` must be
  // set, and the returned pointer leads into it, so it is valid only until that list changes.
  if (level < 1) return nullptr;
  for (const char* list_name : {"slot", "keno"}) {
    const Json& list = uj::get_arr(*data.game_list, list_name);
    if (level <= static_cast<std::int64_t>(list.size()) &&
        list[static_cast<std::size_t>(level - 1)].is_object())
      return &list[static_cast<std::size_t>(level - 1)];
  }
  return nullptr;
}

DialogPtr level_up(Data& data, const Json& award, util::player::Player& player, OnClose on_close) {
  const Parameter& p = parameter();
  // Starts each level-up with a fresh offer: a refusal from an earlier level would otherwise
  // suppress the rating for this one too.
  data.rate_app_canceled = 0;
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, std::move(on_close));
  d->name = "level_up";
  d->open();
  // The handlers keep this address, not a copy, so they see `rated` change while the dialog is
  // open. The player must therefore outlive the dialog; the queue opener below passes the one held
  // in the shared data.
  util::player::Player* who = &player;
  // Offers the rating first to a player who has not rated; else closes and starts the boost.
  auto close_logic = [who](Dialog& dialog) {
    // An unrated player needs two presses. The first opens the rating and returns with this dialog
    // still open beneath it; leaving the rating sets the flag, so the second press gets past this
    // test and closes.
    if (who->rated != 1 && dialog.data.rate_app_canceled != 1) {
      rate_app(dialog.data);
      return;
    }
    // close() runs `on_close` before the boost starts, so the caller's follow-up comes first.
    dialog.close();
    view::boost::activate();
  };
  insert_frame(*d, gui::game::dialog_green_image(0, 0, on_release(d, [close_logic](Dialog& dialog) {
                                                   dialog.button_sound();
                                                   close_logic(dialog);
                                                 })));
  const std::string level = std::to_string(player.level);
  // The title keeps clear of the mascot on the frame's upper left corner and of the plate under it.
  auto title = plain(replaced("LEVELUP_TITLE", "<player_level>", level), 0, -192, 0, 0, p.hudFont,
                     40, kWhite);
  fit_width(*title, 430);
  d->body->insert(title);
  d->body->insert(gui::game::level_title_image(0, -125));
  d->body->insert(gui::game::level_horseshoe_image(0, -60));
  d->body->insert(plain(level, 0, -60, 0, 0, p.hudFont, 46, kGold));
  insert_mascot(*d, -340, -205, false);

  // The labels stand above the tall gem meter and the coin, the figures on them.
  constexpr float kLabelY = -50, kIconY = 60, kValueY = 120;
  d->body->insert(
      text(text_entry("LEVELUP_LIGHTNING"), -250, kLabelY, 0, 0, p.thinFont, 32, kWhite));
  auto meter = gui::boost::gem_meter_sprite(-250, kIconY);
  meter->x_scale = 0.8f;
  meter->y_scale = 0.7f;
  meter->play();
  d->body->insert(meter);
  d->body->insert(plain(award::boost_duration_text(uj::get_int(award, "boost_time", 0)), -250,
                        kValueY, 0, 0, p.hudFont, 40, kWhite));
  // The middle column is optional: past the end of both lists, or for a game without a logo, the
  // label is left out too, so it never stands over an empty space.
  if (const Json* game = level_game(data, player.level)) {
    // The middle column stands under the horseshoe: a one-line label over a smaller logo.
    if (auto logo = gui::game_list::logo_image(uj::get_str(*game, "index"), 0, kIconY + 10)) {
      auto label = text(text_entry("LEVELUP_GAME"), 0, 5, 150, 0, p.thinFont, 32, kWhite);
      fit_height(*label, 30);
      d->body->insert(label);
      logo->x_scale = logo->y_scale = 0.7f;
      d->body->insert(logo);
    }
  }
  d->body->insert(text(text_entry("LEVELUP_CREDIT"), 250, kLabelY, 0, 0, p.thinFont, 32, kWhite));
  auto coin = gui::general::coin_large_sprite(0, 250, kIconY);
  coin->play();
  d->body->insert(coin);
  d->body->insert(plain(util::functions::commaInteger(uj::get_int(award, "credits", 0)), 250,
                        kValueY, 0, 0, p.hudFont, 40, kWhite));
  d->body->insert(gui::general::facebook_button(
      text_entry("SHARE_BUTTON"), -82, 170, 164, 52,
      on_release(d,
                 [close_logic, level](Dialog& dialog) {
                   // The post's start callback can arrive after the dialog has gone, so it holds a
                   // weak pointer. It tests closed() as well, because another owner may keep the
                   // object alive after it has been removed from the stage.
                   std::weak_ptr<Dialog> weak =
                       std::static_pointer_cast<Dialog>(dialog.shared_from_this());
                   social_post(dialog.data, "level_up", "LEVELUP",
                               replaced("LEVELUP_FACEBOOK_DESCRIPTION", "<player_level>", level),
                               "level-up.png", [weak, close_logic] {
                                 // Sharing counts as a press on the close button, so an unrated
                                 // player is offered the rating here too and the dialog then stays
                                 // open.
                                 if (auto open = weak.lock(); open && !open->closed())
                                   close_logic(*open);
                               });
                 }),
      26));
  return d;
}

// --- e-mail award -----------------------------------------------------------------------

std::string email_award_list(const Json& award) {
  struct Part {
    const char* key;
    const char* name;
  };
  // Amounts of zero or below and missing keys are dropped, and each kept part brings its own
  // leading space. Credits 1000, gems 0 and boost 60 give " 1000 <credits>, 60 <boost>": two
  // parts, one comma. With nothing to award the list is an empty string.
  std::vector<std::string> parts;
  for (const Part& part :
       {Part{"credit_award", "GENERAL_CREDITS"}, Part{"gem_award", "GENERAL_GEMS"},
        Part{"boost_award", "GENERAL_BOOST"}}) {
    const std::int64_t amount = uj::get_int(award, part.key, 0);
    if (amount > 0)
      parts.push_back(" " + std::to_string(amount) + " " + text_entry(part.name).text);
  }
  std::string list;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    list += parts[i];
    if (parts.size() >= 2 && i + 1 < parts.size()) list += ",";
  }
  return list;
}

bool email_valid(const std::string& text) {
  static const std::regex kAddress("[A-Za-z0-9.%+-]+@[A-Za-z0-9.%+-]+\\.[A-Za-z0-9]{2,4}");
  return std::regex_search(text, kAddress);
}

namespace detail {

// Builds the entry part of an e-mail dialog on the body: field, error line and opt-in box. The
// caller gets the three objects it needs to read or change later and adds its own OK button, for
// which the label leaves room at `kEmailOk`.
EmailForm email_form(Dialog& d) {
  const Parameter& p = parameter();
  auto field_image = gui::widget::code_textfield_image(0, 40);
  field_image->set_width(355);
  d.body->insert(field_image);
  auto field = platform::native::new_text_field(d.body.get(), 0, 40, 345, 42);
  field->name = "email";
  field->input_type = platform::InputType::Email;
  field->set_placeholder("Email");
  // The word is set as real text besides the placeholder, so text() can return it until the player
  // types; the address check has to reject it.
  field->set_text("Email");
  d.attach_text_entry(*field);
  // One line under the field, made smaller when a language's message is wider than 400.
  auto error_line = plain("", 0, 85, 0, 0, p.thinFont, kEmailErrorSize, {1, 0.25f, 0.25f, 1});
  error_line->name = "error_line";
  d.body->insert(error_line);

  platform::SwitchOptions box;
  box.style = platform::SwitchStyle::Checkbox;
  box.id = "Checkbox";
  box.initial_on = true;
  box.x = -230;
  box.y = 125;
  auto checkbox = platform::widget::new_switch(d.body.get(), box);
  checkbox->name = "email_opt_in";
  // The label keeps to the room left of the OK button.
  auto opt_in = text(text_entry("SUBSCRIBE_EMAIL_OPT_IN"), 15, 125, 450, 0, p.boldFont, 20, kWhite,
                     platform::TextAlign::Left);
  // The label is 450 wide around x 15, so its left edge is 15 - 225 = -210. The distance from
  // there to the button's left edge is kEmailOk.x + 210, and 10 of it is kept as a gap.
  fit_width(*opt_in, kEmailOk.x + 210 - 10);
  d.body->insert(opt_in);
  return {field, error_line, checkbox};
}

void show_email_error(platform::Text& line, const std::string& message) {
  // The size is restored first because an earlier long message may have shrunk the line; without
  // this a short message after it would stay small. The fitting comes last, since it has to
  // measure the new text.
  line.set_size(kEmailErrorSize);
  line.set_text(message);
  fit_width(line, 400);
}

}  // namespace detail

DialogPtr email_award(Data& data, HudPtr, const Json& award, OnClose on_close) {
  const Parameter& p = parameter();
  if (kDebug) spdlog::info("email award: {}", award.dump());
  // X simply closes and leaves the server event in place; the event is removed only once the
  // server has replied to a submitted address.
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, std::move(on_close));
  d->name = "email_award";
  d->open();
  insert_frame(*d, gui::achievement::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                                    dialog.button_sound();
                                                    dialog.close();
                                                  })));
  auto title = text(text_entry("SUBSCRIBE_TITLE"), -20, -150, 560, 0, p.hudFont, 36, kWhite,
                    platform::TextAlign::Left);
  fit_width(*title, 540);
  d->body->insert(title);
  // The description starts under the title and ends above the field.
  auto description =
      plain(replaced("SUBSCRIBE_DESCRIPTION_PROMOTION", "<email_award>", email_award_list(award)),
            0, -45, 560, 150, p.thinFont, 32, kLightGrey);
  fit_height(*description, 150);
  d->body->insert(description);
  const EmailForm form = email_form(*d);
  // Weak pointers keep the button's handler from owning the form, so the field, line and box can
  // go with the body. The handler gives up if one of them is already gone.
  std::weak_ptr<platform::TextField> weak_field = form.field;
  std::weak_ptr<platform::Text> weak_error = form.error;
  std::weak_ptr<platform::Switch> weak_box = form.box;
  d->body->insert(gui::general::button(
      text_entry("OK_BUTTON"), "green", kEmailOk.x, kEmailOk.y, 128, 62,
      on_release(d, [weak_field, weak_error, weak_box](Dialog& dialog) {
        dialog.button_sound();
        auto field = weak_field.lock();
        auto error = weak_error.lock();
        auto box = weak_box.lock();
        if (!field || !error || !box) return;
        // Clears the message of an earlier attempt, so a corrected address does not leave the old
        // error standing while the request runs.
        error->set_text("");
        const std::string address = field->text();
        if (!email_valid(address)) {
          show_email_error(*error, text_entry("SUBSCRIBE_ERROR").text);
          return;
        }
        // The box state is sent inverted: a ticked box passes false. The dialog stays open until
        // the reply arrives.
        dialog.api.player_email(
            parameter().device_id, address, !box->is_on(), true,
            dialog.guard([&dialog, weak_error, address](const Json& reply) {
              if (auto e = weak_error.lock()) e->set_text("");
              util::player::Player& player = dialog.data.player;
              const Json& server_player = uj::field(reply, "player");
              // The server's record is taken over only when it is an object that passes usable();
              // otherwise the local player keeps its values. `email_reward` falls back to its
              // present value when the record lacks it.
              if (server_player.is_object() && util::player::usable(server_player)) {
                player.update(server_player);
                player.email_reward = static_cast<int>(
                    uj::get_int(server_player, "email_reward", player.email_reward));
              }
              // Written after the update, so the address just submitted wins over whatever the
              // record carried.
              player.email = address;
              // The event must go before close(), because close() runs `on_close` and what follows
              // from there should no longer find it.
              if (dialog.data.event_process) dialog.data.event_process->remove("email_award");
              dialog.close();
            }));
      })));
  insert_mascot(*d, kEmailMascot.x, kEmailMascot.y, false);
  return d;
}

// --- boost summary, gem award -----------------------------------------------------------

DialogPtr boost_result(Data& data, HudPtr hud, const Json& award, OnClose on_close) {
  const Parameter& p = parameter();
  // Runs before `boost_active` is read, so the test below sees the state as init leaves it.
  view::boost::init(data);
  if (data.player.boost_active == 1) {
    // No dialog exists to report its closing, so the callback is run here; without it the
    // post-play queue would wait for a close that never comes. Null tells the caller that nothing
    // was opened.
    if (on_close) on_close();
    return nullptr;
  }
  std::weak_ptr<hud::Hud> bar = hud;
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, std::move(on_close));
  d->name = "boost_result";
  d->open();
  // Shared by X and a completed purchase. The bar is brought up to date before close(), so it is
  // already current when `on_close` leads on to the next step.
  auto closing = [bar](Dialog& dialog) {
    refresh(bar);
    dialog.close();
  };
  insert_frame(*d, gui::game::dialog_blue_image(0, 0, on_release(d, [closing](Dialog& dialog) {
                                                  dialog.button_sound();
                                                  closing(dialog);
                                                })));
  // A little smaller than its own size, so that it stands between the title and the banner.
  auto gem = gui::general::gem_large_sprite(0, -90);
  gem->x_scale = gem->y_scale = 0.85f;
  gem->play();
  d->body->insert(gem);
  // A nonzero result shows the player's whole `boost_gem` count, not a figure from the award, and
  // shifts the gem left to make room for it. Zero leaves the gem centred under a plain title.
  if (uj::get_int(award, "result", 0) != 0) {
    auto title = text(text_entry("BOOSTSUMMARY_TITLE"), 0, -195, 0, 0, p.hudFont, 40, kWhite);
    fit_width(*title, 600);
    d->body->insert(title);
    gem->x -= 50;
    // The figure starts right of the gem, however many digits it has.
    auto figure = plain(std::to_string(data.player.boost_gem), 0, -90, 0, 0, p.hudFont, 84, kWhite,
                        platform::TextAlign::Left);
    figure->anchor_x = 0;
    // With its anchor at the left edge, the figure starts half the drawn gem's width plus 10 right
    // of the gem's centre. Were the gem 200 wide, that would be -50 + 85 + 10 = 45, leaving 380 -
    // 45 = 335 for the digits. The scale must be set before this sum.
    figure->x = gem->x + gem->content_width() * gem->x_scale / 2 + 10;
    fit_width(*figure, 380 - figure->x);
    d->body->insert(figure);
  } else {
    d->body->insert(text(text_entry("GEMAWARD_TITLE"), 0, -190, 0, 0, p.hudFont, 40, kWhite));
  }
  // The banner holds its title over one row: the bolt, the duration, the tagline and the price.
  constexpr float kRowY = 115;
  d->body->insert(gui::boost::banner_image(0, 90));
  auto lightning = text(text_entry("BOOSTSUMMARY_LIGHTNING"), 0, 25, 0, 0, p.hudFont, 36, kWhite);
  fit_width(*lightning, 560);
  d->body->insert(lightning);
  d->body->insert(gui::boost::bolt_flash_image(-200, kRowY));
  d->body->insert(plain("1:00", -75, kRowY, 0, 0, p.hudFont, 50, kWhite));
  auto tagline = text(text_entry("BOOSTSUMMARY_TAGLINE"), 97, kRowY, 185, 0, p.thinFont, 32, kWhite,
                      platform::TextAlign::Left);
  fit_height(*tagline, 110);
  d->body->insert(tagline);
  // Without a boost product in the record the banner simply has no price button, and X remains the
  // way out.
  if (const Json* prod = product(data, "boost")) {
    const std::string id = uj::get_str(*prod, "id");
    auto price = gui::general::button(
        {uj::get_str(*prod, "price_view"), 1, 1}, "green", 198, kRowY - 31, 138, 62,
        on_release(d, [hud, id, closing](Dialog& dialog) {
          std::weak_ptr<Dialog> weak = std::static_pointer_cast<Dialog>(dialog.shared_from_this());
          // This is one shared slot, so assigning it replaces the callback of an earlier store or
          // dialog. It has to be set before purchase() starts. The boost is activated even if this
          // dialog was closed while the purchase ran; only the closing depends on it still being
          // open.
          util::shop::transaction_complete() = [weak, closing] {
            if (auto open = weak.lock(); open && !open->closed()) closing(*open);
            view::boost::activate();
          };
          util::shop::purchase(dialog.data, hud, id);
        }));
    price->name = "price";
    d->body->insert(price);
  }
  insert_mascot(*d, -360, 175, true);
  return d;
}

DialogPtr gem_result(Data& data, HudPtr hud, std::int64_t gems, OnClose on_close) {
  const Parameter& p = parameter();
  std::weak_ptr<hud::Hud> bar = hud;
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, std::move(on_close));
  d->name = "gem_result";
  d->open();
  // One handler serves both X and OK, so the two always lead the same way: on to the boost store
  // with no boost running, otherwise a normal close.
  auto press = on_release(d, [bar, hud](Dialog& dialog) {
    dialog.button_sound();
    refresh(bar);
    if (dialog.data.player.boost_active == 0) {
      // The boost store takes the close callback: the queue moves on when it closes.
      OnClose next = std::move(dialog.on_close);
      // A moved-from std::function may still hold something, so it is emptied explicitly. Together
      // with close_silently() this ensures the callback runs once, from the boost store, and not
      // already here.
      dialog.on_close = nullptr;
      dialog.close_silently();
      boost(dialog.data, bar.lock(), std::move(next));
      return;
    }
    dialog.close();
  });
  insert_frame(*d, gui::game::dialog_blue_image(0, 0, press));
  // The gem, smaller than its own size, under the title with the figure to its right.
  auto gem = gui::general::gem_large_sprite(-60, -110);
  gem->x_scale = gem->y_scale = 0.6f;
  gem->play();
  d->body->insert(gem);
  auto figure =
      plain(std::to_string(gems), 0, -110, 0, 0, p.hudFont, 84, kWhite, platform::TextAlign::Left);
  figure->anchor_x = 0;
  // Same placing as in the boost summary: the left edge of the figure follows the scaled gem, and
  // the digits shrink to end by x 380.
  figure->x = gem->x + gem->content_width() * gem->x_scale / 2 + 10;
  fit_width(*figure, 380 - figure->x);
  d->body->insert(figure);
  struct Line {
    const char* id;
    float size, y, width;  // the widest it is drawn: the lower lines pass the mascot
  };
  for (const Line& line :
       {Line{"BONUS_BRIMVALEGEM_TITLE", 50, -205, 600},
        Line{"BONUS_BRIMVALEGEM_BODY1", 40, -20, 500}, Line{"BONUS_BRIMVALEGEM_BODY2", 40, 20, 500},
        Line{"BONUS_BRIMVALEGEM_BODY3", 28, 55, 500},
        Line{"BONUS_BRIMVALEGEM_BODY4", 28, 85, 500}}) {
    auto t = text(text_entry(line.id), 0, line.y, 0, 0, p.hudFont, line.size, kWhite);
    fit_width(*t, line.width);
    d->body->insert(t);
  }
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -69, 130, 138, 62, press));
  insert_mascot(*d, -375, 200, true);
  return d;
}

// --- daily-bonus award ------------------------------------------------------------------

DialogPtr loginAward(Data& data, HudPtr hud, const Json& award) {
  const Parameter& p = parameter();
  std::weak_ptr<hud::Hud> bar = hud;
  // Takes no close callback, as this dialog is not opened through the post-play queue.
  auto d = std::make_shared<Dialog>(data, Dim::Swallow);
  d->name = "loginAward";
  d->open();
  auto closing = [bar](Dialog& dialog) {
    refresh(bar);
    dialog.close();
  };
  auto frame = gui::bonus::dialog_image(0, 0, on_release(d, [closing](Dialog& dialog) {
                                          dialog.button_sound();
                                          closing(dialog);
                                        }));
  insert_frame(*d, frame);
  // The frame is centred on the body, so its top edge is minus half its height. For a frame 500
  // high that is -250, which puts the title at -184 and the description at -100; both follow if
  // the image changes.
  const float top = -frame->height() / 2;
  d->body->insert(text(text_entry("BONUS_TITLE"), 0, top + 66, 0, 0, p.hudFont, 40, kWhite));
  d->body->insert(plain(replaced("BONUS_DESCRIPTION", "<time>",
                                 util::functions::time_to_text(
                                     static_cast<double>(uj::get_int(award, "time_total", 0)))),
                        0, top + 150, 650, 100, p.thinFont, 36, kWhite));
  auto coin = gui::general::coin_large_sprite(0, -90, 50);
  coin->play();
  d->body->insert(coin);
  d->body->insert(plain(util::functions::commaInteger(uj::get_int(award, "credits", 0)), 30, 50, 0,
                        0, p.hudFont, 60, kWhite, platform::TextAlign::Left));
  d->body->insert(gui::general::facebook_button(
      text_entry("SHARE_BUTTON"), -82, 140, 164, 52,
      on_release(d,
                 [closing](Dialog& dialog) {
                   // As in the level-up dialog, a late start callback must neither keep the dialog
                   // alive nor close it twice. Here it closes directly, with no rating offer in
                   // between.
                   std::weak_ptr<Dialog> weak =
                       std::static_pointer_cast<Dialog>(dialog.shared_from_this());
                   social_post(dialog.data, "bonus_collect", "BONUS",
                               text_entry("BONUS_FACEBOOK_DESCRIPTION").text,
                               "bonus-collection.png", [weak, closing] {
                                 if (auto open = weak.lock(); open && !open->closed())
                                   closing(*open);
                               });
                 }),
      26));
  insert_mascot(*d, 330, 150, false);
  return d;
}

// --- queue openers ----------------------------------------------------------------------

void detail::register_openers() {
  namespace gp = util::game_process;
  // The names are the keys under which the queue finds its openers. Each opener passes `r.close`
  // on as the dialog's close callback, so the queue learns when it may continue; an opener that
  // drops it would stall the queue.
  gp::register_opener("level_up", [](const gp::Request& r) -> gp::Opened {
    return level_up(r.data, uj::get_obj(r.item, "award"), r.data.player, r.close);
  });
  gp::register_opener("boost_result", [](const gp::Request& r) -> gp::Opened {
    return boost_result(r.data, r.hud_view, uj::get_obj(r.item, "award"), r.close);
  });
  // Here "award" is a plain number of gems, while the level-up and boost openers read an object
  // under the same key.
  gp::register_opener("gem_result", [](const gp::Request& r) -> gp::Opened {
    return gem_result(r.data, r.hud_view, uj::get_int(r.item, "award", 0), r.close);
  });
  gp::register_opener("email_award", [](const gp::Request& r) -> gp::Opened {
    return email_award(r.data, r.hud_view, uj::get_obj(r.item, "email_award"), r.close);
  });
  gp::register_opener("hilo", [](const gp::Request& r) -> gp::Opened {
    return hilo_intro(r.data, r.hud_view, uj::get_int(r.item, "win", 0), r.close);
  });
}

}  // namespace app::view::dialog
