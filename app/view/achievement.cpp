/*
 * Builds a horizontally scrolling strip of achievement cards and the e-mail dialog that can open
 * with it. `list` walks the catalogue, asks `card_shown` whether an entry is kept and lets `item`
 * build it; the look of a card follows the state that `card_state` reads from the player's
 * records. A usable collect reply and the reply to a submitted address both write into the shared
 * `data.player` before they call `reload`, so the cards are rebuilt from the new values.
 */
#include "view/achievement.hpp"

#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/native_ui.hpp"
#include "platform/widgets.hpp"
#include "util/json.hpp"
#include "util/player.hpp"
#include "view/dialog_detail.hpp"
#include "view/tutorial.hpp"

namespace app::view::achievement {

namespace gui = assets::gui;
namespace uj = util::json;
using dialog::Dialog;
using dialog::DialogPtr;
using dialog::detail::plain;
using dialog::detail::text;

namespace {

constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kLightGrey{0.9f, 0.9f, 0.9f, 1};
constexpr float kStripHeight = 383;

// Records are keyed by text, so id 9 is looked up as "achievement_9". A missing key and a null
// entry both give null. The pointer is borrowed from the map's entry, so callers use it at once
// and do not store it.
const Json* record_of(const util::player::Player& player, std::int64_t id) {
  auto it = player.achievement.find("achievement_" + std::to_string(id));
  return it == player.achievement.end() || !it->second ? nullptr : it->second.get();
}

}  // namespace

CardState card_state(const util::player::Player& player, std::int64_t id) {
  const Json* record = record_of(player, id);
  if (!record) return CardState::NotEarned;
  // Only a `collected` of exactly 1 counts; a record without the field reads as 0 and leaves the
  // achievement earned, with its button.
  return uj::get_int(*record, "collected", 0) == 1 ? CardState::Collected : CardState::Earned;
}

bool card_shown(const util::player::Player& player, std::int64_t id) {
  // An id other than 9 passes at the first test; the record is looked up only for id 9 when an
  // address is present.
  return id != kSubscribeId || player.email.empty() || record_of(player, id) != nullptr;
}

platform::GroupPtr item(Data& data, const Json& achievement, panel::Reload reload,
                        panel::Panel& owner) {
  // The full 64-bit range only asks for a whole `id`. Without this test, the fallback of 0 below
  // would build a card for an id the catalogue never gave.
  if (!achievement.is_object() || !uj::has_int_in(achievement, "id", INT64_MIN, INT64_MAX))
    return nullptr;
  const Parameter& p = parameter();
  const std::int64_t id = uj::get_int(achievement, "id", 0);
  const CardState state = card_state(data.player, id);
  auto card = platform::display::new_group();
  card->name = "achievement_" + std::to_string(id);
  card->insert(gui::achievement::list_background_image(0, 0));
  // A null badge is accepted: the card is then built without one.
  if (auto badge = gui::achievement::badge_image(uj::get_str(achievement, "badge"), 0, -75)) {
    badge->x_scale = badge->y_scale = 0.8f;
    card->insert(badge);
  }
  const Json& description = uj::field(achievement, "description");
  if (description.is_string())
    card->insert(plain(description.get<std::string>(), 0, 40, 165, 60, p.thinFont, 20, kWhite));

  if (state != CardState::Collected) {
    card->insert(text(text_entry("ACHIEVEMENT_AWARD"), 0, 72, 0, 0, p.boldFont, 24, kWhite));
    // Credits take precedence: an award with 50 credits and 2 gems shows the coin and 50 only.
    // With no positive credits the gem is drawn, and its amount is left out when `gem_award` is
    // not a whole number.
    const std::int64_t credits = uj::get_int(achievement, "credit_award", 0);
    if (credits > 0) {
      auto coin = gui::general::coin_default_image(-35, 100);
      coin->x_scale = coin->y_scale = 0.7f;
      card->insert(coin);
      card->insert(plain(std::to_string(credits), 20, 100, 100, 0, p.hudFont, 26, kWhite));
    } else {
      auto gem = gui::general::gem_default_image(-35, 100);
      gem->x_scale = gem->y_scale = 0.8f;
      card->insert(gem);
      if (uj::has_int_in(achievement, "gem_award", INT64_MIN, INT64_MAX))
        card->insert(plain(std::to_string(uj::get_int(achievement, "gem_award", 0)), 20, 100, 100,
                           0, p.hudFont, 26, kWhite));
    }
  }

  if (state == CardState::Collected) {
    card->insert(gui::achievement::collected_image(0, 148));
  } else if (state == CardState::Earned) {
    // The reply writes through this plain pointer, so the data record must outlive the panel whose
    // lifetime guards the callback.
    Data* d = &data;
    auto guarded = owner.life.guard([d, reload](const Json& reply) {
      // An unusable reply changes nothing; the rebuilt card offers the collect again.
      if (!util::player::usable(uj::field(reply, "player"))) {
        if (reload) reload();
        return;
      }
      // Both updates come before `reload`, because the rebuilt card takes its state from these
      // records.
      d->player.update(uj::field(reply, "player"));
      d->player.achievement_update(uj::field(reply, "player_achievement"));
      if (reload) reload();
    });
    auto collect = gui::general::button(
        text_entry("COLLECT_BUTTON"), "green", -75, 124, 150, 50,
        [d, id, guarded, api = owner.api](const platform::TouchEvent& ev) {
          auto* button = dynamic_cast<platform::Button*>(ev.target);
          // A press on a disabled button is dropped, and the button is disabled before the request
          // goes out, so a double tap sends one collect. Nothing here enables it again; `reload`
          // is expected to replace the card.
          if (button && !button->enabled()) return;
          if (d->audio.button_press) platform::audio::play(d->audio.button_press);
          if (button) button->set_enabled(false);
          api.achievement_collect(parameter().device_id, id, guarded);
        },
        26);
    collect->name = "collect";
    card->insert(collect);
  }
  return card;
}

}  // namespace app::view::achievement

namespace app::view::achievement {

panel::PanelPtr list(Data& data, panel::Reload reload, platform::Lifetime* owner) {
  const Parameter& p = parameter();
  auto panel = std::make_shared<panel::Panel>();
  panel->name = "achievement_panel";
  panel->insert(gui::general::arrow_left_image(-p.screen_w / 2 + 40, 0));
  panel->insert(gui::general::arrow_right_image(p.screen_w / 2 - 40, 0));

  platform::ScrollViewOptions opt;
  opt.id = "achievement_list";
  // The 158 held back from the screen width leaves room for the arrows, which stand 40 in from
  // each edge.
  opt.width = p.screen_w - 158;
  opt.height = kStripHeight;
  opt.vertical_scroll_disabled = true;
  opt.hide_background = true;
  auto strip = platform::widget::new_scroll_view(panel.get(), opt);

  // Cards are placed by their centres, at 100, 300, 500 and so on. `x` advances only after an
  // insert, so a skipped entry leaves no gap.
  float x = kCardStep / 2;
  const Json& catalogue = *data.achievement_list;
  if (catalogue.is_array()) {
    for (const Json& achievement : catalogue) {
      // An entry without an id reads as 0 here and passes; `item` then rejects it with null.
      if (!card_shown(data.player, uj::get_int(achievement, "id", 0))) continue;
      auto card = item(data, achievement, reload, *panel);
      if (!card) continue;
      card->x = x;
      card->y = kStripHeight / 2;
      strip->insert(card);
      x += kCardStep;
    }
  }
  // A running tutorial takes precedence, so the e-mail dialog does not open on top of its steps
  // even when the address is empty.
  if (tutorial::running())
    tutorial::steps(data, App::current().hudView(), "achievement", "achievement_start");
  else if (data.player.email.empty())
    panel::close_with(owner, email(data, reload));
  return panel;
}

DialogPtr email(Data& data, panel::Reload reload) {
  using dialog::detail::insert_frame;
  using dialog::detail::insert_mascot;
  using dialog::detail::on_release;
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, dialog::Dim::Swallow);
  d->name = "achievement_email";
  d->open();
  insert_frame(*d, gui::achievement::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                                    dialog.button_sound();
                                                    dialog.close();
                                                  })));
  d->body->insert(text(text_entry("SUBSCRIBE_TITLE"), -20, -150, 560, 0, p.hudFont, 36, kWhite,
                       platform::TextAlign::Left));
  d->body->insert(
      text(text_entry("SUBSCRIBE_DESCRIPTION"), 0, -70, 560, 120, p.thinFont, 30, kLightGrey));
  // The form's parts are held weakly, so the OK handler locks all three first and ignores the
  // press if one of them is gone.
  const dialog::detail::EmailForm form = dialog::detail::email_form(*d);
  d->body->insert(gui::general::button(
      text_entry("OK_BUTTON"), "green", dialog::detail::kEmailOk.x, dialog::detail::kEmailOk.y, 128,
      62, on_release(d, [form, reload](Dialog& dialog) {
        dialog.body->y = dialog.rest_y();
        dialog.button_sound();
        auto field = form.field.lock();
        auto error = form.error.lock();
        auto box = form.box.lock();
        if (!field || !error || !box) return;
        // Clears the message of an earlier attempt before the address is checked again.
        error->set_text(text_entry("EMPTY_TEXT").text);
        const std::string address = field->text();
        if (!dialog::email_valid(address)) {
          dialog::detail::show_email_error(*error, text_entry("SUBSCRIBE_ERROR").text);
          return;
        }
        // The box means opting in while the request carries the opposite, hence the negation: a
        // ticked box sends false. The callback holds the dialog by plain reference, so it has to
        // stay wrapped in `dialog.guard`.
        dialog.api.player_email(
            parameter().device_id, address, !box->is_on(), false,
            dialog.guard([&dialog, weak_error = form.error, address, reload](const Json& reply) {
              if (auto e = weak_error.lock()) e->set_text(text_entry("EMPTY_TEXT").text);
              if (const Json& player = uj::field(reply, "player"); util::player::usable(player))
                dialog.data.player.update(player);
              // Set after the update, so the submitted address wins over the one in the reply, and
              // before `reload`, because `list` opens this dialog again while the address is
              // empty.
              dialog.data.player.email = address;
              if (reload) reload();
              dialog.close();
            }));
      })));
  insert_mascot(*d, dialog::detail::kEmailMascot.x, dialog::detail::kEmailMascot.y, false);
  return d;
}

}  // namespace app::view::achievement
