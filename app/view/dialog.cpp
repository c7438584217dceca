// The shared dialog frame, the store dialogs, the shop's own dialogs and the start-up wiring.
//
// [SECTION] shared frame
// [SECTION] store dialogs
// [SECTION] shop dialogs
// [SECTION] start-up wiring

#include "view/dialog.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "assets/gui.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "lib/kochava.hpp"
#include "lib/tapjoy.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "util/shop.hpp"
#include "view/award.hpp"
#include "view/boost.hpp"
#include "view/dialog_detail.hpp"
#include "view/game_event.hpp"
#include "view/hud.hpp"
#include "view/tutorial.hpp"

namespace app::view::dialog {

namespace gui = assets::gui;
namespace uj = util::json;

// [SECTION] shared frame ------------------------------------------------------------------

namespace {
constexpr float kLift = 200;      // the body's rise while the keyboard is up
constexpr float kTypeLift = 100;  // its rise when typing starts from rest
}  // namespace

// Builds nothing yet: open() uses shared_from_this(), which works only once a shared_ptr owns the
// dialog.
Dialog::Dialog(Data& d, Dim dim, OnClose close) : data(d), on_close(std::move(close)), dim_(dim) {}

Dialog::~Dialog() = default;

// Must run before anything is put into `body`, which is created here. `body` sits at the screen's
// centre, so its contents are placed by offsets from the centre, while children of the dialog
// itself use screen coordinates.
void Dialog::open() {
  const Parameter& p = parameter();
  auto dim = gui::general::background_alpha_rect(p.game_l, p.game_t);
  // With Dim::Swallow the layer gets do-nothing touch and tap listeners of its own; any other mode
  // leaves it without listeners.
  if (dim_ == Dim::Swallow) {
    dim->add_touch_listener(util::functions::noop);
    dim->add_tap_listener(util::functions::noop);
  }
  insert(dim);
  body = platform::display::new_group(this);
  body->x = p.halfW;
  body->y = p.halfH;
  // From here the top layer holds a reference too, so the dialog lives on when the function that
  // built it drops its own pointer, as store() does.
  platform::stage().top_layer()->insert(shared_from_this());
}

// The text entry handler compares `body->y` with this value exactly, so it must agree with the
// height open() gives the body.
float Dialog::rest_y() const {
  return parameter().halfH;
}

// Removes the dialog without running `on_close`. `closed_` is set first, so handlers made by
// on_release() already ignore taps while the removal is under way.
void Dialog::close_silently() {
  auto self = shared_from_this();  // the top layer may hold the last reference
  closed_ = true;
  if (auto* focus = platform::keyboard_focus()) {
    // Walks up from the focused field and drops the focus only when the field lies inside this
    // dialog; a field elsewhere keeps the keyboard. This happens while the dialog is still on the
    // stage.
    for (const platform::DisplayObject* o = focus; o; o = o->parent())
      if (o == this) {
        platform::set_keyboard_focus(nullptr);
        break;
      }
  }
  remove_self();
}

// Runs `on_close` at most once, and only after the dialog has left the stage, so the callback may
// open another dialog.
void Dialog::close() {
  if (closed_) return;
  // close_silently() releases its own reference when it returns, and `on_close` is a member that
  // is still needed after that.
  auto self = shared_from_this();
  close_silently();
  // The callback is moved to a local before the call, so it does not depend on the member while it
  // runs. A moved-from std::function has an unspecified value, hence the explicit reset.
  if (auto done = std::move(on_close)) {
    on_close = nullptr;
    done();
  }
}

// Also covers a removal that did not go through close(): `on_close` is then not run, and a later
// close() returns at once.
void Dialog::on_removed() {
  closed_ = true;
  life.end();
  Group::on_removed();
}

void Dialog::button_sound() const {
  if (data.audio.button_press) platform::audio::play(data.audio.button_press);
}

// Styles the field and moves the body out of the keyboard's way. The hint is handled as the
// field's real text, so code that reads an untouched or emptied field can get the placeholder back
// and must tell it from input.
void Dialog::attach_text_entry(platform::TextField& field) {
  const Parameter& p = parameter();
  const bool ios = platform::device::platform_name() == "iPhone OS";
  field.set_font(
      p.thinFont,
      ios ? 20.f : static_cast<float>(p.regularFontSize * util::functions::getEditTextScale()));
  if (ios) field.y -= 10;
  field.set_text_color({0.9f, 0.9f, 0.9f, 1});
  field.set_has_background(false);
  field.return_key = platform::ReturnKey::Done;
  // Copied once here: the handler clears and restores this text even if the field's placeholder is
  // changed later.
  const std::string placeholder = field.placeholder();
  field.on_input = guard([this, placeholder](const platform::TextInputEvent& ev) {
    const float rest = rest_y();
    switch (ev.phase) {
      case platform::TextInputPhase::Began:
        // With halfH at 320 the body goes to 120 when entry begins and back to 320 when it ends.
        body->y = rest - kLift;
        if (ev.target && ev.target->text() == placeholder) ev.target->set_text("");
        break;
      case platform::TextInputPhase::Ended:
        // The exact float comparison holds because both sides are worked out in the same way from
        // the same rest height. A body that something else has moved is left where it is.
        if (body->y == rest - kLift) body->y = rest;
        if (ev.target && ev.target->text().empty()) ev.target->set_text(placeholder);
        break;
      case platform::TextInputPhase::Editing:
        // Acts only when typing arrives with the body at rest; after Began the body is already
        // higher and stays there.
        if (body->y == rest) body->y = rest - kTypeLift;
        break;
      case platform::TextInputPhase::Submitted:
        platform::set_keyboard_focus(nullptr);
        break;
    }
  });
}

// Does nothing at the moment of the call: the focus is dropped when the app next resumes.
void keyboard_remove() {
  platform::input().on_next_resume([] { platform::set_keyboard_focus(nullptr); });
}

void lobbyScrollable_value(bool flag) {
  detail::state().lobby_scrollable_value = flag;
}

std::string replaced(std::string_view id, std::string_view from, std::string_view to) {
  return locale::replace(text_entry(id), from, to).text;
}

namespace detail {

// The shared values belong to the current App, so creditPackage(), store() and
// lobbyScrollable_value() all work on the same record.
DialogState& state() {
  return App::current().state<DialogState>();
}

platform::TextPtr text(const locale::locale_entry& entry, float x, float y, float w, float h,
                       const std::string& font, float size, platform::Color color,
                       platform::TextAlign align) {
  auto t = gui::general::text(entry, x, y, w, h, font, size, align);
  t->set_color(color);
  return t;
}

// Wraps a ready string, such as a user name or an amount, in a locale entry so that it takes the
// same path as translated text.
platform::TextPtr plain(const std::string& s, float x, float y, float w, float h,
                        const std::string& font, float size, platform::Color color,
                        platform::TextAlign align) {
  return text(locale::locale_entry{s, 1, 1}, x, y, w, h, font, size, color, align);
}

// Measures with a probe that has no parent and so is never on the stage, then scales in
// proportion: size 40 drawn 140 wide with room for 112 gives 32. Text that fits keeps its size; it
// is never enlarged.
float fitted_size(const std::string& s, const std::string& font, float size, float max_width) {
  platform::TextOptions opt;
  opt.text = s;
  opt.font = font;
  opt.size = size;
  auto probe = platform::display::new_text(nullptr, opt);
  const float w = probe->drawn_width();
  return w > max_width && w > 0 ? size * max_width / w : size;
}

// One step is enough for a single line, whose width grows with its size. The scale counts as a
// positive number, so mirrored text is measured correctly.
void fit_width(platform::Text& t, float max_width) {
  const float w = t.drawn_width() * std::abs(t.x_scale);
  if (w > max_width && w > 0) t.set_size(t.options().size * max_width / w);
}

// Shrinks in steps of 5% because a smaller size can also change the line breaks, so the height
// does not follow the size evenly. After 24 steps the size is about 29% of the start (40 becomes
// 11.7) and the loop gives up, so very long text may still be too high.
void fit_height(platform::Text& t, float max_height) {
  // The lines' height, whatever box height the text was given.
  auto lines_height = [&t] {
    platform::TextOptions opt = t.options();
    opt.box_height = 0;
    return platform::Text(opt).height() * std::abs(t.y_scale);
  };
  for (int step = 0; step < 24 && lines_height() > max_height; ++step)
    t.set_size(t.options().size * 0.95f);
}

// The handler ends up in a button that the dialog owns, so a strong pointer here would make a
// cycle and keep both alive. Taps on a closed dialog are ignored, and the locked pointer keeps the
// dialog alive while `fn` runs, even when `fn` closes it.
gui::Handler on_release(const DialogPtr& d, std::function<void(Dialog&)> fn) {
  std::weak_ptr<Dialog> weak = d;
  return [weak, fn = std::move(fn)](const platform::TouchEvent&) {
    if (auto dialog = weak.lock(); dialog && !dialog->closed()) fn(*dialog);
  };
}

// The frame's button is not a part of the frame's own group here, so it must be inserted as well,
// after the frame. A frame without a button is accepted.
void insert_frame(Dialog& d, const gui::FramePtr& frame) {
  d.body->insert(frame);
  if (frame->button) d.body->insert(frame->button);
}

void insert_mascot(Dialog& d, float x, float y, bool mirrored) {
  auto mascot = gui::general::bofin_sprite(x, y);
  if (mirrored) mascot->x_scale = -mascot->x_scale;
  mascot->play();
  d.body->insert(mascot);
}

// Accepts a null label or one without a button and then does nothing.
void set_enabled(const gui::LabelledButtonPtr& b, bool on) {
  if (b && b->button) b->button->set_enabled(on);
}

}  // namespace detail

using namespace detail;

// [SECTION] store dialogs -----------------------------------------------------------------

namespace {

constexpr float kCardW = 172, kCardH = 228;

// The rows of a card, top to bottom: k of n centred at -h/2 + k * (3h/4) / (n + 1).
float row_y(int k, int n) {
  return -kCardH / 2 + static_cast<float>(k) * (3 * kCardH / 4) / static_cast<float>(n + 1);
}

}  // namespace

// Looks the product up under the store's name, a dash and `name`. The result points into the
// product list of the record, so it must not be kept across a change of that list. Null means
// there is no list yet, no such entry, or an entry that is no record.
const Json* product(const Data& data, const std::string& name) {
  const Json& list = *data.product_list;
  if (!list.is_object()) return nullptr;
  auto it = list.find(parameter().store + "-" + name);
  if (it == list.end() || !it->is_object()) return nullptr;
  return &*it;
}

platform::GroupPtr creditPackage(Data& data, const Json& prod, int position, HudPtr hud,
                                 const DialogPtr& dialog) {
  const Parameter& p = parameter();
  auto card = platform::display::new_group();
  card->name = "package." + std::to_string(position);
  card->insert(gui::store::product_background_image(0, 0));

  const std::int64_t credit = uj::get_int(prod, "credit", 0);
  const double boost_minutes = uj::get_num(prod, "boost", 0);
  const std::int64_t gem = uj::get_int(prod, "gem", 0);
  // Each condition adds 0 or 1 and must match the tests that draw the rows below, or the spacing
  // goes wrong. Credits and gems without a boost give two rows, at -57 and 0.
  const int rows = 1 + (boost_minutes > 0) + (gem > 0);
  int k = 0;
  {
    const float y = row_y(++k, rows);
    card->insert(gui::general::coin_default_sprite(-50, y));
    const std::string amount = util::functions::commaInteger(credit);
    const float size = fitted_size(amount, p.hudFont, 40, kCardW - 60);
    card->insert(util::functions::newShadowText(amount, -25, y - size * 0.55f, p.hudFont, size));
  }
  if (boost_minutes > 0) {
    const float y = row_y(++k, rows);
    card->insert(gui::boost::bolt_small_image(-50, y));
    card->insert(plain(util::functions::number_to_text(boost_minutes) + " MIN", 15, y, 0, 0,
                       p.hudFont, 32, kWhite, platform::TextAlign::Center));
  }
  if (gem > 0) {
    const float y = row_y(++k, rows);
    card->insert(gui::general::gem_default_image(-50, y));
    card->insert(plain(util::functions::commaInteger(gem), 15, y, 0, 0, p.hudFont, 35, kWhite,
                       platform::TextAlign::Center));
    // store() reads this flag to choose its red line, so it has to build the cards before that
    // line.
    state().package_gem = true;
  }

  constexpr float kButtonW = 148, kButtonH = 62;
  const std::string id = uj::get_str(prod, "id");
  // The price handler holds the dialog weakly, as the dialog owns the card. `record` is a plain
  // pointer, so the session record must outlive the button.
  std::weak_ptr<Dialog> weak = dialog;
  Data* record = &data;
  auto price =
      gui::general::button({uj::get_str(prod, "price_view"), 1, 1}, "green", -kButtonW / 2,
                           kCardH / 2 - 0.65f * kButtonH - kButtonH / 2, kButtonW, kButtonH,
                           [weak, record, hud, id](const platform::TouchEvent&) {
                             auto d = weak.lock();
                             if (!d || d->closed()) return;
                             d->button_sound();
                             // The dialog closes before the purchase starts; `d` keeps it alive
                             // until the handler returns.
                             d->close();
                             // There is one slot for this callback and each purchase overwrites
                             // it. It is set before purchase(), so that a purchase that ends at
                             // once already finds it.
                             util::shop::transaction_complete() = [] { view::boost::activate(); };
                             util::shop::purchase(*record, hud, id);
                           });
  price->name = "price";
  card->insert(price);

  // store() passes 5 - n as the position, so the deal label lands on package 4 and the popular one
  // on package 2.
  if (position == 1 || position == 3) {
    auto label =
        position == 1 ? gui::store::label_deal_image(0, 0) : gui::store::label_popular_image(0, 0);
    // The label's centre lies a tenth of its height above the card's top edge, so it straddles the
    // edge.
    label->y = -kCardH / 2 - label->height() / 10;
    card->insert(label);
  }
  // Screen coordinates, because store() inserts the card into the dialog and not into `body`:
  // positions 1 to 4 give x 206, 386, 566 and 746.
  card->x = static_cast<float>(position) * (kCardW + 8) + 26;
  card->y = 280;
  return card;
}

// Opens the store with a text chosen by `kind`: "gem" and "coin" explain what the player is short
// of, and anything else keeps the lightning boost text and its red line.
void store(Data& data, const std::string& kind, util::player::Player*, HudPtr hud) {
  const Parameter& p = parameter();
  Data* record = &data;
  // This handler stays in the globals after the dialog has closed, so it captures the record and
  // the HUD but not the dialog.
  globals().tapjoy_purchase = [record, hud](const std::string& product_id) {
    spdlog::info("tapjoy_purchase: {}", product_id);
    util::shop::offer_wall_purchase(*record, hud, product_id);
  };
  view::boost::init(data);

  auto d = std::make_shared<Dialog>(data, Dim::Swallow);
  d->name = "store";
  d->open();
  // The close handler has to be passed in before its button exists, so it gets this shared holder,
  // which is filled once the frame is built. The holder is weak, so the button does not end up
  // owning itself through its handler.
  auto x_button = std::make_shared<std::weak_ptr<platform::Button>>();
  auto frame =
      gui::store::dialog_image(0, 0, [weak = std::weak_ptr<Dialog>(d), x_button](const auto&) {
        auto dialog = weak.lock();
        if (!dialog || dialog->closed()) return;
        if (auto x = x_button->lock()) x->set_enabled(false);  // a second tap does nothing
        dialog->button_sound();
        dialog->close();
        if (tutorial::running()) tutorial::module().package_store_click = false;
      });
  *x_button = frame->button;
  insert_frame(*d, frame);
  insert_mascot(*d, -330, 150, false);
  // The panel holds three rows under the cards: the title, a description of up to two lines
  // and the red line, each made smaller where a language's text would not keep to its row.
  constexpr float kPanelTop = 84, kPanelBottom = 236, kTextLeft = -255, kTextWidth = 510;
  auto panel = gui::store::text_background_image(0, (kPanelTop + kPanelBottom) / 2);
  panel->set_height(kPanelBottom - kPanelTop);
  d->body->insert(panel);
  d->body->insert(gui::store::title_image(0, -215));
  d->body->insert(text(text_entry("STORE_TITLE"), 0, -215, 0, 0, p.hudFont, 40, kWhite,
                       platform::TextAlign::Center));

  std::string title = "LIGHTNINGBOOST_TITLE", description = "LIGHTNINGBOOST_DESCRIPTION";
  bool red_line = true;
  if (kind == "gem") {
    title = "INSUFFICIENTGEM_TITLE";
    description = "INSUFFICIENTGEM_DESCRIPTION";
    red_line = false;
  } else if (kind == "coin") {
    title = "INSUFFICIENTCREDIT_TITLE";
    description = "INSUFFICIENTCREDIT_DESCRIPTION";
    red_line = false;
  }
  // Shadow and front text go through the same fitting, so they stay in register. A height of 0
  // means a single line, which is fitted by width only.
  auto fitted_row = [](const gui::ShadowTextPtr& row, float height) {
    for (const auto& t : {row->text_shadow, row->text_default}) {
      fit_width(*t, kTextWidth - 10);
      if (height > 0) fit_height(*t, height);
    }
    return row;
  };
  d->body->insert(fitted_row(util::functions::newRewardShadowText(
                                 text_entry(title), kTextLeft, kPanelTop + 6, 0, 0, p.hudFont, 32),
                             0));
  // Without a red line the description may take the panel's last row too.
  d->body->insert(fitted_row(
      util::functions::newRewardShadowText(text_entry(description), kTextLeft, kPanelTop + 42,
                                           kTextWidth, 0, p.thinFont, 28),
      red_line ? 70.f : 100.f));
  // Runs from package 4 down, so the highest number stands leftmost. A position follows from the
  // number and not from a count of cards, so a missing product leaves its place empty.
  for (int n = 4; n >= 1; --n) {
    const Json* prod = product(data, "package." + std::to_string(n));
    if (!prod) continue;  // a product the reply lacks has no card
    d->insert(creditPackage(data, *prod, 5 - n, hud, d));
  }
  if (red_line) {
    const locale::locale_entry line =
        text_entry(state().package_gem ? "FREEGEMS_DESCRIPTION" : "TAGLINE_DESCRIPTION");
    d->body->insert(fitted_row(
        util::functions::newRedShadowText(line, kTextLeft, kPanelTop + 114, 0, 0, p.thinFont, 26),
        0));
  }
  lib::tapjoy::action([] {}, "store-open", "store-open");
}

// Width of a booster's price button, and the widest its duration is drawn.
constexpr float kBoosterWidth = 130;

// Opens the booster dialog and returns it. Unlike the store's cards, a price button here leaves
// the dialog open until its purchase has completed.
DialogPtr boost(Data& data, HudPtr hud, OnClose on_close) {
  const Parameter& p = parameter();
  // The caller's callback is wrapped so that the tutorial's step comes first and the original
  // still runs after it. The click flag is tested when the dialog closes, not now.
  if (tutorial::running())
    on_close = [d = &data, hud, next = std::move(on_close)] {
      if (tutorial::module().boost_store_click) {
        tutorial::steps(*d, hud, "meadow", "meadow_boost_finish");
        tutorial::module().boost_store_click = false;
      }
      if (next) next();
    };
  view::boost::init(data);
  auto d = std::make_shared<Dialog>(data, Dim::Swallow, std::move(on_close));
  d->name = "boost_store";
  d->open();
  insert_frame(*d, gui::boost::dialog_image(0, 0, on_release(d, [](Dialog& dialog) {
                                              dialog.button_sound();
                                              dialog.close();
                                            })));
  d->body->insert(text(text_entry("BOOST_TITLE"), 0, -170, 300, 50, p.hudFont, 40, kWhite,
                       platform::TextAlign::Center));
  // The description keeps between the gem meter and the gift card.
  auto description = text(text_entry("BOOST_DESCRIPTION"), 12, -90, 340, 120, p.thinFont, 36,
                          kWhite, platform::TextAlign::Center);
  fit_height(*description, 120);
  d->body->insert(description);
  auto meter = gui::boost::gem_meter_sprite(-230, -100);
  meter->play();
  d->body->insert(meter);
  // Low enough to leave the frame's close button free.
  d->body->insert(gui::boost::giftcard_image(262, -60));
  d->body->insert(gui::boost::bolt_flash_image(-300, -170));

  static constexpr std::array<std::string_view, 4> kColours{"red", "green", "yellow", "blue"};
  for (int n = 1; n <= 4; ++n) {
    const Json* prod = product(data, "booster." + std::to_string(n));
    if (!prod) continue;
    // Centres four columns on the body: the buttons stand at -216, -72, 72 and 216, which leaves
    // 14 between buttons 130 wide. The durations use a slightly narrower step, from -213 to 213.
    const float button_x = (static_cast<float>(n) - 2.5f) * 144;
    const float text_x = (static_cast<float>(n) - 2.5f) * 142;
    // May be a fraction: 0.5 minutes is rounded to 30 whole seconds below, the unit
    // boost_duration_text() is given.
    const double minutes = uj::get_num(*prod, "boost", 0);
    // Each duration stays within its price button's width, clear of its neighbours.
    const std::string duration =
        award::boost_duration_text(static_cast<std::int64_t>(std::llround(minutes * 60)));
    d->body->insert(plain(duration, text_x, 60, 0, 0, p.hudFont,
                          fitted_size(duration, p.hudFont, 45, kBoosterWidth), kWhite,
                          platform::TextAlign::Center));
    const std::string id = uj::get_str(*prod, "id");
    const std::string price_view = uj::get_str(*prod, "price_view");
    auto price = gui::general::button(
        {price_view, 1, 1}, std::string(kColours[n - 1]), button_x - kBoosterWidth / 2, 100,
        kBoosterWidth, 62, on_release(d, [hud, id, price_view](Dialog& dialog) {
          if (kDebug) spdlog::info("Purchase: {}", price_view);
          std::weak_ptr<Dialog> weak = std::static_pointer_cast<Dialog>(dialog.shared_from_this());
          // The callback waits in the shop's slot and may outlive the dialog, so it holds it
          // weakly; the boost is activated even when the dialog has gone. When it is still there,
          // close() runs `on_close`, with any tutorial step, before the activation.
          util::shop::transaction_complete() = [weak] {
            if (auto open = weak.lock()) open->close();
            view::boost::activate();
            lib::kochava::event_send(lib::kochava::event::SALE_PRODUCT_COMPLETE, " success");
          };
          util::shop::purchase(dialog.data, hud, id);
        }));
    price->name = "booster." + std::to_string(n);
    d->body->insert(price);
  }
  lib::tapjoy::action([] {}, "store-open", "store-open");
  return d;
}

DialogPtr gem_requirement(Data& data) {
  const Parameter& p = parameter();
  auto d = std::make_shared<Dialog>(data, Dim::Swallow);
  d->name = "gem_requirement";
  d->open();
  // The X and the OK button share this handler; whichever is tapped first closes the dialog, and
  // the other then does nothing.
  auto press = on_release(d, [](Dialog& dialog) {
    dialog.button_sound();
    dialog.close();
  });
  insert_frame(*d, gui::lobby::dialog_image(0, 0, press));
  auto title = text(text_entry("REWARDMOREGEM_TITLE"), 0, -120, 0, 0, p.hudFont, 36, kWhite,
                    platform::TextAlign::Center);
  // The title is drawn without a box and so stays on one line, which may be too wide in some
  // languages.
  fit_width(*title, kMediumTitleWidth);
  d->body->insert(title);
  d->body->insert(text(text_entry("REWARDMOREGEM_DESCRIPTION"), 0, -10, 500, 180, p.thinFont, 36,
                       kLightGrey, platform::TextAlign::Center));
  d->body->insert(gui::general::button(text_entry("OK_BUTTON"), "green", -64, 100, 128, 62, press));
  insert_mascot(*d, kMediumMascot.x, kMediumMascot.y, false);
  return d;
}

// [SECTION] shop dialogs ------------------------------------------------------------------

namespace {

// Chooses the heights in shop_dialog(): Success puts the title 80 above the centre over a message
// box of 200, Other puts it 140 above over a box of 300.
enum class Layout { Success, Other };

// The store's text dialog: dim layer, large store frame whose X removes it, title and message.
std::shared_ptr<platform::Group> shop_dialog(Layout layout, const locale::locale_entry& title,
                                             const locale::locale_entry& message,
                                             const std::string& name) {
  // Works on a plain group and not on a Dialog, so there is no close callback and no `body`:
  // everything is placed in screen coordinates from halfW and halfH. The top layer owns the group
  // as soon as it is created.
  const Parameter& p = parameter();
  auto group = platform::display::new_group(platform::stage().top_layer().get());
  group->name = name;
  auto dim = gui::general::background_alpha_rect(p.game_l, p.game_t);
  dim->add_touch_listener(util::functions::noop);
  dim->add_tap_listener(util::functions::noop);
  group->insert(dim);
  // The frame is a child of the group, so its handler must not hold the group strongly. A tap
  // after the removal is ignored.
  std::weak_ptr<platform::Group> weak = group;
  auto frame = gui::store::dialog_image(p.halfW, p.halfH, [weak](const platform::TouchEvent&) {
    auto g = weak.lock();
    if (!g || g->removed()) return;
    // No record is passed in, so it is looked up at the tap; when there is none, the dialog closes
    // without a sound.
    if (Data* d = app::data(); d && d->audio.button_press)
      platform::audio::play(d->audio.button_press);
    g->remove_self();
  });
  group->insert(frame);
  group->insert(frame->button);
  const bool success = layout == Layout::Success;
  group->insert(text(title, p.halfW, p.halfH - (success ? 80.f : 140.f), 600, 50, p.hudFont, 40,
                     kWhite, platform::TextAlign::Center));
  // The message's box starts under the title.
  auto body = text(message, p.halfW, p.halfH + (success ? 55.f : 60.f), 600,
                   success ? 200.f : 300.f, p.thinFont, 36, kWhite, platform::TextAlign::Center);
  // The limit equals the height of the message's box, so long translations shrink until they fit,
  // as far as fit_height() goes.
  fit_height(*body, success ? 200.f : 300.f);
  group->insert(body);
  return group;
}

// Shows the shop's progress. Showing a result does not take the wait dialog away, so close_wait()
// has to be called for that.
class StoreDialogs final : public util::shop::Dialogs {
 public:
  void show_wait() override {
    // Keeps at most one wait dialog on the stage; otherwise the pointer to the first would be lost
    // and close_wait() could not reach it.
    close_wait();
    processing_view = shop_dialog(Layout::Success, {}, text_entry("STORE_WAIT"), "store_wait");
  }
  void close_wait() override {
    // The player may have removed the dialog with its X already, in which case the pointer is
    // normally empty and there is nothing to do.
    if (auto g = processing_view.lock()) g->remove_self();
    processing_view.reset();
  }
  void show_success() override {
    result_view_purchased = shop_dialog(Layout::Success, text_entry("STORE_SUCCESSTITLE"),
                                        text_entry("STORE_SUCCESSMESSAGE"), "store_success");
  }
  void show_error() override {
    result_view_failed = shop_dialog(Layout::Other, text_entry("STORE_ERRORTITLE"),
                                     text_entry("STORE_ERRORMESSAGE"), "store_error");
  }

 private:
  // Weak, because the top layer owns the dialogs: once one is removed there, these pointers do not
  // keep it in memory.
  std::weak_ptr<platform::Group> processing_view, result_view_purchased, result_view_failed;
};

}  // namespace

// The only way to the class from outside the unnamed namespace; callers see just the shop's
// interface.
std::shared_ptr<util::shop::Dialogs> detail::shop_dialogs() {
  return std::make_shared<StoreDialogs>();
}

// [SECTION] start-up wiring ---------------------------------------------------------------

void load() {
  util::shop::set_dialogs(shop_dialogs());
  // The number becomes text such as "0", which store() compares with "gem" and "coin"; it matches
  // neither, so a store opened this way shows the lightning boost text.
  hud::set_store_opener([](Data& data, int kind, const HudPtr& bar) {
    store(data, std::to_string(kind), &data.player, bar);
  });
  register_openers();
  game_event::register_opener();
}

}  // namespace app::view::dialog
