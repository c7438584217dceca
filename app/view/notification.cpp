/*
 * Queues the notices that a reply carries and shows them one at a time as dialogs. enqueue appends
 * them to the record's queue; next takes entries from the front, decodes their payloads and calls
 * the opener for each type until one returns a dialog. Closing that dialog refreshes the bar where
 * the kind asks for it and calls next again, so the queue drains one close at a time. The openers
 * check their payload before they build anything and return null to be skipped. Weak handles to
 * the notice and to the name dialog let showing and close_open find them.
 */
#include "view/notification.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/facebook.hpp"
#include "parameter.hpp"
#include "platform/files.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::notification {

namespace {

namespace gui = assets::gui;
namespace uj = util::json;
using dialog::Dialog;
using dialog::Dim;
using dialog::detail::insert_frame;
using dialog::detail::insert_mascot;
using dialog::detail::on_release;
using dialog::detail::plain;
using dialog::detail::text;

constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kLight{0.85f, 0.85f, 0.85f, 1};
// Upper bound of the places that winner and loser accept. Together with the lower bound of 1 it
// turns away zero and negative places, which would otherwise pass winner's medal test of 3 or
// less.
constexpr std::int64_t kMaxPlacement = std::numeric_limits<std::int32_t>::max();
// The notices' mascot, on the frame's lower right corner.
constexpr platform::Point kMascot{310, 195};
// The large gem of a notice stands smaller, under the notice's two-line description.
constexpr float kNoticeGemScale = 0.6f;

// The handles are weak, so they do not keep a dialog alive; readers must lock them and also check
// closed, since a closed dialog may still exist for a while.
struct NotificationState {
  std::weak_ptr<Dialog> open;  // the notice dialog on screen
  std::weak_ptr<Dialog> name;  // the name dialog `next` opened
};

NotificationState& state() {
  return App::current().state<NotificationState>();
}

bool has_no_name(const Data& data) {
  const std::string& name = data.player.username;
  // A username of "0" counts as no name, just like an empty one.
  return name.empty() || name == "0";
}

bool open_name_dialog() {
  auto d = state().name.lock();
  return d && !d->closed();
}

// The name dialog's opener gives nothing back: the dialog it opened is the top layer's last.
void remember_name_dialog() {
  const auto& children = platform::stage().top_layer()->children();
  if (children.empty()) return;
  // Must run straight after the opener, while its dialog is still the last child. The checks on
  // type, name and closed keep some other object on top from being taken for it.
  auto d = std::dynamic_pointer_cast<Dialog>(children.back());
  if (d && d->name == "player_name" && !d->closed()) state().name = d;
}

// A null payload and a key whose value is null both count as not present; an empty string or a 0
// does count as present.
bool present(const Json* payload, const char* key) {
  return payload && !uj::field(*payload, key).is_null();
}

// What closing a dialog does besides removing it.
enum class Refresh { Bar, None };

// A notice dialog: dim layer, notification frame with X, and the close that refreshes the bar
// (for the kinds that change credits or gems) and shows the next notice.
std::shared_ptr<Dialog> open_dialog(Data& data, const HudPtr& hud, const char* name,
                                    Refresh refresh) {
  // The close callback holds the bar weakly, so a dialog does not keep an old bar alive. The
  // record is a plain pointer and must outlive the dialog.
  std::weak_ptr<hud::Hud> weak_hud = hud;
  Data* record = &data;
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, [record, weak_hud, refresh] {
    auto bar = weak_hud.lock();
    // The bar is refreshed before next runs, so a credit count-up is already under way when the
    // following notice appears. If the bar is gone, next still runs, with a null bar.
    if (refresh == Refresh::Bar && bar) bar->update();
    next(*record, bar);
  });
  d->name = name;
  d->open();
  insert_frame(*d, gui::notification::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                                     dialog.button_sound();
                                                     dialog.close();
                                                   })));
  // Replaces the handle of the notice before, so showing and close_open refer to the newest one.
  state().open = d;
  return d;
}

gui::Handler close_with_sound(const std::shared_ptr<Dialog>& d) {
  return on_release(d, [](Dialog& dialog) {
    dialog.button_sound();
    dialog.close();
  });
}

std::string number(std::int64_t v) {
  return std::to_string(v);
}

// SHARE: the post goes on while the dialog closes at once and the next notice opens.
gui::Handler share(const std::shared_ptr<Dialog>& d, std::string share_type,
                   lib::facebook::FeedEntry feed) {
  return on_release(d, [share_type, feed](Dialog& dialog) {
    // The close function is handed to the post and may be called long after the dialog has gone,
    // so it holds the dialog weakly and then does nothing.
    std::weak_ptr<Dialog> weak = std::static_pointer_cast<Dialog>(dialog.shared_from_this());
    auto close = [weak] {
      if (auto open = weak.lock()) open->close();
    };
    // The post is started while the dialog is still open, since it reads the dialog's record.
    // Closing comes last because it can open the next notice.
    lib::facebook::post(&dialog.data, share_type, feed, close);
    dialog::keyboard_remove();
    close();
  });
}

lib::facebook::FeedEntry feed_entry(std::string name, std::string caption, std::string description,
                                    std::string picture) {
  const Parameter& p = parameter();
  lib::facebook::FeedEntry f;
  f.name = std::move(name);
  f.link = p.facebook_link;
  f.caption = std::move(caption);
  f.description = std::move(description);
  f.picture = std::move(picture);
  f.actions = lib::facebook::install_actions(p.facebook_link);
  return f;
}

// The large gem or coin, at `scale` of its size, with a figure to its right.
void award_figure(Dialog& d, platform::SpritePtr sprite, std::int64_t value, float y,
                  float scale = 1) {
  // The scale changes the sprite but not the distance to the figure: a gem at x -20 has its number
  // at 120 at any scale.
  sprite->x_scale = sprite->y_scale = scale;
  sprite->play();
  d.body->insert(sprite);
  d.body->insert(plain(number(value), sprite->x + 140, y, 0, 0, parameter().hudFont, 64, kWhite));
}

}  // namespace

bool showing(NameDialog name) {
  auto d = state().open.lock();
  // An open notice counts in either case; an open name dialog counts just when the caller asks for
  // it.
  return (d && !d->closed()) || (name == NameDialog::Counts && open_name_dialog());
}

void close_open() {
  NotificationState& s = state();
  // Both handles are reset whether or not their dialog was still open, so showing answers false
  // afterwards.
  for (auto* weak : {&s.open, &s.name}) {
    if (auto d = weak->lock(); d && !d->closed()) d->close_silently();
    weak->reset();
  }
}

void enqueue(Data& data, const Json& reply) {
  Json& queue = *data.notification;
  // Anything other than an array is replaced by an empty one, because the erasing and appending
  // below need an array.
  if (!queue.is_array()) queue = Json::array();
  // The name request stays last and is asked for once.
  for (auto it = queue.begin(); it != queue.end();) {
    if (uj::get_str(*it, "type") == "player_name")
      it = queue.erase(it);
    else
      ++it;
  }
  for (const Json& entry : uj::get_arr(reply, "notification")) queue.push_back(entry);
  // Added after the new notices: a queue of general and player_name that receives an achievement
  // becomes general, achievement, player_name. Nothing is added while the name dialog is already
  // on screen.
  if (has_no_name(data) && !open_name_dialog()) queue.push_back(Json{{"type", "player_name"}});
}

void next(Data& data, const HudPtr& hud) {
  using Opener = DialogPtr (*)(Data&, const Json*, const HudPtr&);
  struct Kind {
    const char* type;
    Opener open;
  };
  static constexpr Kind kKinds[] = {
      {"general", general},         {"competition_winner", winner},
      {"competition_loser", loser}, {"achievement", achievement},
      {"recruitment", recruit},     {"incentivized_ad", incentivized_ad},
  };
  // Counts the entries read from the front but not yet erased. With an unknown type, a usable
  // general and a loser in the queue, it reaches 2 when general opens; two entries are then erased
  // and loser waits for the close.
  std::size_t taken = 0;
  auto drop_taken = [&] {
    Json& q = *data.notification;
    // The count is capped at the present size, so the erase stays in range even if the queue has
    // become shorter since the entries were read.
    if (q.is_array() && taken > 0)
      q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(std::min(taken, q.size())));
    taken = 0;
  };
  // A loop, not a call per skipped entry: a long queue of unusable entries ends at once.
  while (data.notification->is_array() && taken < data.notification->size()) {
    // A copy, because drop_taken erases the entry from the queue and a reference to it would
    // dangle.
    const Json entry = (*data.notification)[taken++];
    const std::string type = uj::get_str(entry, "type");
    if (type == "player_name") {
      // The request leaves the queue before its dialog opens, so code that runs from there does
      // not meet it a second time.
      drop_taken();
      dialog::player_name(data, hud, static_cast<int>(dialog::NameNext::Notification));
      remember_name_dialog();
      // The name dialog does not hold back the notices: the loop goes on from the new front and
      // can open one in the same call.
      continue;
    }
    Opener open = nullptr;
    for (const Kind& k : kKinds)
      if (type == k.type) open = k.open;
    if (!open) continue;
    const Json& text_data = uj::field(entry, "data");
    // The payload arrives as encoded text inside the entry. An entry whose data is not a string,
    // does not decode or is not an object is passed over like an unknown type.
    if (!text_data.is_string()) continue;
    Json payload;
    if (!util::apiClient::decode_reply(text_data.get<std::string>(), payload) ||
        !payload.is_object())
      continue;
    // A null result means the payload lacked something the kind needs; the entry stays counted as
    // taken and the loop tries the next one.
    if (open(data, &payload, hud)) {
      drop_taken();
      return;
    }
  }
  // Reached when no notice opened: the entries read on the way are removed, so they are not tried
  // again at the next call.
  drop_taken();
}

DialogPtr general(Data& data, const Json* payload, const HudPtr& hud) {
  // Checked before open_dialog, which already puts a dialog on screen; returning null after it
  // would let next open another notice over it.
  if (!present(payload, "title") || !present(payload, "message")) return nullptr;
  const Parameter& p = parameter();
  auto d = open_dialog(data, hud, "general", Refresh::None);
  d->body->insert(plain(uj::get_str(*payload, "title"), 0, -130, 540, 0, p.hudFont, 40, kWhite));
  d->body->insert(plain(uj::get_str(*payload, "message"), 0, 50, 540, 300, p.thinFont, 36, kLight));
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 110, 128, 62,
                                       close_with_sound(d)));
  return d;
}

DialogPtr winner(Data& data, const Json* payload, const HudPtr& hud) {
  if (!present(payload, "placement") || !present(payload, "gem")) return nullptr;
  // Refuses a place outside the range instead of falling back to a default, so the notice is
  // skipped rather than shown with a wrong place.
  if (!uj::has_int_in(*payload, "placement", 1, kMaxPlacement)) return nullptr;
  const Parameter& p = parameter();
  const std::int64_t placement = uj::get_int(*payload, "placement", 1);
  const std::int64_t gem = uj::get_int(*payload, "gem", 0);
  auto d = open_dialog(data, hud, "winner", Refresh::Bar);
  auto heading = text(text_entry("COMPETITIONWINNER_TITLE"), 0, -140, 0, 0, p.hudFont, 40, kWhite);
  dialog::detail::fit_width(*heading, dialog::detail::kMediumTitleWidth);
  d->body->insert(heading);
  d->body->insert(
      text(text_entry("COMPETITIONWINNER_DESCRIPTION"), 0, -85, 540, 0, p.thinFont, 36, kLight));
  // Medals exist for the first three places; any other place shows the laurel with its number.
  if (placement <= 3) {
    d->body->insert(
        gui::competition::award_notification_image(static_cast<int>(placement), -180, 40));
  } else {
    d->body->insert(gui::competition::laural_notification_image(-180, 40));
    // Inserted after the laurel at the same point, so the number lies on top of it.
    d->body->insert(plain(number(placement), -180, 40, 0, 0, p.thinFont, 40, kWhite));
  }
  award_figure(*d, gui::general::gem_large_sprite(-20, 40), gem, 40, kNoticeGemScale);
  auto post = feed_entry(text_entry("COMPETITIONWINNER_FACEBOOK_TITLE").text,
                         text_entry("COMPETITIONWINNER_FACEBOOK_CAPTION").text,
                         dialog::replaced("COMPETITIONWINNER_FACEBOOK_DESCRIPTION",
                                          "<notification_placement>", number(placement)),
                         p.assetsUrl + "/icon/competition-winner.png");
  d->body->insert(gui::general::facebook_button(text_entry("SHARE_BUTTON"), -82, 110, 164, 52,
                                                share(d, "competition_winner", post)));
  insert_mascot(*d, kMascot.x, kMascot.y, false);
  return d;
}

DialogPtr loser(Data& data, const Json* payload, const HudPtr& hud) {
  if (!present(payload, "placement")) return nullptr;
  if (!uj::has_int_in(*payload, "placement", 1, kMaxPlacement)) return nullptr;
  const Parameter& p = parameter();
  auto d = open_dialog(data, hud, "loser", Refresh::Bar);
  d->body->insert(
      text(text_entry("COMPETITIONPLAYER_TITLE"), 0, -140, 0, 0, p.hudFont, 40, kWhite));
  d->body->insert(
      text(text_entry("COMPETITIONPLAYER_DESCRIPTION"), 0, -85, 540, 0, p.thinFont, 36, kLight));
  // The laurel goes in before the number, which shares its centre and must be drawn over it.
  d->body->insert(gui::competition::laural_notification_image(0, 20));
  d->body->insert(
      plain(number(uj::get_int(*payload, "placement", 1)), 0, 20, 0, 0, p.thinFont, 40, kWhite));
  // Left of the mascot, in two lines at most.
  auto more =
      text(text_entry("COMPETITIONPLAYER_PLAYMORE"), -50, 110, 420, 0, p.thinFont, 36, kLight);
  dialog::detail::fit_height(*more, 80);
  d->body->insert(more);
  insert_mascot(*d, kMascot.x, kMascot.y, false);
  return d;
}

DialogPtr achievement(Data& data, const Json* payload, const HudPtr& hud) {
  if (!present(payload, "title") || !present(payload, "description") || !present(payload, "badge"))
    return nullptr;
  const std::string badge = uj::get_str(*payload, "badge");
  // The badge name becomes part of an image name and of the picture address of the post, so a name
  // that fails the check drops the whole notice.
  if (!platform::files::valid_name(badge)) return nullptr;
  const Parameter& p = parameter();
  const std::string title = uj::get_str(*payload, "title");
  auto d = open_dialog(data, hud, "achievement", Refresh::None);
  auto heading = text(text_entry("ACHIEVEMENTAWARD_TITLE"), 0, -140, 0, 0, p.hudFont, 40, kWhite);
  dialog::detail::fit_width(*heading, dialog::detail::kMediumTitleWidth);
  d->body->insert(heading);
  d->body->insert(gui::achievement::badge_background_image(-180, 0));
  // A badge without an image still gets its notice; the badge background then stands alone.
  if (auto image = gui::achievement::badge_image(badge, -180, 0)) d->body->insert(image);
  // The description keeps right of the badge; it and the alert keep above the share button
  // and clear of the mascot.
  auto description = plain(uj::get_str(*payload, "description"), 120, 0, 400, 0, p.thinFont, 36,
                           kLight, platform::TextAlign::Left);
  dialog::detail::fit_height(*description, 100);
  d->body->insert(description);
  auto alert = text(text_entry("ACHIEVEMENTAWARD_ALERT"), 0, 105, 0, 0, p.hudFont, 26, kWhite);
  dialog::detail::fit_width(*alert, 380);
  d->body->insert(alert);
  auto post =
      feed_entry(dialog::replaced("ACHIEVEMENT_FACEBOOK_TITLE", "<notification_title>", title),
                 text_entry("ACHIEVEMENT_FACEBOOK_CAPTION").text,
                 text_entry("ACHIEVEMENT_FACEBOOK_DESCRIPTION").text,
                 p.assetsUrl + "/icon/achievement-" + badge + ".png");
  d->body->insert(gui::general::facebook_button(text_entry("SHARE_BUTTON"), -82, 132, 164, 52,
                                                share(d, "achievement", post)));
  insert_mascot(*d, kMascot.x, kMascot.y, false);
  // The request goes out as soon as the dialog is built, not on a button press. Its callback holds
  // the record and not the dialog, so the record must outlive the request.
  Data* record = &data;
  // The reply is stored even when the dialog has closed meanwhile.
  util::apiClient::Client().player_achievement(
      p.device_id, [record](const Json& reply) { player_achievement_update(*record, reply); });
  return d;
}

DialogPtr recruit(Data& data, const Json* payload, const HudPtr& hud) {
  // Both keys are required, although the dialog itself shows just the gem count.
  if (!present(payload, "friend") || !present(payload, "gem")) return nullptr;
  const Parameter& p = parameter();
  auto d = open_dialog(data, hud, "recruit", Refresh::Bar);
  d->body->insert(text(text_entry("RECRUITMENTAWARD_TITLE"), 0, -140, 0, 0, p.hudFont, 38, kWhite));
  d->body->insert(
      text(text_entry("RECRUITMENTAWARD_DESCRIPTION"), 0, -85, 540, 0, p.thinFont, 36, kLight));
  award_figure(*d, gui::general::gem_large_sprite(-60, 35), uj::get_int(*payload, "gem", 0), 35,
               kNoticeGemScale);
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 110, 128, 62,
                                       close_with_sound(d)));
  insert_mascot(*d, kMascot.x, kMascot.y, false);
  return d;
}

DialogPtr incentivized_ad(Data& data, const Json* payload, const HudPtr& hud) {
  if (!present(payload, "credit")) return nullptr;
  const Parameter& p = parameter();
  const std::int64_t reward = uj::get_int(*payload, "reward", 0);
  // Uses Refresh::Bar, so the bar starts counting up to the player's credits once this dialog
  // closes.
  auto d = open_dialog(data, hud, "incentivized_ad", Refresh::Bar);
  // One line that ends short of the close button.
  auto heading = text(text_entry("INCENTIVIZEDAD_TITLE"), -30, -140, 540, 0, p.hudFont, 40, kWhite,
                      platform::TextAlign::Right);
  dialog::detail::fit_height(*heading, 48);
  d->body->insert(heading);
  d->body->insert(
      plain(dialog::replaced("INCENTIVIZEDAD_DESCRIPTION", "<credit_reward>", number(reward)), 0,
            -75, 600, 80, p.thinFont, 36, kLight));
  award_figure(*d, gui::general::coin_large_sprite(0, -60, 35), reward, 35);
  d->body->insert(gui::general::button(text_entry("CONTINUE_BUTTON"), "green", -82, 115, 164, 52,
                                       close_with_sound(d), 24));
  insert_mascot(*d, kMascot.x, kMascot.y, false);
  return d;
}

void player_achievement_update(Data& data, const Json& reply) {
  // Hands the list on to the player record without touching any dialog, so it can run whenever the
  // reply comes in.
  data.player.achievement_update(uj::get_arr(reply, "player_achievement"));
}

}  // namespace app::view::notification
