// The redeem form and the delivery dialog.
//
// [SECTION] form
// [SECTION] delivery dialog

#include "view/card_final.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/kochava.hpp"
#include "parameter.hpp"
#include "platform/device.hpp"
#include "platform/native_ui.hpp"
#include "platform/prefs.hpp"
#include "platform/widgets.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "util/shop.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"
#include "view/reward.hpp"
#include "view/reward_detail.hpp"

namespace app::view::card_final {

namespace gui = assets::gui;
namespace uj = util::json;
using dialog::Dialog;
using dialog::DialogPtr;
using reward::detail::state;

namespace {

constexpr platform::Color kLightGrey{0.9f, 0.9f, 0.9f, 1};
constexpr platform::Color kRed{1, 0.2f, 0.2f, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};

// Where each field lies on the form body, and the frame picture under it.
struct FieldPlace {
  float x, y;
  gui::ImagePtr (*frame)(float, float);
};
// Entry i belongs to kFields[i]; card_final and make_field use one index for both tables, so
// reordering one means reordering the other.
constexpr std::array<FieldPlace, 8> kPlaces = {{
    {-200, -45, gui::widget::name_textfield_image},
    {50, -45, gui::widget::name_textfield_image},
    {-82, 10, gui::widget::address_textfield_image},
    {-213, 65, gui::widget::city_textfield_image},
    {-40, 65, gui::widget::state_textfield_image},
    {95, 65, gui::widget::zipcode_textfield_image},
    {-200, 120, gui::widget::name_textfield_image},
    {50, 120, gui::widget::name_textfield_image},
}};

// The translated placeholder has three uses: it is the hint, it marks a field as not filled in,
// and it is the key of the saved value. A value saved under another language's text is therefore
// not found.
std::string placeholder_of(std::size_t i) {
  return text_entry(kFields[i].placeholder).text;
}

Data& session() {
  return state().data ? *state().data : App::current().make_data();
}

DialogPtr open_dialog(const std::string& name) {
  auto d = std::make_shared<Dialog>(session(), dialog::Dim::Swallow);
  d->name = name;
  d->open();
  return d;
}

// A handler that runs `fn` while the dialog is open.
const auto& while_open = dialog::detail::on_release;

platform::TextPtr label(const gui::Entry& entry, float x, float y, float w, float h, float size,
                        platform::Color color,
                        platform::TextAlign align = platform::TextAlign::Center) {
  auto t = gui::general::text(entry, x, y, w, h, parameter().boldFont, size, align);
  t->set_color(color);
  return t;
}

// A text whose left edge stands at x.
platform::TextPtr left_label(const gui::Entry& entry, float x, float y, float w, float size,
                             platform::Color color) {
  auto t = label(entry, x, y, w, 0, size, color, platform::TextAlign::Left);
  t->anchor_x = 0;
  t->x = x;
  return t;
}

// The form's red message line: its size, and the right edge it keeps to.
constexpr float kMessageSize = 20, kMessageRight = 390;

void insert_mascot(Dialog& d, float x, float y) {
  dialog::detail::insert_mascot(d, x, y, false);
}

// The saved form values, or an empty record.
Json saved_values() {
  // Anything stored that is not an object counts as nothing saved, so make_field looks its values
  // up in an object.
  auto stored = platform::prefs::read(kRedeemData);
  return stored && stored->is_object() ? *stored : Json::object();
}

void open_delivery(const Json& record, std::array<std::string, 8> texts, bool opt_in);

// [SECTION] form ----------------------------------------------------------------------

struct Form {
  Json record;
  // Weak, like the widgets below, because the REDEEM button's handler holds the form: a strong
  // pointer back to the dialog would make a cycle that keeps both alive.
  std::weak_ptr<Dialog> dialog;
  // Slot i stays empty until make_field has built field i.
  std::array<std::weak_ptr<platform::TextField>, 8> fields;
  std::weak_ptr<platform::Text> message;
  std::weak_ptr<platform::Switch> opt_in;

  float rest() const { return parameter().halfH; }
  // Where the body stands while a field is edited: 220 above rest when game_b equals screen_h. The
  // Ended event and press_redeem compare the body's y with this same sum by ==, so a body standing
  // anywhere else is left there.
  float lifted() const {
    const Parameter& p = parameter();
    return rest() + (p.game_b - p.screen_h) - 220;
  }
};

// Builds native field i and its input handler. It also runs from timers, so the dialog may have
// closed since the call was scheduled and is checked first.
void make_field(const std::shared_ptr<Form>& form, std::size_t i, const Json& saved) {
  auto d = form->dialog.lock();
  if (!d || d->closed()) return;
  const Parameter& p = parameter();
  const FieldSpec& spec = kFields[i];
  const std::string placeholder = placeholder_of(i);
  // Only the field moves by 10 on iPhone OS; its frame picture keeps the table's y.
  const float y = kPlaces[i].y + (platform::device::platform_name() == "iPhone OS" ? 10.f : 0.f);
  auto field = platform::native::new_text_field(d->body.get(), kPlaces[i].x, y, spec.width, 42);
  field->id = std::string(spec.id);
  field->name = std::string(spec.id);
  field->set_font(p.boldFont, 20);
  field->set_text_color(kLightGrey);
  field->set_has_background(false);
  field->return_key = platform::ReturnKey::Done;
  field->input_type = spec.email ? platform::InputType::Email : platform::InputType::Default;
  field->set_placeholder(placeholder);
  const std::string start = uj::get_str(saved, placeholder);
  // An empty field carries the placeholder as its real text, which is why check and press_redeem
  // compare the text with it and do not just test for empty.
  field->set_text(start.empty() ? placeholder : start);
  std::weak_ptr<Form> weak = form;
  field->on_input = d->guard([weak, placeholder](const platform::TextInputEvent& ev) {
    auto f = weak.lock();
    auto dialog = f ? f->dialog.lock() : nullptr;
    if (!dialog || !ev.target) return;
    switch (ev.phase) {
      case platform::TextInputPhase::Began:
        dialog->body->y = f->lifted();
        // Entering a field takes away the red that check gave it.
        ev.target->set_text_color(kLightGrey);
        if (ev.target->text() == placeholder) ev.target->set_text("");
        break;
      case platform::TextInputPhase::Ended:
        if (dialog->body->y == f->lifted()) dialog->body->y = f->rest();
        if (ev.target->text().empty()) ev.target->set_text(placeholder);
        break;
      case platform::TextInputPhase::Submitted:
        platform::set_keyboard_focus(nullptr);
        break;
      case platform::TextInputPhase::Editing:
        break;
    }
  });
  form->fields[i] = field;
}

// The checks of REDEEM; true when every field passes. A field not made yet counts as empty.
bool check(Form& form) {
  std::string message;
  // The loop does not stop at the first failure, so each failing field turns red while the message
  // comes from the last one in kCheckOrder. With an empty first name and a malformed e-mail both
  // turn red and the line shows the e-mail error. The phone, index 7, is not in the order and may
  // stay blank.
  for (int i : kCheckOrder) {
    auto field = form.fields[static_cast<std::size_t>(i)].lock();
    const std::string placeholder = placeholder_of(static_cast<std::size_t>(i));
    const std::string text = field ? field->text() : "";
    if (text.empty() || text == placeholder) {
      message = text_entry("REWARD_REQUIREDTITLE").text;
      if (field) field->set_text_color(kRed);
    } else if (kFields[static_cast<std::size_t>(i)].email && !dialog::email_valid(text)) {
      message = dialog::replaced("REWARD_ERROR", "<error>", placeholder);
      // field is set here: a missing one gives empty text, which the first branch has taken.
      field->set_text_color(kRed);
    }
  }
  auto line = form.message.lock();
  if (!message.empty()) {
    if (line) {
      // An earlier message may have been made smaller to fit, so the size goes back to full before
      // fitting. With the line at -60 the room is 390 + 60 = 450.
      line->set_size(kMessageSize);
      line->set_text(message);
      dialog::detail::fit_width(*line, kMessageRight - line->x);
      line->visible = true;
    }
    return false;
  }
  if (line) line->visible = false;
  return true;
}

// Checks the form, saves its values, then trades this dialog for the delivery dialog. A failed
// check leaves the dialog open and saves nothing.
void press_redeem(const std::shared_ptr<Form>& form) {
  auto d = form->dialog.lock();
  if (!d) return;
  if (d->body->y == form->lifted()) d->body->y = form->rest();
  platform::set_keyboard_focus(nullptr);
  reward::detail::button_sound();
  if (!check(*form)) return;
  std::array<std::string, 8> texts;
  Json values = Json::object();
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    auto field = form->fields[i].lock();
    const std::string placeholder = placeholder_of(i);
    std::string text = field ? field->text() : "";
    // Only the phone is optional in kFields; left at its placeholder it is saved and sent as empty
    // text and not as the hint.
    if (!kFields[i].required && text == placeholder) {
      text = "";
      if (field) field->set_text("");
    }
    values[placeholder] = text;
    texts[i] = text;
  }
  // Saved before the change of dialogs, since X in the delivery dialog calls card_final again,
  // which refills the form from these values.
  platform::prefs::save(Json{{kRedeemData, values}});
  auto box = form->opt_in.lock();
  // A missing box counts as ticked, which is also how the box starts out.
  const bool opt_in = box ? box->is_on() : true;
  // Copied before close, because form refers to the pointer held by the button's handler, which
  // may go with the dialog.
  const Json record = form->record;
  d->close();
  open_delivery(record, std::move(texts), opt_in);
}

}  // namespace

}  // namespace app::view::card_final

namespace app::view::reward {

// Builds the form around a shared Form that the REDEEM handler and the field timers hold. Pictures
// and labels go in at once; the native fields come last, and all but the first of them by timer.
GroupPtr card_final(const Json& record) {
  using namespace card_final;
  const Json saved = saved_values();
  auto d = open_dialog("reward_form");
  auto form = std::make_shared<Form>();
  form->record = record;
  form->dialog = d;

  auto close = while_open(d, [](Dialog& dialog) {
    detail::button_sound();
    dialog.close();
  });
  auto frame = gui::reward::dialog_image(0, 0, close);
  d->body->insert(frame);
  if (frame->button) d->body->insert(frame->button);

  const Parameter& p = parameter();
  d->body->insert(gui::reward::detail_background_image(0, -170));
  d->body->insert(gui::reward::card_image(uj::get_str(record, "logo"), -170, -170));
  // The card's name on one line, made smaller where it is long.
  auto name = util::functions::newShadowText(uj::get_str(record, "name"), -90, -205, 320, 34,
                                             p.boldFont, 26);
  // The shadow and the text over it are fitted alike so that they keep lining up.
  for (const auto& t : {name->text_shadow, name->text_default}) dialog::detail::fit_height(*t, 34);
  d->body->insert(name);
  d->body->insert(util::functions::newShadowText(detail::value_line(record), -90, -168, 320, 30,
                                                 p.thinFont, 22));
  // The message line takes its place from this heading's drawn width. At 200 wide, -317 + 200 + 16
  // gives -101, so the minimum of -60 holds; at 300 wide the message starts at -1.
  auto heading = left_label(text_entry("REWARD_ADDRESS"), -317, -88, 0, 24, kWhite);
  d->body->insert(heading);
  // The form's message starts right of the heading, however long the heading is.
  auto message = left_label(
      {"", 1, 1}, std::max(-60.f, heading->x + heading->drawn_width() * heading->x_scale + 16), -88,
      0, kMessageSize, kRed);
  message->name = "redeem_message";
  message->visible = false;
  d->body->insert(message);
  form->message = message;

  for (std::size_t i = 0; i < kFields.size(); ++i) {
    auto img = kPlaces[i].frame(kPlaces[i].x, kPlaces[i].y);
    // The frames are 10 wider and 4 higher than the fields that make_field puts there: 245 by 46
    // for a first name of 235 by 42.
    img->set_width(kFields[i].width + 10);
    img->set_height(46);
    d->body->insert(img);
  }

  platform::SwitchOptions box_opt;
  box_opt.id = "email_opt_in";
  box_opt.style = platform::SwitchStyle::Checkbox;
  box_opt.initial_on = true;
  box_opt.x = -300;
  box_opt.y = 172;
  auto box = platform::widget::new_switch(d->body.get(), box_opt);
  form->opt_in = box;
  d->body->insert(left_label(text_entry("SUBSCRIBE_EMAIL_OPT_IN"), -275, 172, 0, 20, kWhite));

  auto gem_background = gui::reward::gem_background_image(290, 40);
  gem_background->set_width(200);
  d->body->insert(gem_background);
  // The cost row within its plate: the currency's name, the gem and the figure, left to right,
  // the name made smaller where it would reach the gem.
  auto cost = left_label({util::functions::commaInteger(detail::cost_of(record)), 1, 1}, 0, 40, 0,
                         26, kWhite);
  auto currency = left_label(text_entry("REWARD_CURRENCY"), 200, 40, 0, 22, kWhite);
  constexpr float kGemWidth = 48, kCostGap = 6, kPlateRight = 380;
  // The name gets what the gem, two gaps and the figure leave. With a figure 50 wide that is 380 -
  // 200 - 48 - 12 - 50 = 70; a name filling it ends at 270, the gem starts at 276 and the figure
  // runs from 330 to 380. A shorter name leaves the gem at 271.
  dialog::detail::fit_width(*currency,
                            kPlateRight - 200 - kGemWidth - 2 * kCostGap - cost->drawn_width());
  const float gem_left =
      std::max(271.f, 200 + currency->drawn_width() * currency->x_scale + kCostGap);
  d->body->insert(currency);
  d->body->insert(gui::general::gem_default_image(gem_left + kGemWidth / 2, 40));
  cost->x = gem_left + kGemWidth + kCostGap;
  d->body->insert(cost);
  insert_mascot(*d, -400, -250);
  d->body->insert(gui::general::button(text_entry("REDEEM_BUTTON"), "green", 170, 140, 200, 62,
                                       while_open(d, [form](Dialog&) { press_redeem(form); })));

  make_field(form, 0, saved);
  // The other fields follow 10 ms apart, the last after 70 ms, each timer with its own copy of the
  // saved values. A REDEEM pressed before then finds empty slots, which check treats as fields not
  // filled in.
  for (std::size_t i = 1; i < kFields.size(); ++i)
    platform::timer::perform_with_delay(
        10.0 * static_cast<double>(i),
        [form, i, saved](const platform::TimerEvent&) { make_field(form, i, saved); }, 1, &d->life);
  return d;
}

}  // namespace app::view::reward

namespace app::view::card_final {

bool option_usable(const Data& data, const Json& entry) {
  if (!entry.is_object()) return false;
  // Other types need no product, so being a record is enough for them.
  if (uj::get_str(entry, "type") != "product") return true;
  const Json* product = dialog::product(data, uj::get_str(entry, "value"));
  // press_send buys by this id, so a listed product without one cannot be chosen either.
  return product && !uj::get_str(*product, "id").empty();
}

namespace {

// [SECTION] delivery dialog -------------------------------------------------------------

// What the option costs in the store: its product's price for type "product", else nothing.
std::string option_price(const Data& data, const Json& entry) {
  if (!entry.is_object() || uj::get_str(entry, "type") != "product") return "";
  const Json* product = dialog::product(data, uj::get_str(entry, "value"));
  return product ? uj::get_str(*product, "price_view") : "";
}

// Indexed by option, like the delivery list: option 0 runs from 40 to 45, option 2 from 7 to 10.
// The figures only go into the option's text; the request does not carry them.
constexpr std::array<int, 3> kDayBegin = {40, 15, 7};
constexpr std::array<int, 3> kDayEnd = {45, 20, 10};

struct Delivery {
  Json record;
  // In kFields order; redeem_done relies on index 6 being the e-mail.
  std::array<std::string, 8> texts;
  bool opt_in = true;
  // Weak for the same reason as in Form: the SEND and X handlers hold the delivery.
  std::weak_ptr<Dialog> dialog;
  std::array<std::weak_ptr<platform::Switch>, 3> options;
  std::weak_ptr<gui::LabelledButton> send, x_button_group;
  std::weak_ptr<platform::Button> x;
  std::weak_ptr<platform::Text> status;

  // The lowest option that is on, or -1 when none is; press_send stops at -1.
  int chosen() const {
    for (std::size_t k = 0; k < options.size(); ++k)
      if (auto s = options[k].lock(); s && s->is_on()) return static_cast<int>(k);
    return -1;
  }
};

const Json& delivery_list() {
  return uj::get_arr(uj::get_obj(*session().configuration, "reward"), "delivery_list");
}

// A list shorter than the three rows is allowed: an index past its end gives an empty entry, which
// option_usable turns down.
const Json& delivery_entry(std::size_t k) {
  const Json& list = delivery_list();
  return k < list.size() ? list[k] : uj::field(Json(), "");
}

// SEND and X switch together, so the dialog cannot be left by X while a purchase or request runs.
// A path that ends without closing the dialog has to turn both on again.
void set_buttons(Delivery& del, bool on) {
  if (auto s = del.send.lock(); s && s->button) s->button->set_enabled(on);
  if (auto x = del.x.lock()) x->set_enabled(on);
}

void show_status(Delivery& del, std::string_view id) {
  if (auto line = del.status.lock()) line->set_text(text_entry(id).text);
}

// Ends a redeem. A failure shows its message and frees the buttons for another try; a success
// closes the dialog, then updates the player, the HUD and the e-mail choice.
void redeem_done(const std::shared_ptr<Delivery>& del, const Json& reply,
                 const std::string& id_product) {
  auto d = del->dialog.lock();
  if (!d || d->closed()) return;
  if (auto line = del->status.lock()) line->set_text("");
  const Json& error = uj::field(reply, "error");
  // A reply without an error is not enough: the success path updates the player from it, so one
  // without a usable player is handled as a failure.
  if (error.is_null() && !util::player::usable(uj::field(reply, "player"))) {
    spdlog::warn("gift card: unusable /reward_redeem player");
    show_status(*del, "REWARD_REDEEM_ERROR2");
    set_buttons(*del, true);
    return;
  }
  if (!error.is_null()) {
    // An error that is not an integer becomes 0 and so gets the general message, like codes other
    // than 1000 and 1001.
    const std::int64_t code = error.is_number_integer() ? uj::as_int(error, 0) : 0;
    show_status(*del, code == 1000   ? "REWARD_REDEEM_ERROR0"
                      : code == 1001 ? "REWARD_REDEEM_ERROR1"
                                     : "REWARD_REDEEM_ERROR2");
    set_buttons(*del, true);
    return;
  }
  reward::State& s = state();
  // Cleared only once the redeem has succeeded. After a failure the id stays, and the next SEND
  // redeems with it without a second purchase.
  if (!id_product.empty() && s.bought_product == id_product) s.bought_product.clear();
  reward::detail::button_sound();
  // The handlers that hold del may go with the dialog, but the reply callback in send_redeem holds
  // it too, so texts and opt_in can still be read below.
  d->close();
  if (s.redeem_required) {
    s.redeem_required = false;
    if (auto forced = s.redeem_required_view.lock()) forced->remove_self();
    if (auto grid = s.view_scroller.lock()) grid->remove_self();
    s.redeem_required_view.reset();
    s.view_scroller.reset();
  }
  Data& data = session();
  data.player.update(uj::field(reply, "player"));
  if (auto bar = s.hudView.lock()) bar->update();
  // Sent only after a successful redeem. The box's answer goes in inverted: a ticked box passes
  // false.
  util::apiClient::Client().player_email(parameter().device_id, del->texts[6], !del->opt_in, false,
                                         nullptr);
}

void send_redeem(const std::shared_ptr<Delivery>& del, const std::string& id_product) {
  auto d = del->dialog.lock();
  if (!d || d->closed()) return;
  // The option travels as text: the second switch gives "1", and a chosen() of -1 is raised to
  // "0".
  Json body{{"id", parameter().device_id},
            {"id_reward", uj::field(del->record, "id")},
            {"delivery_option", std::to_string(std::max(del->chosen(), 0))}};
  for (std::size_t i = 0; i < kFields.size(); ++i)
    body[std::string(kFields[i].body_key)] = del->texts[i];
  // Without a purchase the key still goes along, as the number 0; with one it is the product id as
  // text.
  if (id_product.empty())
    body["id_product"] = 0;
  else
    body["id_product"] = id_product;
  // The request does not keep the delivery alive; a reply that arrives after it is gone is
  // dropped.
  std::weak_ptr<Delivery> weak = del;
  d->api.reward_redeem(
      body,
      [weak, id_product](const Json& reply) {
        if (auto dl = weak.lock()) redeem_done(dl, reply, id_product);
      },
      [weak](const platform::http::NetworkEvent&) {
        auto dl = weak.lock();
        if (!dl) return;
        show_status(*dl, "REWARD_REDEEM_ERROR2");
        set_buttons(*dl, true);
      });
}

// Reaches send_redeem in two ways: at once when the option is no product or its product is already
// bought, otherwise when the shop reports the purchase as complete.
void press_send(const std::shared_ptr<Delivery>& del) {
  auto d = del->dialog.lock();
  if (!d) return;
  reward::detail::button_sound();
  const int option = del->chosen();
  if (option < 0) return;
  // Turned off before anything is sent, so a second press cannot start a second purchase or
  // redeem.
  set_buttons(*del, false);
  if (auto line = del->status.lock()) line->set_text("");
  const Json& entry = delivery_entry(static_cast<std::size_t>(option));
  if (uj::get_str(entry, "type") != "product") {
    send_redeem(del, "");
    return;
  }
  Data& data = session();
  const Json* product = dialog::product(data, uj::get_str(entry, "value"));
  const std::string id = product ? uj::get_str(*product, "id") : "";
  // The product is looked up again at the press; without an id there is nothing to buy, so the
  // dialog reports an error and stays open.
  if (id.empty()) {
    show_status(*del, "REWARD_REDEEM_ERROR2");
    set_buttons(*del, true);
    return;
  }
  // An earlier redeem of this purchase did not succeed, so it is tried again without paying twice.
  if (state().bought_product == id) {
    send_redeem(del, id);
    return;
  }
  std::weak_ptr<Delivery> weak = del;
  // Both callbacks are set before purchase is called, so they are in place whenever the shop
  // reports.
  util::shop::transaction_complete() = [weak, id] {
    // The product is the player's now, whether or not the dialog still waits for it.
    state().bought_product = id;
    lib::kochava::event_send(lib::kochava::event::SALE_PRODUCT_COMPLETE, " success");
    if (auto dl = weak.lock()) send_redeem(dl, id);
  };
  util::shop::transaction_incomplete() = [weak] {
    if (auto dl = weak.lock()) set_buttons(*dl, true);
  };
  util::shop::purchase(data, state().hudView.lock(), id);
}

// Builds the second step from the texts that press_redeem collected. The Delivery made here lives
// on in the X and SEND handlers.
void open_delivery(const Json& record, std::array<std::string, 8> texts, bool opt_in) {
  auto d = open_dialog("reward_delivery");
  auto del = std::make_shared<Delivery>();
  del->record = record;
  del->texts = std::move(texts);
  del->opt_in = opt_in;
  del->dialog = d;

  auto frame = gui::reward::dialog_image(0, 0);
  frame->set_height(520);
  d->body->insert(frame);
  insert_mascot(*d, -400, -240);
  d->body->insert(label(text_entry("REWARDDELIVERY_HEADER"), 0, -195, 600, 0, 30, kWhite));

  Data& data = session();
  int first_usable = -1;
  // There are three rows whatever the list's length; a missing entry gives a disabled, grey one.
  // Their y values are -120, -60 and 0.
  for (std::size_t k = 0; k < 3; ++k) {
    const Json& entry = delivery_entry(k);
    const bool usable = option_usable(data, entry);
    if (usable && first_usable < 0) first_usable = static_cast<int>(k);
    const float y = -120 + 60 * static_cast<float>(k);
    platform::SwitchOptions opt;
    opt.id = std::to_string(k);
    opt.style = platform::SwitchStyle::Radio;
    opt.x = -280;
    opt.y = y;
    auto sw = platform::widget::new_switch(d->body.get(), opt);
    sw->set_enabled(usable);
    del->options[k] = sw;
    // The locale ids count from 1, so k = 0 reads REWARDDELIVERY_OPTION_1.
    std::string text = locale::replace(text_entry("REWARDDELIVERY_OPTION_" + std::to_string(k + 1)),
                                       {{"<day_begin>", std::to_string(kDayBegin[k])},
                                        {"<day_end>", std::to_string(kDayEnd[k])},
                                        {"<gems>", uj::get_str(entry, "value")},
                                        {"<price>", option_price(data, entry)}})
                           .text;
    d->body->insert(left_label({text, 1, 1}, -250, y, 0, 26,
                               usable ? kWhite : platform::Color{0.5f, 0.5f, 0.5f, 1}));
  }
  // One usable option starts switched on, so SEND has a choice to work with even if the player
  // touches no switch.
  if (first_usable >= 0)
    del->options[static_cast<std::size_t>(first_usable)].lock()->set_state(true);

  d->body->insert(label(text_entry("REWARDDELIVERY_REMINDER"), 0, 60, 640, 60, 22, kLightGrey));
  auto status = label({"", 1, 1}, 0, 115, 640, 30, 22, kRed);
  status->name = "delivery_status";
  d->body->insert(status);
  del->status = status;

  auto x = gui::general::x_button(407 - 70, -260 + 14, while_open(d, [del](Dialog& dialog) {
                                    reward::detail::button_sound();
                                    // Copied before close, which may destroy this handler and del
                                    // with it. card_final then shows the same card with the values
                                    // saved at REDEEM.
                                    const Json record = del->record;
                                    dialog.close();
                                    reward::card_final(record);
                                  }));
  x->name = "delivery_x";
  d->body->insert(x);
  del->x = x;
  auto send = gui::general::button(text_entry("SEND_BUTTON"), "green", -100, 150, 200, 62,
                                   while_open(d, [del](Dialog&) { press_send(del); }));
  d->body->insert(send);
  del->send = send;
  // With no usable option there is nothing to send; X still leads back to the form.
  if (first_usable < 0) send->button->set_enabled(false);
}

}  // namespace

}  // namespace app::view::card_final
