/*
 * Shows full-screen banners for game events: free spins starting, added or finished, a free-spin
 * win that can be doubled by sharing, and a big win that counts up. dialog() puts a Banner on the
 * stage's top layer and fills it by kind; the banner then closes by timer, after its count-up, or,
 * for the share kind, through its buttons and the share's callbacks. Count-up and closing share
 * one timer slot, so at most one of them should be waiting. Timers and touch handlers are guarded
 * by the banner's life, while the share callbacks, which may come much later, use weak pointers.
 */
#include "view/game_event.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "assets/gui.hpp"
#include "data.hpp"
#include "lib/facebook.hpp"
#include "locale/locale.hpp"
#include "parameter.hpp"
#include "platform/input.hpp"
#include "platform/native_ui.hpp"
#include "util/functions.hpp"
#include "util/game_process.hpp"
#include "util/json.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::game_event {

namespace gui = assets::gui;
namespace uj = util::json;
using Json = nlohmann::json;

namespace {

constexpr platform::Color kWhite{1, 1, 1, 1};

// For literal text such as figures, not locale entries. Pieces meant for row() pass 0, 0, as row()
// sets their position.
platform::TextPtr plain(const std::string& s, float x, float y, float w, float h,
                        const std::string& font, float size) {
  auto t = gui::general::text({s, 1, 1}, x, y, w, h, font, size, platform::TextAlign::Center);
  t->set_color(kWhite);
  return t;
}

// The widest a banner's row is drawn: large wins make its figures smaller.
constexpr float kRowWidth = 900;

// Places pieces left to right, centred as a row on x, each `gap` apart from the next; the
// texts among them are made smaller together when the row would be wider than kRowWidth.
void row(platform::Group& g, std::initializer_list<platform::ObjectPtr> pieces, float x, float y,
         float gap) {
  float total = 0, texts = 0;
  for (const auto& p : pieces) {
    total += p->content_width() + gap;
    if (dynamic_cast<platform::Text*>(p.get())) texts += p->content_width();
  }
  // Each piece added a gap after itself; the last one has no neighbour.
  total -= gap;
  if (total > kRowWidth && texts > 0) {
    // Only texts shrink, so they must absorb the whole excess: a row of 1000 with 500 of text
    // gives 1 - 100 / 500 = 0.8, bringing the text to 400 and the row to 900. The floor of 0.1
    // keeps the size positive when icons and gaps alone are too wide.
    const float k = std::max(0.1f, 1 - (total - kRowWidth) / texts);
    // Measured again, because the resized texts' real widths decide the centring.
    total = 0;
    for (const auto& p : pieces) {
      if (auto* t = dynamic_cast<platform::Text*>(p.get())) t->set_size(t->options().size * k);
      total += p->content_width() + gap;
    }
    total -= gap;
  }
  // Pieces are placed by their centres. Widths 100 and 50 with a gap of 20 around x = 300 make a
  // total of 170: the row starts at 215 and the centres land on 265 and 360.
  float left = x - total / 2;
  for (const auto& p : pieces) {
    const float w = p->content_width();
    p->x = left + w / 2;
    p->y = y;
    left += w + gap;
    g.insert(p);
  }
}

}  // namespace

std::int64_t count_value(int k, std::int64_t amount) {
  if (k <= 0 || amount <= 0) return 0;
  // The last step returns the exact amount, so no rounding remains at the end of the count.
  if (k >= kSteps) return amount;
  // k * amount / 30 without overflowing.
  const std::int64_t q = amount / kSteps, r = amount % kSteps;
  // For k = 7 and amount = 100, q is 3 and r is 10: 21 + 70 / 30 = 23, the same as 700 / 30
  // rounded down.
  return q * k + r * k / kSteps;
}

Banner::Banner(Data& d, std::shared_ptr<hud::Hud> bar, std::function<void()> done)
    : data(d), hud(bar), on_close(std::move(done)) {}

// Also covers a removal that did not come from close(): ending the life stops the guarded
// callbacks, and a later close() returns at once without running on_close.
void Banner::on_removed() {
  closed_ = true;
  life.end();
  Group::on_removed();
}

void Banner::close() {
  if (closed_) return;
  auto self = shared_from_this();  // the top layer may hold the last reference
  // Set before the removal and the callback, so a close() called from within either of them does
  // nothing.
  closed_ = true;
  if (pending) platform::timer::cancel(pending);
  pending = 0;
  remove_self();
  // The callback is moved out before it is called and the member is emptied, so it can run only
  // once. An empty one is skipped.
  if (auto done = std::move(on_close)) {
    on_close = nullptr;
    done();
  }
}

// Replaces the timer that is waiting, so the latest delay counts.
void Banner::schedule_close(double ms) {
  if (pending) platform::timer::cancel(pending);
  pending = platform::timer::perform_with_delay(
      ms, life.guard([this](const platform::TimerEvent&) { close(); }), 1, &life);
}

void Banner::start_count_up() {
  const Parameter& p = parameter();
  counting = true;
  auto coin = gui::general::coin_large_sprite(0, p.halfW - 170, p.halfH);
  coin->play();
  insert(coin);
  number = plain("0", p.halfW + 90, p.halfH, 0, 0, p.hudFont, 100);
  number->name = "count";
  insert(number);
  // One single-shot timer per step: step() schedules the next one, so cancelling the pending one
  // stops the whole count.
  pending = platform::timer::perform_with_delay(
      kStepMs, life.guard([this](const platform::TimerEvent&) { step(); }), 1, &life);
}

namespace {
// Shows the count on one line, made smaller when it would pass the width of its box.
void show_count(platform::Text& number, std::int64_t value) {
  number.set_text(util::functions::commaInteger(value));
  constexpr float kMaxWidth = 420;
  const float w = number.drawn_width();
  // A drawn width of 600 gives a scale of 420 / 600 = 0.7; a text that fits gets scale 1.
  number.x_scale = number.y_scale = w > kMaxWidth ? kMaxWidth / w : 1.f;
}
}  // namespace

void Banner::step() {
  // This timer has just fired, so its handle is dropped before another is stored or cancelled.
  pending = 0;
  ++step_index;
  // One step more than kSteps: the full amount is already shown at kSteps, and this extra step
  // ends the count and starts the closing delay, which is shorter after a skip.
  if (step_index > kSteps) {
    show_count(*number, amount);
    counting = false;
    schedule_close(skipped ? kSkippedCloseMs : kCloseMs);
    return;
  }
  show_count(*number, count_value(step_index, amount));
  pending = platform::timer::perform_with_delay(
      kStepMs, life.guard([this](const platform::TimerEvent&) { step(); }), 1, &life);
}

// Does not close the banner itself. During the count it moves the index to the end, so the next
// step shows the full amount; once the count is over, the closing already scheduled stays as it
// is.
void Banner::skip() {
  if (skipped) return;
  skipped = true;
  // The step already scheduled clamps to the amount and closes the banner.
  if (counting && step_index < kSteps) step_index = kSteps;
}

std::shared_ptr<Banner> dialog(Data& params, std::shared_ptr<hud::Hud> hud,
                               std::function<void()> on_close, const std::string& kind,
                               std::int64_t amount, std::optional<std::int64_t> freespin_count) {
  const Parameter& p = parameter();
  auto banner = std::make_shared<Banner>(params, hud, std::move(on_close));
  banner->name = "game_event." + kind;
  banner->amount = amount;
  banner->passed_amount = amount;
  platform::stage().top_layer()->insert(banner);
  Banner* b = banner.get();

  auto dim = gui::general::background_alpha_rect(p.game_l, p.game_t);
  const bool bigwin = kind == "bigwin";
  // The raw pointer is usable here because the guard ends with the banner's life. Only a big win
  // reacts to the touch; for other kinds the handler just answers true.
  dim->add_touch_listener(b->life.guard([b, bigwin](const platform::TouchEvent& ev) {
    if (bigwin && ev.phase == platform::TouchPhase::Began) b->skip();
    return true;
  }));
  dim->add_tap_listener(util::functions::noop);
  banner->insert(dim);
  // A missing free-spin count is shown as 0.
  const std::string count = std::to_string(freespin_count.value_or(0));

  if (kind == "freespin_begin" || kind == "freespin_more") {
    auto sprite = kind == "freespin_begin" ? gui::game::freespin_sprite(p.halfW, p.halfH)
                                           : gui::game::freespin_more_sprite(p.halfW, p.halfH);
    sprite->play();
    banner->insert(sprite);
    banner->schedule_close(kCloseMs);
  } else if (kind == "freespin_end") {
    banner->insert(gui::game::freespin_banner_image(p.halfW, p.halfH));
    auto icon = gui::general::play_default_image(0, 0);
    icon->x_scale = icon->y_scale = 0.8f;
    auto coin = gui::general::coin_large_sprite(1, 0, 0);
    coin->x_scale = coin->y_scale = 0.8f;
    row(*banner,
        {icon, plain(count, 0, 0, 0, 0, p.hudFont, 80), coin,
         plain(util::functions::commaInteger(amount), 0, 0, 0, 0, p.hudFont, 80)},
        p.halfW, p.halfH, 20);
    banner->schedule_close(kCloseMs);
    // Cleared so that the check at the end of this function starts no count-up on this banner;
    // passed_amount keeps the value.
    banner->amount = 0;
  } else if (kind == "freespin_share_end") {
    banner->insert(gui::game::freespin_banner_share_image(p.halfW, p.halfH));
    const std::string doubled = util::functions::commaInteger(amount * 2);
    auto title = gui::general::text(text_entry("CONNECT_FREESPIN_TITLE"), p.halfW, p.halfH - 110, 0,
                                    0, p.hudFont, 36, platform::TextAlign::Center);
    banner->insert(title);
    auto description = gui::general::text(
        locale::replace(text_entry("CONNECT_FREESPIN_DESCRIPTION"), "<win>", doubled,
                        locale::ScalePolicy::Keep),
        p.halfW, p.halfH - 65, 0, 0, p.boldFont, 32, platform::TextAlign::Center);
    // Fitted after the win has been filled in, since the length of that figure decides the width.
    dialog::detail::fit_width(*description, kRowWidth);
    banner->insert(description);
    auto icon = gui::general::play_default_image(0, 0);
    icon->x_scale = icon->y_scale = 0.8f;
    auto coin1 = gui::general::coin_large_sprite(1, 0, 0);
    coin1->x_scale = coin1->y_scale = 0.8f;
    auto coin2 = gui::general::coin_large_sprite(1, 0, 0);
    coin2->x_scale = coin2->y_scale = 0.8f;
    // Kept in a variable because the strike line needs its position and width, which are final
    // only after row() has placed and perhaps shrunk it.
    auto struck = plain(util::functions::commaInteger(amount), 0, 0, 0, 0, p.hudFont, 70);
    row(*banner,
        {icon, plain(count, 0, 0, 0, 0, p.hudFont, 70), coin1, struck, coin2,
         plain(doubled, 0, 0, 0, 0, p.hudFont, 70)},
        p.halfW, p.halfH + 10, 16);
    // The strike crosses the whole struck figure.
    auto strike = gui::hilo::strike_image(struck->x, struck->y);
    strike->set_width(struck->content_width());
    banner->insert(strike);

    Data* record = &params;
    std::weak_ptr<Banner> weak = banner;
    std::weak_ptr<hud::Hud> bar = hud;
    // This banner's share reward: it may come long after the banner closed.
    auto facebook_reward = [record, bar, weak](const Json& reply) {
      // An unusable player in the reply leaves the stored one untouched, but the reward is still
      // marked as given. The record is a plain pointer, so it has to outlive the share request.
      if (const Json& player = uj::field(reply, "player"); util::player::usable(player))
        record->player.update(player);
      record->player.facebook_reward = 1;
      if (auto h = bar.lock()) h->update();
      if (auto open = weak.lock()) open->close();
    };
    banner->insert(
        gui::general::button(text_entry("CLOSE_BUTTON"), "red", p.halfW - 150, p.halfH + 70, 120,
                             48, b->life.guard([b](const platform::TouchEvent&) { b->close(); })));
    const std::int64_t passed = amount;
    banner->insert(gui::general::facebook_button(
        text_entry("CONNECT_BUTTON"), p.halfW + 10, p.halfH + 68, 164, 52,
        b->life.guard([b, record, passed, facebook_reward](const platform::TouchEvent&) {
          const Parameter& prm = parameter();
          lib::facebook::FeedEntry feed;
          feed.name = text_entry("DOUBLE_COIN_FACEBOOK_TITLE").text;
          feed.link = prm.facebook_link;
          feed.caption = text_entry("LEVELUP_FACEBOOK_CAPTION").text;
          // The post names the single win in plain digits, while the banner shows the doubled one
          // with separators.
          feed.description = locale::replace(text_entry("DOUBLE_COIN_FACEBOOK_DESCRIPTION"),
                                             "<coin_win>", std::to_string(passed))
                                 .text;
          feed.picture = prm.assetsUrl + "/icon/level-up.png";
          feed.actions = lib::facebook::install_actions(prm.facebook_link);
          std::weak_ptr<Banner> w = std::static_pointer_cast<Banner>(b->shared_from_this());
          // Either callback may close the banner. Both look it up through a weak pointer, and a
          // second close() has no effect.
          lib::facebook::post(
              record, "facebook_reward", feed,
              [w] {
                if (auto open = w.lock()) open->close();
              },
              facebook_reward);
          platform::input().on_next_resume([] { platform::set_keyboard_focus(nullptr); });
        })));
    // No closing timer is set for this kind: the banner waits for the player's choice.
    banner->amount = 0;
  } else if (bigwin) {
    banner->insert(gui::game::bigwin_banner_image(p.halfW, p.halfH));
    // A big win of nothing has no count-up: it closes as a count-up's end would.
    if (amount <= 0) banner->schedule_close(kCloseMs);
  } else {
    spdlog::warn("game_event: unknown kind {}", kind);
    // An unknown kind still closes, so on_close runs and the caller is not left waiting.
    banner->schedule_close(kCloseMs);
  }
  if (banner->amount > 0) banner->start_count_up();
  return banner;
}

void register_opener() {
  namespace gp = util::game_process;
  // The request's close function becomes the banner's on_close, which is how the game process
  // learns that the event is over.
  gp::register_opener("view.game_event", [](const gp::Request& r) -> gp::Opened {
    return dialog(r.data, r.hud_view, r.close, r.kind, r.amount, r.freespin_count);
  });
}

}  // namespace app::view::game_event
