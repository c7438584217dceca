// The card gamble overlay of meadowslots.
//
// Index
//   [reading]        the replies' checks
//   [opening]        configuration, state and display
//   [round start]    the begin, the join, the woman, the dealer's card and the four cards
//   [choice]         the pick, its reply, the two-step reveal, won or lost
//   [next round]     GAMBLE, the cards taken away
//   [ending]         the hand-back, once; a failed request's way out
//   [scene]

#include "engine/wistrel-slot/meadowslots/gamble/main.hpp"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "app.hpp"
#include "engine/wistrel-slot/lib/pack.hpp"
#include "engine/wistrel-slot/main.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/device.hpp"
#include "platform/scene.hpp"
#include "platform/transition.hpp"
#include "util/apiClient.hpp"
#include "util/json.hpp"
#include "util/player.hpp"

namespace app::engine::wistrel_slot::meadowslots::gamble::main {

namespace {

using Json = nlohmann::json;
namespace audio = platform::audio;
namespace jsn = util::json;

constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kGold{1, 0.894f, 0, 1};
constexpr float kLayerScale = 0.8f;
constexpr int kFaceFrame = 7;  // a turning card shows its face from this frame on

// Where the overlay's pieces stand, from the overlay's origin (the cards' in card-layer units).
struct Place {
  // x and y are offsets from the origin of the group the piece is inserted in: the overlay's own
  // group, the figures' layer or the card layer. Moving a piece to another layer changes where it
  // lands, because the layers are scaled.
  float x, y;
};
constexpr Place kDealerLabel{-162, -18}, kYouLabel{-162, 30};
constexpr Place kRoundLabel{-410, 120}, kRoundCounter{-348, 120};
constexpr Place kBetLabel{-30, 160}, kStake{50, 160};
constexpr Place kToWinLabel{0, 200};
constexpr Place kCreditsLed{-330, 195}, kWinLed{330, 195}, kToWinLed{0, 240};
constexpr Place kGambleButton{215, 212}, kBackButton{330, 252};
constexpr Place kWoman{-300, -165}, kFan{-250, -140}, kChest{330, -170}, kLogo{0, -262};
constexpr Place kDealerFrom{-500, 0}, kDealerAt{-330, 0}, kDealerFace{-337, 4};
// The flight has to end on kCardX: card 2 starts at 400 + 142 = 542 and flies 470 to the left, to
// 72, which is kCardX[1]. Faces and re-offered buttons are placed from kCardX, so changing one of
// these numbers alone would part them from the dealt cards.
constexpr float kCardsFrom = 400, kCardsStep = 142, kCardsFlight = 470, kCardsLeave = 570;
constexpr double kDealerFlightMs = 500, kCardsFlightMs = 1400, kCardsLeaveMs = 1200;
constexpr double kFaceFadeMs = 100;

// A non-owning pointer to the shown overlay, kept in the App's state. The constructor sets it and
// close() clears it, so running() finds null when no overlay is up.
struct Running {
  const Overlay* overlay = nullptr;
};

Running& run_state() {
  return App::current().state<Running>();
}

// A null player passes, so a reply may leave the balance out; a player that is there must be an
// object the player record accepts.
bool usable_player(const Json& reply) {
  const Json& player = jsn::field(reply, "player");
  return player.is_null() || (player.is_object() && util::player::usable(player));
}

void sound(const audio::SoundPtr& s) {
  if (s) audio::play(s);
}

// Returns 0 when there is no sound, the same value stop_loop() takes as "no channel", so callers
// can store the result unchecked.
int loop(const audio::SoundPtr& s) {
  return s ? audio::play(s, {.loops = audio::kLoopForever}) : 0;
}

// Moves `obj` by a transition that calls `done` at its end, while the lifetime lives.
void move_x(const platform::ObjectPtr& obj, float to, double ms, platform::Lifetime& lifetime,
            std::function<void()> done) {
  platform::TweenParams t;
  t.x = to;
  t.time = ms;
  t.on_complete = lifetime.guard([done = std::move(done)](platform::DisplayObject&) {
    if (done) done();
  });
  platform::transition::to(obj, t);
}

void drop(platform::SpritePtr& s) {
  if (s) s->remove_self();
  s.reset();
}

// Calls `fn` with each event of `sprite` in place of the listener `slot` held.
void listen(const platform::SpritePtr& sprite, platform::ListenerId& slot,
            std::function<void(const platform::SpriteEvent&)> fn, platform::Lifetime& lifetime) {
  // The id in `slot` must belong to this very sprite. Callers that put a new sprite in place of an
  // old one set the slot to 0 first, otherwise the old sprite's id would be removed from the new
  // one.
  if (slot) sprite->remove_sprite_listener(slot);
  slot = sprite->add_sprite_listener(lifetime.guard(std::move(fn)));
}

// Shows the credits of a reply's player on `led`, when it carries them.
void show_credits(const Json& reply, lib::led::Led& led) {
  // Credits that are missing, not whole or out of range leave the led showing what it showed
  // before.
  if (const auto credits =
          jsn::get_whole(jsn::field(reply, "player"), "credits", 0, util::player::kMaxAmount))
    led.set(*credits);
}

}  // namespace

// [SECTION] reading -----------------------------------------------------------------------

bool usable_begin(const Json& reply) {
  // The wager and the dealer's card are checked here because the opening later reads both from the
  // stored reply without checking again.
  return reply.is_object() && jsn::get_whole(reply, "wager", 0, util::player::kMaxAmount) &&
         jsn::field(reply, "dealer").is_object() && usable_player(reply);
}

bool usable_round(const Json& reply) {
  if (!reply.is_object()) return false;
  const Json& cards = jsn::field(reply, "cards");
  // Exactly four: round_success() indexes the list from 0 to 3, one entry for each card position.
  if (!cards.is_array() || cards.size() != 4) return false;
  for (const Json& c : cards)
    if (!c.is_object()) return false;
  return jsn::get_whole(reply, "win", 0, util::player::kMaxAmount) && usable_player(reply);
}

// [SECTION] opening -----------------------------------------------------------------------

Overlay::Overlay(wistrel_slot::main::MainObject& main, wistrel_slot::lib::Config& running,
                 std::function<void()> complete_handler, platform::Group& parent,
                 platform::Lifetime& lifetime)
    : main_(main),
      running_(running),
      complete_handler_(std::move(complete_handler)),
      parent_(parent),
      lifetime_(lifetime) {
  // main_, running_, parent_ and lifetime_ are held by reference, so they must outlive the
  // overlay. GambleScene passes its own view and lifetime for the last two.
  config_.game_path = running_.game_path;
  config_.audio_init();
  config_.nuv = &parameter();
  // The Gui has to exist before build(), which gets the sprites, texts and buttons through it.
  gui_ = std::make_unique<gui::Gui>(config_, running_);
  build();
  run_state().overlay = this;
}

Overlay::~Overlay() {
  // GambleScene has already called close() when it hides, so this is then a second run; for an
  // overlay destroyed without a hide it is the first.
  close();
}

void Overlay::build() {
  group = platform::display::new_group(&parent_);
  group->x = running_.center_x;
  group->y = running_.center_y;
  group->insert(gui_->background_image(0, 0));

  // The figures, scaled by the device's shape.
  animation_layer = platform::display::new_group(group.get());
  const std::string model = platform::device::model();
  // Width and height are scaled separately: about 0.817 by 0.875 on an iPad, 0.925 by 0.8 on a
  // Galaxy Tab, about 0.967 by 0.8 elsewhere. The model must match the string exactly, or the last
  // pair is used.
  animation_layer->x_scale = model == "iPad"         ? 49.f / 60
                             : model == "Galaxy Tab" ? 0.925f
                                                     : 29.f / 30;
  animation_layer->y_scale = model == "iPad" ? 0.875f : 0.8f;
  woman = gui_->get_sprite("woman", kWoman.x, kWoman.y, 0);
  fan = gui_->get_sprite("fan", kFan.x, kFan.y, 0, gui::Direction::Forward, 20);
  fan->visible = false;
  chest = gui_->get_sprite("chest", kChest.x, kChest.y, 0, gui::Direction::Forward, 0);
  logo = gui_->get_sprite("logo", kLogo.x, kLogo.y, 1);
  for (const auto& s : {woman, fan, chest, logo}) animation_layer->insert(s);
  // A local id is enough, since this listener stays on the woman for the overlay's whole life and
  // is not replaced.
  platform::ListenerId woman_listener = 0;
  listen(
      woman, woman_listener,
      [this](const platform::SpriteEvent& ev) {
        // One loop of the woman opens the round; then she stops and the fan turns.
        if (ev.phase != platform::SpritePhase::Loop || !woman_playing_) return;
        // Cleared before anything else, so a further Loop event cannot open the same round twice.
        // opening_animation() sets it again for the next round.
        woman_playing_ = false;
        woman->pause();
        fan->visible = true;
        fan->play();
        show_dealer_card();
        const std::int64_t wager = jsn::get_int(data.result, "wager", 0);
        // data.result is the begin reply at this point. The led shows twice the wager: a wager of
        // 50 shows 100.
        to_win_led->set(2 * wager);
        stake_text->set_text(std::to_string(wager));
      },
      lifetime_);
  chest->play();
  logo->play();
  // The logo first plays the sequence it was made with; from the first tick on it is switched to
  // "loop" and started anew.
  platform::timer::perform_with_delay(
      kLogoRepeatMs,
      [this](const platform::TimerEvent&) {
        logo->set_sequence("loop");
        logo->play();
      },
      0, &lifetime_);

  group->insert(gui_->create_text("Dealer:", kDealerLabel.x, kDealerLabel.y, 20, kWhite, 5));
  group->insert(gui_->create_text("You:", kYouLabel.x, kYouLabel.y, 20, kWhite, -5));
  group->insert(gui_->create_text("Round:", kRoundLabel.x, kRoundLabel.y, 19, kWhite));
  round_counter = gui_->create_text("1/" + std::to_string(data.max), kRoundCounter.x,
                                    kRoundCounter.y, 19, kWhite);
  group->insert(round_counter);
  group->insert(gui_->create_text("Round bet:", kBetLabel.x, kBetLabel.y, 20, kWhite));
  stake_text = gui_->create_text("", kStake.x, kStake.y, 18, kGold);
  group->insert(stake_text);
  group->insert(gui_->create_text("GAMBLE TO WIN", kToWinLabel.x, kToWinLabel.y, 27, kWhite));

  const auto led = [this](Place at) {
    auto l = lib::led::new_({"default", 1, at.x, at.y, 0, 0, {}, 25});
    l->clear();
    group->insert(l->view());
    return l;
  };
  credits_led = led(kCreditsLed);
  win_led = led(kWinLed);
  to_win_led = led(kToWinLed);

  // The three layers share one scale and origin, so the same card units line up across cards,
  // faces and buttons. A card at x 72 stands 57.6 from the overlay's origin.
  const auto layer = [this] {
    auto g = platform::display::new_group(group.get());
    g->x_scale = g->y_scale = kLayerScale;
    return g;
  };
  card_layer = layer();
  // The mask is set on the card layer alone and clips the cards as they fly in and out. Faces and
  // buttons sit over cards at rest and live in layers without a mask.
  card_layer->set_mask(gui_->cards_mask(), 1120, 420);
  card_layer->mask_y = 40;
  face_layer = layer();
  button_layer = layer();

  // The two buttons are withheld in different ways: GAMBLE stays enabled and is hidden, BACK stays
  // visible and is disabled. show_gamble() and offer_back() keep to that split.
  gamble = gui_->gamble_button(kGambleButton.x, kGambleButton.y,
                               [this](const platform::TouchEvent&) { gamble_press(); });
  lib::button::enable(*gamble, true);
  lib::button::visible(*gamble, false);
  group->insert(gamble->view);
  back = gui_->back_button(kBackButton.x, kBackButton.y,
                           [this](const platform::TouchEvent&) { finish(); });
  back->view->x_scale = back->view->y_scale = kLayerScale;
  lib::button::enable(*back, false);
  group->insert(back->view);
}

void Overlay::close() {
  // The pointer is cleared only if it is still this overlay's, so closing an old overlay leaves a
  // newer one registered.
  if (run_state().overlay == this) run_state().overlay = nullptr;
  // Set without calling the complete handler: a scene that hides before finish() hands nothing
  // back, and replies or delayed steps that come later return early.
  finished = true;
  stop_loop(dealer_loop_);
  stop_loop(cards_loop_);
  if (group) group->remove_self();
  config_.audio_dispose();
}

void Overlay::stop_loop(int& channel) {
  if (channel) audio::stop(channel);
  // Zeroing the channel makes a repeated stop harmless. Several cards stop the same loop as they
  // land, and by the second call that channel number might belong to another sound.
  channel = 0;
}

// Runs `fn` once after `ms`, unless the overlay has finished by then. The check is made when the
// timer fires, so a step queued before finish() or close() is dropped as well.
void Overlay::after(double ms, std::function<void()> fn) {
  platform::timer::perform_with_delay(
      ms,
      [this, fn = std::move(fn)](const platform::TimerEvent&) {
        if (!finished) fn();
      },
      1, &lifetime_);
}

void Overlay::offer_back(bool enabled) {
  lib::button::enable(*back, enabled);
}

void Overlay::show_gamble(bool shown) {
  lib::button::visible(*gamble, shown);
  if (!shown) return;
  // A fade still running from an earlier offer is cancelled first, so that two transitions don't
  // drive the same alpha.
  platform::transition::cancel(gamble->view.get());
  gamble->view->alpha = 0;
  platform::TweenParams t;
  t.alpha = 1;
  t.time = kGambleFadeInMs;
  platform::transition::to(gamble->view, t);
}

// [SECTION] round start -------------------------------------------------------------------

void Overlay::start() {
  offer_back(false);
  send_begin();
}

void Overlay::send_begin() {
  // Clearing retry gives GAMBLE its ordinary meaning back; begin_error() sets it again if this
  // request fails too.
  retry = Retry::None;
  util::apiClient::Client(&lifetime_)
      .gamble_begin(
          parameter().device_id, data.round, [this](const Json& reply) { begin_success(reply); },
          [this](const platform::http::NetworkEvent&) { begin_error(); });
}

void Overlay::begin_success(const Json& reply) {
  if (finished) return;
  // An unusable reply takes the same way out as a failed request, and does so before data.result
  // is overwritten. The last usable reply therefore stays there for BACK to hand over.
  if (!usable_begin(reply)) {
    spdlog::warn("card gamble: the begin reply of round {} is unusable", data.round);
    begin_error();
    return;
  }
  data.result = reply;
  show_credits(reply, *credits_led);
  win_led->clear();
  join();
}

// Called once by each side that must be ready: the begin reply and, from round 2 on, the old cards
// having left. The first caller sets the flag, the second finds it set and opens the round, in
// whichever order they come. In round 1 the flag starts true, so the reply alone opens it.
void Overlay::join() {
  if (data.can_start_round && !data.round_started)
    opening_animation();
  else
    data.can_start_round = true;
}

void Overlay::opening_animation() {
  // Stays true until show_dealer_card(), so a join() during the woman's loop cannot start a second
  // opening.
  data.round_started = true;
  fan->pause();
  fan->visible = false;
  woman_playing_ = true;
  woman->play();
}

// Flies the dealer's card in from the left, then swaps the flying sprite for a turning one at the
// same place. The turn fades the face in and, at its top, calls show_user_cards().
void Overlay::show_dealer_card() {
  data.round_started = false;
  auto go = gui_->get_sprite("left_card_go", kDealerFrom.x, kDealerFrom.y, 0);
  card_layer->insert(go);
  go->play();
  dealer_loop_ = loop(config_.audio.gamble_card_go);
  move_x(go, kDealerAt.x, kDealerFlightMs, lifetime_, [this, go] {
    go->remove_self();
    stop_loop(dealer_loop_);
    drop(dealer_card);
    dealer_card =
        gui_->get_sprite("left_card_turn", kDealerAt.x, kDealerAt.y, 1, gui::Direction::Bounce, 20);
    card_layer->insert(dealer_card);
    // The sprite is new, so the id of the previous round's card must not be passed on to listen().
    dealer_listener_ = 0;
    listen(
        dealer_card, dealer_listener_,
        [this](const platform::SpriteEvent& ev) {
          const auto p = ev.phase;
          if (p != platform::SpritePhase::Next && p != platform::SpritePhase::Bounce) return;
          // Events keep coming for the frames after the seventh; testing dealer_face makes the
          // face once. hide_dealer_card() has to drop it, or the next dealer's card would turn up
          // without a new one.
          if (dealer_card->frame() >= kFaceFrame && !dealer_face) {
            dealer_face =
                gui_->cards_sprite(kDealerFace.x, kDealerFace.y, jsn::field(data.result, "dealer"));
            dealer_face->x_scale = dealer_face->y_scale = 0.9f;
            dealer_face->alpha = 0;
            face_layer->insert(dealer_face);
            platform::TweenParams t;
            t.alpha = 1;
            t.time = kFaceFadeMs;
            platform::transition::to(dealer_face, t);
          }
          if (p == platform::SpritePhase::Bounce) {
            // The card is paused at the turning point of its bounce. hide_dealer_card() later
            // plays on from here, which runs the second half back down.
            dealer_card->pause();
            show_user_cards();
          }
        },
        lifetime_);
    dealer_card->play();
    sound(config_.audio.gamble_rotate_card);
  });
}

// Flies four cards in from the right, face down, and swaps each for a turning sprite where it
// lands. A card can be picked once its own turn has reached the bounce.
void Overlay::show_user_cards() {
  cards_loop_ = loop(config_.audio.gamble_card_go);
  for (std::size_t i = 0; i < 4; ++i) {
    const float from = kCardsFrom + kCardsStep * static_cast<float>(i);
    auto go = gui_->get_sprite("right_card_go", from, kCardY, 0);
    card_layer->insert(go);
    go->play();
    move_x(go, from - kCardsFlight, kCardsFlightMs, lifetime_, [this, go, i] {
      // The landing x is read before the flying sprite is removed, and it places both the turning
      // card and its button.
      const float x = go->x;
      go->remove_self();
      // The four flights share one loop: the first card to land stops it, the others find the
      // channel already 0.
      stop_loop(cards_loop_);
      drop(cards[i]);
      auto& card = cards[i];
      card = gui_->get_sprite("right_card_turn", x, kCardY, 1, gui::Direction::Bounce, 20);
      card_layer->insert(card);
      card_listener_[i] = 0;
      listen(
          card, card_listener_[i],
          [this, i](const platform::SpriteEvent& ev) {
            if (ev.phase != platform::SpritePhase::Bounce) return;
            cards[i]->pause();
            // The button may be gone already: picking one card removes all four, even while
            // another card is still turning.
            if (card_buttons[i]) card_buttons[i]->visible = true;
          },
          lifetime_);
      card->play();
      sound(config_.audio.gamble_rotate_card);
      if (card_buttons[i]) card_buttons[i]->remove_self();
      const int position = static_cast<int>(i) + 1;
      card_buttons[i] =
          gui_->card_button(x - 31, kCardY - 55, [this, position] { select_card(position); });
      // Made hidden and shown by the bounce listener above, so a card cannot be picked before it
      // has come to rest.
      card_buttons[i]->visible = false;
      button_layer->insert(card_buttons[i]);
    });
  }
}

// Card buttons over the four resting cards, shown at once (a pick offered again).
void Overlay::make_card_buttons() {
  for (std::size_t i = 0; i < 4; ++i) {
    if (card_buttons[i]) card_buttons[i]->remove_self();
    const int position = static_cast<int>(i) + 1;
    card_buttons[i] =
        gui_->card_button(kCardX[i] - 31, kCardY - 55, [this, position] { select_card(position); });
    button_layer->insert(card_buttons[i]);
  }
}

// [SECTION] choice ------------------------------------------------------------------------

void Overlay::select_card(int position) {
  if (finished) return;
  data.selected_card = position;
  // All four buttons go before the request is sent, so one offer gives one pick. If the request
  // fails, round_error() makes them anew.
  for (auto& b : card_buttons) {
    if (b) b->remove_self();
    b.reset();
  }
  // BACK may be on from a failed pick. It is turned off while the new request runs, so the player
  // cannot leave between the pick and its reply.
  offer_back(false);
  show_gamble(false);
  retry = Retry::None;
  util::apiClient::Client(&lifetime_)
      .gamble_round(
          parameter().device_id, data.round, position,
          [this](const Json& reply) { round_success(reply); },
          [this](const platform::http::NetworkEvent&) { round_error(); });
  sound(config_.audio.gamble_card_click);
}

void Overlay::round_success(const Json& reply) {
  if (finished) return;
  // Checked before data.result changes: after an unusable reply it still holds the round's begin
  // reply.
  if (!usable_round(reply)) {
    spdlog::warn("card gamble: the round reply of round {} is unusable", data.round);
    round_error();
    return;
  }
  data.result = reply;
  const Json& list = jsn::field(reply, "cards");
  for (std::size_t k = 0; k < 4; ++k) {
    // The faces are made for all four cards at once but stay hidden; turn_user_cards() shows each
    // when its card has turned far enough. Entry k of the reply belongs to position k + 1.
    drop(faces[k]);
    faces[k] = gui_->cards_sprite(kCardX[k] + 6, kCardY + 5, list[k]);
    faces[k]->visible = false;
    face_layer->insert(faces[k]);
  }
  data.show_selected_card = true;
  turn_user_cards({data.selected_card});
  const bool won = jsn::get_int(reply, "win", 0) > 0;
  // The round is captured by value, so a delay that ends in a later round does nothing there.
  const int round = data.round;
  after(kResultDelayMs, [this, won, round] {
    if (data.round != round) return;
    won ? win() : lose();
  });
}

// Plays each listed card from its rest back down to its first frame, then mirrors it and plays it
// up again with the face showing. The picked card comes first; when it stops, the method is called
// again for the other three.
void Overlay::turn_user_cards(const std::vector<int>& positions) {
  const int round = data.round;
  for (const int position : positions) {
    const auto i = static_cast<std::size_t>(position - 1);
    const platform::SpritePtr card = cards[i];
    if (!card) continue;
    listen(
        card, card_listener_[i],
        [this, i, round, card](const platform::SpriteEvent& ev) {
          // A listener left from a replaced card or an earlier round must not touch what now
          // stands at this position.
          if (cards[i] != card || data.round != round) return;
          if (ev.phase == platform::SpritePhase::Ended) {
            // Back on its first frame: the card turns over, mirrored, and up again.
            card->x_scale = -card->x_scale;
            card->x += 13;
            card->play();
            return;
          }
          if (ev.phase == platform::SpritePhase::Began) return;
          // A negative x_scale marks the second, mirrored pass. The first pass also runs through
          // frames 7 and above on its way down, so the frame number alone would show the face too
          // early.
          const bool up = card->x_scale < 0;
          if (up && card->frame() >= kFaceFrame && faces[i]) faces[i]->visible = true;
          if (!up || ev.phase != platform::SpritePhase::Bounce) return;
          card->pause();
          if (data.show_selected_card && static_cast<int>(i) + 1 == data.selected_card) {
            // Cleared so that the picked card starts the second step once. With card 3 picked,
            // positions 1, 2 and 4 turn after the pause, and none of them starts a further step.
            data.show_selected_card = false;
            after(kRevealStepMs, [this, round] {
              if (data.round != round) return;
              std::vector<int> others;
              for (int p = 1; p <= 4; ++p)
                if (p != data.selected_card) others.push_back(p);
              turn_user_cards(others);
            });
          }
        },
        lifetime_);
    card->play();
    sound(config_.audio.gamble_rotate_card);
  }
}

void Overlay::win() {
  show_credits(data.result, *credits_led);
  win_led->set(jsn::get_int(data.result, "win", 0));
  to_win_led->clear();
  sound(config_.audio.gamble_win);
  // Before the last round the player chooses between BACK and GAMBLE. After a win in round 10 of
  // 10 neither is offered and the overlay finishes by itself after the delay.
  if (data.round < data.max) {
    offer_back(true);
    show_gamble(true);
    return;
  }
  after(kFinishDelayMs, [this] { finish(); });
}

// A loss leaves no choice: BACK stays off and the overlay finishes after the delay, handing back
// the losing reply.
void Overlay::lose() {
  show_credits(data.result, *credits_led);
  win_led->clear();
  to_win_led->clear();
  offer_back(false);
  sound(config_.audio.gamble_lose);
  after(kFinishDelayMs, [this] { finish(); });
}

// [SECTION] next round --------------------------------------------------------------------

void Overlay::gamble_press() {
  if (finished) return;
  if (retry == Retry::Begin) {
    // The round's begin failed: sent again, the table as it stands.
    show_gamble(false);
    offer_back(false);
    send_begin();
    return;
  }
  // A new round needs one left to play and a positive win in the latest reply.
  if (data.round >= data.max || jsn::get_int(data.result, "win", 0) <= 0) return;
  next_round();
}

void Overlay::next_round() {
  // Cleared before the cards start to leave and the begin is sent, so that join() waits for both
  // of them.
  data.can_start_round = false;
  data.selected_card = 0;
  data.show_selected_card = false;
  hide_dealer_card();
  hide_user_cards();
  // Raising the number also switches off what is left of the old round: its pending reveal step
  // and turning listeners compare their captured round and return.
  data.round += 1;
  round_counter->set_text(std::to_string(data.round) + "/" + std::to_string(data.max));
  show_gamble(false);
  offer_back(false);
  send_begin();
  sound(running_.audio.gamble_start);
}

void Overlay::hide_dealer_card() {
  // The local copy is what the listener compares with dealer_card, so its events are ignored once
  // another card has taken the place.
  const platform::SpritePtr card = dealer_card;
  if (!card) return;
  // The card is mirrored and shifted, then played on from its pause down to its first frame. Its
  // face is dropped at frame 5 or below, and at the end a mirrored flying card goes back to the
  // left.
  card->x_scale = -card->x_scale;
  card->x -= 15;
  listen(
      card, dealer_listener_,
      [this, card](const platform::SpriteEvent& ev) {
        if (dealer_card != card) return;
        if (ev.phase == platform::SpritePhase::Next && card->frame() <= 5) drop(dealer_face);
        if (ev.phase != platform::SpritePhase::Ended) return;
        drop(dealer_card);
        auto go = gui_->get_sprite("left_card_go", kDealerAt.x, kDealerAt.y, 0);
        go->x_scale = -1;
        card_layer->insert(go);
        go->play();
        move_x(go, kDealerFrom.x, kDealerFlightMs, lifetime_, [go] { go->remove_self(); });
      },
      lifetime_);
  card->play();
  sound(config_.audio.gamble_rotate_card);
}

// Turns the cards down and flies them off to the right. The first one to arrive reports to join()
// that the table is clear.
void Overlay::hide_user_cards() {
  cards_left_ = false;
  cards_leaving_ = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const platform::SpritePtr card = cards[i];
    if (!card) continue;
    // A card resting on its turn goes down at once; one still turning goes up to it first.
    auto descending = std::make_shared<bool>(!card->is_playing());
    // This replaces the listener of turn_user_cards(), so a card whose reveal is still under way
    // no longer shows its face or starts the next step.
    listen(
        card, card_listener_[i],
        [this, i, card, descending](const platform::SpriteEvent& ev) {
          if (ev.phase == platform::SpritePhase::Bounce) *descending = true;
          if (ev.phase == platform::SpritePhase::Next && *descending && card->frame() <= kFaceFrame)
            drop(faces[i]);
          if (ev.phase != platform::SpritePhase::Ended) return;
          drop(faces[i]);
          // The place is read from the card itself, not from kCardX, because a revealed card has
          // been shifted: card 2 rests at 72 + 13 = 85 and flies on to 85 + 570 = 655.
          const float x = card->x, y = card->y;
          card->remove_self();
          if (cards[i] == card) cards[i].reset();
          auto go = gui_->get_sprite("right_card_go", x, y, 0);
          go->x_scale = -1;
          card_layer->insert(go);
          go->play();
          // The first card to go down starts the one flight loop they all share; cards_leaving_
          // keeps the others from starting it again.
          if (!cards_leaving_) {
            cards_leaving_ = true;
            stop_loop(cards_loop_);
            cards_loop_ = loop(config_.audio.gamble_card_go);
          }
          move_x(go, x + kCardsLeave, kCardsLeaveMs, lifetime_, [this, go] {
            go->remove_self();
            stop_loop(cards_loop_);
            // One join() for the four cards. If each card reported, the second could open the
            // round before the begin reply had come.
            if (cards_left_) return;
            cards_left_ = true;
            join();
          });
        },
        lifetime_);
    card->play();
    sound(config_.audio.gamble_rotate_card);
  }
}

// [SECTION] ending ------------------------------------------------------------------------

void Overlay::finish() {
  if (finished) return;
  // Set before the handler runs, so a second BACK press or a waiting delay cannot hand the result
  // back twice.
  finished = true;
  offer_back(false);
  // Stored before the handler is called, so the handler can already read it. It is null if no
  // reply was usable.
  main_.gamble_result = data.result;
  // The handler is called through a local copy, which stays alive even if the call closes and
  // destroys this overlay.
  if (auto handler = complete_handler_) handler();
}

// Reached from a failed request and from an unusable reply alike. The round number stays as it is,
// so the repeat asks for the same round.
void Overlay::begin_error() {
  if (finished) return;
  spdlog::warn("card gamble: round {} could not begin", data.round);
  // BACK hands back the last usable reply (or none); GAMBLE sends the begin again.
  retry = Retry::Begin;
  offer_back(true);
  show_gamble(true);
}

void Overlay::round_error() {
  if (finished) return;
  spdlog::warn("card gamble: the pick of round {} failed", data.round);
  // The pick is offered again: a repeat of one the server played gets its stored reply.
  retry = Retry::Pick;
  offer_back(true);
  make_card_buttons();
}

// [SECTION] scene -------------------------------------------------------------------------

namespace {

class GambleScene final : public platform::Scene {
 public:
  void create(const platform::SceneEvent& ev) override {
    const auto* params = platform::scene_param<wistrel_slot::main::GambleParams>(ev.params);
    // Without complete parameters no overlay is made, and show() and hide() then do nothing.
    if (!params || !params->main || !params->config) return;
    overlay_ = std::make_unique<Overlay>(*params->main, *params->config, params->complete_handler,
                                         view(), lifetime());
  }

  void show(const platform::SceneEvent& ev) override {
    // The first begin waits for the Did phase, so the round does not start while the scene is
    // still coming in.
    if (ev.phase != platform::ScenePhase::Did || !overlay_) return;
    overlay_->start();
  }

  void hide(const platform::SceneEvent& ev) override {
    if (ev.phase != platform::ScenePhase::Did || !overlay_) return;
    // The overlay is closed and destroyed once the scene has gone, while the scene's view and
    // lifetime, which it refers to, still exist.
    overlay_->close();
    overlay_.reset();
  }

 private:
  std::unique_ptr<Overlay> overlay_;
};

}  // namespace

const Overlay* running() {
  // App::exists() is asked first because the pointer lives in the App's state; without an App the
  // answer is null.
  return App::exists() ? run_state().overlay : nullptr;
}

void register_scene() {
  platform::scenes().register_scene(kSceneName, [] { return std::make_unique<GambleScene>(); });
}

}  // namespace app::engine::wistrel_slot::meadowslots::gamble::main
