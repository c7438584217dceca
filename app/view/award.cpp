/*
 * Runs the dialog in which a player types a welcome code and sees what it grants. `welcome_dialog`
 * builds it and wires its buttons to `press_close` and `press_enter`; a reply then goes to
 * `answer`, which shows an error line or lets `show_award` swap the form for the award. A reply
 * may arrive after the dialog has gone, so the callbacks hold it weakly and the player record can
 * be updated without it.
 */
#include "view/award.hpp"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "assets/gui.hpp"
#include "data.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/native_ui.hpp"
#include "util/apiClient.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::award {

namespace {

namespace gui = assets::gui;
namespace uj = util::json;
using Json = nlohmann::json;

constexpr platform::Color kLightGrey{0.9f, 0.9f, 0.9f, 1};

platform::TextPtr text(const locale::locale_entry& e, float x, float y, float w, float h,
                       const std::string& font, float size, platform::Color color,
                       platform::TextAlign align = platform::TextAlign::Center) {
  auto t = gui::general::text(e, x, y, w, h, font, size, align);
  t->set_color(color);
  return t;
}

// The open dialog: the shared dialog frame with the code field on its body.
class WelcomeDialog : public dialog::Dialog {
 public:
  using Dialog::Dialog;
  // Held weakly, so the dialog does not keep the header bar alive; a bar that has gone is simply
  // not refreshed.
  std::weak_ptr<hud::Hud> hud;
  // The pieces of the entry form are kept as members so that `show_award` can take them off the
  // body.
  platform::ImagePtr field_image;
  platform::TextFieldPtr field;
  platform::TextPtr description, error_line;
  gui::LabelledButtonPtr skip, enter;
  // Set when the award is drawn and never cleared. Later replies then bypass `answer`, which would
  // otherwise draw a second award over the first.
  bool award_shown = false;

  // Only ever moves the body down. Since y grows downwards, a smaller y means the body stands
  // above its rest position.
  void lower() {
    if (body->y < rest_y()) body->y = rest_y();
  }
  void dismiss_keyboard() {
    // Focus is dropped only when this dialog's field holds it, so another field keeps its
    // keyboard.
    if (field && platform::keyboard_focus() == field.get()) platform::set_keyboard_focus(nullptr);
  }
  void show_error(std::string_view id) { error_line->set_text(text_entry(id).text); }
  void press_close();
  void press_enter();
  void answer(const Json& reply);
  void show_award(const Json& award);
};

using DialogPtr = std::shared_ptr<WelcomeDialog>;

void WelcomeDialog::press_close() {
  lower();
  dismiss_keyboard();
  button_sound();
  close();
}

void WelcomeDialog::press_enter() {
  lower();
  dismiss_keyboard();
  button_sound();
  error_line->set_text("");
  const std::string code = field ? field->text() : std::string();
  // Text equal to the WELCOMEREWARD_CODE entry counts as no code, just like an empty field, and no
  // request is sent.
  if (code.empty() || code == text_entry("WELCOMEREWARD_CODE").text) {
    show_error("WELCOMEREWARD_CODEEMPTY");
    return;
  }
  std::string upper = code;
  // Only the letters a to z change, whatever the locale: "ab-12é" is sent as "AB-12é", with the
  // bytes of the é untouched.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::weak_ptr<WelcomeDialog> weak = std::static_pointer_cast<WelcomeDialog>(shared_from_this());
  // The callback can outlive the dialog, so it cannot reach the record through it; the record
  // itself must live until the reply arrives.
  Data* record = &data;
  std::weak_ptr<hud::Hud> bar = hud;
  // Not bound to the dialog: a reply after it closed still updates the player record.
  util::apiClient::Client().welcome_reward(
      parameter().device_id, upper, [weak, record, bar](const Json& reply) {
        auto d = weak.lock();
        // Enter stays usable while a request is out, so several replies can come back. Only a
        // dialog that is still up and shows no award may handle one. `removed` is tested as well
        // because a closed dialog can still be referenced elsewhere.
        if (d && !d->removed() && !d->award_shown) {
          d->answer(reply);
          return;
        }
        // The dialog is gone or already shows an award: only
        // the player record follows the server.
        if (uj::get_obj(reply, "welcome_award").empty()) return;
        // Refusals and empty awards have returned above, so only a reply with a granted award
        // changes the record here.
        if (const Json& player = uj::field(reply, "player"); util::player::usable(player))
          record->player.update(player);
      });
}

void WelcomeDialog::answer(const Json& reply) {
  const Json& award = uj::field(reply, "welcome_award");
  if (award.is_object()) {
    show_award(award);
    if (const Json& player = uj::field(reply, "player"); util::player::usable(player))
      data.player.update(player);
    // The bar is refreshed last, once the record holds the new amounts.
    if (auto bar = hud.lock()) bar->update();
    return;
  }
  // A refusal code, as text (or as a number); anything else counts as an unknown code.
  show_error(uj::as_str(award, "") == "1001" ? "WELCOMEREWARD_ERROR1" : "WELCOMEREWARD_ERROR0");
}

void WelcomeDialog::show_award(const Json& award) {
  const Parameter& p = parameter();
  award_shown = true;
  // Must run before the field is removed and its pointer dropped, since it compares the focus with
  // that field.
  dismiss_keyboard();
  for (const platform::ObjectPtr& piece : std::initializer_list<platform::ObjectPtr>{
           description, field_image, field, skip, enter, error_line})
    if (piece) piece->remove_self();
  // With the pointer empty, `dismiss_keyboard` does nothing when the player later closes the
  // award.
  field.reset();
  body->insert(text(text_entry("WELCOMEREWARD_SUCCESS"), 0, -80, p.screenW - 100, 100, p.hudFont,
                    36, kLightGrey));

  const std::int64_t boost = uj::get_int(award, "boost_award", 0);
  const std::int64_t coins = uj::get_int(award, "credit_award", 0);
  const std::int64_t gems = uj::get_int(award, "gem_award", 0);
  // Counts the positive parts, from 0 to 3; with none, only the success line is shown.
  const int parts = (boost > 0) + (coins > 0) + (gems > 0);
  constexpr float kIconY = 30, kAmountY = 128, kUnitY = 165;
  // Columns are 210 apart and centred on x = 0: three parts stand at -210, 0 and 210, two at -105
  // and 105, one at 0. Each call of `next_x` moves on a column, so a part calls it once and keeps
  // the result.
  int column = 0;
  // One column per part: the icon, the amount under it, the unit under that.
  auto next_x = [&] { return (static_cast<float>(column++) - (parts - 1) / 2.f) * 210.f; };
  const platform::Color white{1, 1, 1, 1};
  if (boost > 0) {
    const float x = next_x();
    auto meter = gui::boost::gem_meter_sprite(x, kIconY);
    meter->x_scale = 0.8f;
    meter->y_scale = 0.7f;
    meter->play();
    body->insert(meter);
    body->insert(text({boost_duration_text(boost), 1, 1}, x, kAmountY, 0, 0, p.hudFont, 40, white));
    body->insert(text(text_entry("BOOST_TITLE"), x, kUnitY, 150, 50, p.hudFont, 40, white));
  }
  if (coins > 0) {
    const float x = next_x();
    auto coin = gui::general::coin_large_sprite(0, x, kIconY);
    coin->x_scale = coin->y_scale = 0.7f;
    coin->play();
    body->insert(coin);
    body->insert(text({util::functions::commaInteger(coins), 1, 1}, x, kAmountY, 0, 0, p.hudFont,
                      40, white));
    body->insert(text(text_entry("PROMOTION_COINS"), x, kUnitY, 200, 50, p.hudFont, 40, white));
  }
  if (gems > 0) {
    const float x = next_x();
    auto gem = gui::general::gem_large_sprite(x, kIconY);
    gem->x_scale = gem->y_scale = 0.7f;
    gem->play();
    body->insert(gem);
    body->insert(
        text({util::functions::commaInteger(gems), 1, 1}, x, kAmountY, 0, 0, p.hudFont, 40, white));
    body->insert(text(text_entry("REWARD_CURRENCY"), x, kUnitY, 200, 50, p.hudFont, 40, white));
  }
}

}  // namespace

void welcome_dialog(Data& data, std::shared_ptr<hud::Hud> hud) {
  const Parameter& p = parameter();
  auto dialog = std::make_shared<WelcomeDialog>(data, dialog::Dim::Swallow);
  dialog->name = "welcome_dialog";
  dialog->hud = hud;
  dialog->open();
  // The buttons belong to the dialog's own body, so handlers holding it strongly would form a
  // cycle and keep it alive after closing.
  std::weak_ptr<WelcomeDialog> weak = dialog;
  auto& body = *dialog->body;
  auto on_close = [weak](const platform::TouchEvent&) {
    if (auto d = weak.lock()) d->press_close();
  };
  auto on_enter = [weak](const platform::TouchEvent&) {
    if (auto d = weak.lock()) d->press_enter();
  };
  auto frame = gui::general::dialog_image("medium", 0, 0, on_close);
  body.insert(frame);
  body.insert(frame->button);
  body.insert(
      text(text_entry("WELCOMEREWARD_TITLE"), 0, -130, 600, 80, p.hudFont, 36, {1, 1, 1, 1}));
  dialog->description =
      text(text_entry("WELCOMEREWARD_DESCRIPTION"), 0, -65, 590, 100, p.thinFont, 34, kLightGrey);
  dialog::detail::fit_height(*dialog->description, 100);
  body.insert(dialog->description);

  const float field_y = 15;
  dialog->field_image = gui::widget::code_textfield_image(0, field_y);
  body.insert(dialog->field_image);
  dialog->field = platform::native::new_text_field(&body, 0, field_y, 210, 42);
  dialog->attach_text_entry(*dialog->field);

  // Starts blank; `show_error` fills it and the next press of Enter blanks it again.
  dialog->error_line = text({"", 1, 1}, 0, 60, 300, 30, p.thinFont, 20, {1, 0.25f, 0.25f, 1});
  body.insert(dialog->error_line);
  dialog->skip =
      gui::general::button(text_entry("SKIP_BUTTON"), "blue", -170, 100, 160, 62, on_close);
  dialog->enter =
      gui::general::button(text_entry("ENTER_BUTTON"), "green", 10, 100, 160, 62, on_enter);
  body.insert(dialog->skip);
  body.insert(dialog->enter);
}

// Minutes are not split into hours: 90 gives "1:30" and 3600 gives "60:00". Negative input gives
// "0:00".
std::string boost_duration_text(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // Large enough for any input: at most 18 digits of minutes, the colon, two digits of seconds and
  // the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

}  // namespace app::view::award
