// The hi-lo double-up: the offer to stake a win and the five-card game the server judges.
//
// [SECTION] face draw
// [SECTION] offer
// [SECTION] game

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "assets/gui.hpp"
#include "data.hpp"
#include "globals.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/transition.hpp"
#include "util/functions.hpp"
#include "util/json.hpp"
#include "view/boost.hpp"
#include "view/dialog.hpp"
#include "view/dialog_detail.hpp"
#include "view/hud.hpp"

namespace app::view::dialog {

namespace gui = assets::gui;
namespace uj = util::json;
using namespace detail;

namespace {

// Lets a player stake a win on a row of cards, guessing whether each next card is higher or lower.
// HiloOffer either declines, resetting the boost on the server, or takes the win off the credits
// and hands over to HiloGame. There activate lays a question card, a swipe calls guess, the
// server's answer reaches verdict, and reveal draws a face that agrees with it before won or lost
// follows. The server decides right or wrong; the faces are picked here to match. end_game reports
// the result, resets the boost and closes, and its requests can be repeated after a failure.
constexpr int kLowest = 2, kHighest = 14;
constexpr double kCountSteps = 20, kCountStepMs = 10;

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

gui::LabelledButtonPtr labelled(const char* id, const std::string& face, float left, float top,
                                float w, float h, gui::Handler handler, float size, bool japanese) {
  return japanese ? gui::general::japanese_button(text_entry(id), face, left, top, w, h,
                                                  std::move(handler), size)
                  : gui::general::button(text_entry(id), face, left, top, w, h, std::move(handler),
                                         size);
}

// Names a face by value and suit, the value in digits, so an 11 starts with "11-". The same string
// picks the card image and marks the face as drawn.
std::string face_name(int value, const std::string& suit) {
  return std::to_string(value) + "-" + suit;
}

// Whether the offer or the game it opened is still on screen; the opening boost reply counts
// only then.
struct HiloSession {
  bool open = true;
};

}  // namespace

// [SECTION] face draw ---------------------------------------------------------------------

Range hilo_range(int value, int verdict, int choice) {
  // The next card lies above when "higher" (1) was right or "lower" (2) was wrong. From a 9, a
  // right "higher" gives 10 to 14 and a wrong one 2 to 8. The equal value is left out on both
  // sides, so above 14 or below 2 the range is empty, which hilo_draw copes with.
  const bool above = (verdict == 1 && choice == 1) || (verdict == 0 && choice == 2);
  return above ? Range{value + 1, kHighest} : Range{kLowest, value - 1};
}

// Picks a random face not yet drawn from the range and records it in `drawn`. When the range
// offers none, it takes the same value in another suit, and failing that the nearest value that
// still has a face.
std::pair<int, std::string> hilo_draw(Range range, int value, std::vector<std::string>& drawn,
                                      std::mt19937& rng) {
  auto undrawn = [&](int lo, int hi) {
    std::vector<std::pair<int, std::string>> faces;
    // The limits are clamped because the fallback steps can leave the deck: one above 14 asks for
    // 15 and simply finds nothing.
    for (int v = std::max(lo, kLowest); v <= std::min(hi, kHighest); ++v)
      for (int s = 1; s <= 4; ++s) {
        const std::string suit = *util::functions::int_to_suite(s);
        if (std::find(drawn.begin(), drawn.end(), face_name(v, suit)) == drawn.end())
          faces.emplace_back(v, suit);
      }
    return faces;
  };
  auto faces = range.empty() ? decltype(undrawn(0, 0)){} : undrawn(range.low, range.high);
  if (faces.empty()) faces = undrawn(value, value);
  // Widens the search evenly on both sides. Twelve steps are enough to reach from one end of the
  // deck to the other, 2 to 14.
  for (int distance = 1; faces.empty() && distance <= kHighest - kLowest; ++distance) {
    faces = undrawn(value - distance, value - distance);
    auto more = undrawn(value + distance, value + distance);
    faces.insert(faces.end(), more.begin(), more.end());
  }
  if (faces.empty()) return {value, ""};  // every face drawn: cannot happen in five places
  std::uniform_int_distribution<std::size_t> pick(0, faces.size() - 1);
  auto face = faces[pick(rng)];
  // Recorded so that the same card cannot turn up twice in one game.
  drawn.push_back(face_name(face.first, face.second));
  return face;
}

// [SECTION] offer -------------------------------------------------------------------------

namespace {

// Loads the sounds on the first call and keeps them in the module's state, so the returned
// reference stays good after the dialog that asked for them has gone.
const HiloSounds& hilo_sounds() {
  auto& g = state();
  if (!g.hilo_sounds) {
    auto s = std::make_shared<HiloSounds>();
    s->youwin = platform::audio::load_sound("assets/hilo/youwin.mp3");
    s->round_won = platform::audio::load_sound("assets/hilo/round_won.mp3");
    s->round_lost = platform::audio::load_sound("assets/hilo/round_lost.mp3");
    s->coin_collect = platform::audio::load_sound("assets/hilo/coin_collect.mp3");
    s->card_flip = platform::audio::load_sound("assets/hilo/card_deal-2.mp3");
    s->card_higher = platform::audio::load_sound("assets/hilo/higher.mp3");
    s->card_lower = platform::audio::load_sound("assets/hilo/lower.mp3");
    g.hilo_sounds = s;
  }
  return *g.hilo_sounds;
}

// The offer dialog. Its two ways out, decline and accept, end differently: one closes it after a
// server reply, the other closes it silently and lets the game take over its on_close.
class HiloOffer : public Dialog {
 public:
  using Dialog::Dialog;
  // Shared with the game on accept, so the session outlives this dialog and ends when the game
  // closes.
  std::shared_ptr<HiloSession> session = std::make_shared<HiloSession>();
  gui::ButtonPtr close_button;
  gui::LabelledButtonPtr cancel, play_button;
  std::weak_ptr<hud::Hud> hud;
  // The win being staked, taken off the credits on accept.
  std::int64_t win = 0;

  void enable(bool on) {
    if (close_button) close_button->set_enabled(on);
    set_enabled(cancel, on);
    set_enabled(play_button, on);
  }
  void decline();
  void accept();
};

// Turns the offer down. The buttons are off while the server resets the boost, and a failed
// request turns them on again, leaving the offer open for another try.
void HiloOffer::decline() {
  enable(false);
  button_sound();
  api.boost_reset(parameter().device_id, guard([this](const Json& reply) {
                    enable(true);
                    view::boost::activated(reply);
                    session->open = false;
                    close();
                  }),
                  guard([this](const platform::http::NetworkEvent&) { enable(true); }));
}

// Takes the stake off the credits at once, closes the offer and starts the game in its place.
void HiloOffer::accept() {
  button_sound();
  data.player.credits -= win;
  if (auto bar = hud.lock()) bar->update();
  // The close callback moves to the game, so what follows the offer waits until the game is over.
  // A moved-from function has no certain content, hence the explicit null.
  OnClose next = std::move(on_close);
  on_close = nullptr;
  // All that is needed after the close is copied into locals first, so nothing below reads the
  // offer's members once it is closed.
  auto s = session;
  Data& record = data;
  auto bar = hud.lock();
  const std::int64_t stake = win;
  close_silently();
  auto game = hilo_play(record, bar, hilo_sounds(), stake, [s, next] {
    s->open = false;
    if (next) next();
  });
  (void)game;
}

}  // namespace

// Builds and opens the offer for `win`. The sounds are loaded here, before the player can accept,
// and are ready when the game starts.
DialogPtr hilo_intro(Data& data, HudPtr hud, std::int64_t win, OnClose on_close) {
  const Parameter& p = parameter();
  hilo_sounds();
  auto d = std::make_shared<HiloOffer>(data, Dim::Swallow, std::move(on_close));
  d->name = "hilo_intro";
  d->hud = hud;
  d->win = win;
  d->open();
  // The handlers hold a plain pointer under the dialog's guard: the dialog keeps its buttons, so a
  // shared pointer in them would keep the dialog alive through itself.
  HiloOffer* offer = d.get();
  // Serves both the frame's close button and the cancel button; the check drops a tap that comes
  // after the dialog has closed.
  auto decline = d->guard([offer](const platform::TouchEvent&) {
    if (!offer->closed()) offer->decline();
  });
  auto frame = gui::hilo::dialog_image(0, 0, decline);
  d->close_button = frame->button;
  insert_frame(*d, frame);
  d->body->insert(gui::hilo::logo_image(0, -140));
  d->body->insert(text(text_entry("HILO_DESCRIPTION"), 0, -50, 600, 0, p.thinFont, 32, kWhite));

  // One row, centred: the small coin, the struck win, the large coin and the doubled win, made
  // smaller together when a large win would pass the frame.
  constexpr float kRowY = 55, kGap = 12, kRowWidth = 700;
  auto small_coin = gui::general::coin_medium_image(0, kRowY);
  small_coin->set_width(53);
  small_coin->set_height(55);
  auto struck = plain(util::functions::commaInteger(win), 0, kRowY, 0, 0, p.hudFont, 60, kWhite);
  struck->name = "hilo_win";
  auto big_coin = gui::general::coin_large_image(0, kRowY);
  big_coin->set_width(75);
  big_coin->set_height(79);
  auto doubled =
      plain(util::functions::commaInteger(win * static_cast<std::int64_t>(p.hilo_multiplier)), 0,
            kRowY, 0, 0, p.hudFont, 80, kWhite);
  doubled->name = "hilo_doubled";
  // The coins and three gaps take 53 + 75 + 36 = 164, which leaves 536 for the two figures.
  // Figures 670 wide are scaled by 0.8, to sizes 48 and 64.
  const float coins = 53 + 75 + 3 * kGap;
  const float figures = struck->drawn_width() + doubled->drawn_width();
  if (coins + figures > kRowWidth && figures > 0) {
    const float k = (kRowWidth - coins) / figures;
    struck->set_size(60 * k);
    doubled->set_size(80 * k);
  }
  // Measured again after any scaling. With figures 400 wide the row is 564 long, so it starts at
  // -282 and the small coin's centre lands at -255.5.
  float left = -(coins + struck->drawn_width() + doubled->drawn_width()) / 2;
  for (const platform::ObjectPtr& piece :
       {platform::ObjectPtr(small_coin), platform::ObjectPtr(struck), platform::ObjectPtr(big_coin),
        platform::ObjectPtr(doubled)}) {
    const float w = piece == struck    ? struck->drawn_width()
                    : piece == doubled ? doubled->drawn_width()
                                       : piece->content_width();
    piece->x = left + w / 2;
    left += w + kGap;
    d->body->insert(piece);
    // The strike crosses the whole struck figure, however many digits it has.
    if (piece == struck) {
      auto strike = gui::hilo::strike_image(struck->x, kRowY);
      strike->set_width(w);
      d->body->insert(strike);
    }
  }

  const bool japanese = p.language == "japanese";
  d->cancel = labelled("HILOCANCEL_BUTTON", "blue", -200, 89, 182, 62, decline, 30, japanese);
  d->play_button = labelled("HILOPLAY_BUTTON", "green", 18, 89, 182, 62,
                            d->guard([offer](const platform::TouchEvent&) {
                              if (!offer->closed()) offer->accept();
                            }),
                            30, japanese);
  d->body->insert(d->cancel);
  d->body->insert(d->play_button);

  std::weak_ptr<HiloSession> session = d->session;
  // Handled through the session and not the dialog's guard, because the reply still counts when
  // the offer has already closed in favour of the game. After either has ended the session it is
  // ignored.
  d->api.boost_update(p.device_id, [session](const Json& reply) {
    auto s = session.lock();
    if (!s || !s->open) return;
    Json copy = reply;
    // The boost is marked inactive on a copy, as the reply itself is const, before the rest is
    // passed on.
    if (copy.is_object() && copy["player"].is_object()) copy["player"]["boost_active"] = 0;
    view::boost::updated(copy);
  });
  return d;
}

// [SECTION] game --------------------------------------------------------------------------

namespace {

// One of the five card places. `obj` is what stands there now: a face-down card, a question card
// or a face. `x` and `y` are its home, to which a card shifted by a guess returns.
struct Place {
  platform::ObjectPtr obj;
  float x = 0, y = 0, frame_x = 0, frame_y = 0;
};

// The game dialog. Place 0 holds the opening card, and `index` then moves one place for each round
// won. A round goes through activate, guess, verdict and reveal in that order; a failed request
// goes back to activate with the same index.
class HiloGame : public Dialog {
 public:
  using Dialog::Dialog;
  std::weak_ptr<hud::Hud> hud;
  HiloSounds sounds;
  // Game state.
  int index = 0;
  // 1 for higher, 2 for lower, 0 before the first guess.
  int choice = 0;
  // The value of the last face shown, sent with the next guess and used to find the range of the
  // next face.
  int value = 0;
  std::string suite;
  // Empty until the first verdict, which is how reveal knows the opening card; then 1 for a right
  // guess and 0 for a wrong one.
  std::optional<int> result;
  // `win` is the amount reached, `win_index` the figure shown while counting towards it, and
  // `win_slice` the step between two figures.
  double win = 0, win_index = 0, win_slice = 0;
  // Becomes 1 once the server has accepted the result, so a later try repeats the boost reset
  // alone.
  int completed = 0;
  // The amount added for each right guess.
  double stake = 0;
  // Set by end_game and not cleared again, even when its requests fail; late replies and
  // animations check it before they start another step.
  bool ending = false;
  // True from a guess until its verdict or failure, so further movement of the same touch cannot
  // guess again.
  bool guess_pending = false;
  // Card row.
  std::array<Place, 5> list;
  std::vector<std::string> drawn;
  // Pieces.
  platform::ObjectPtr highlight, title, instruction, amount_coin, higher_word, lower_word, up_arrow,
      down_arrow, plus, small_coin, stake_text, word, frame_sprite, end_sprite;
  platform::TextPtr amount_text;
  gui::LabelledButtonPtr take, ret;
  // The touch listener on the current question card, 0 when there is none.
  platform::ListenerId swipe = 0;
  platform::TimerId count_timer = 0;

  void build();
  void reveal();
  void activate(int p);
  void guess(int c);
  void verdict(const Json& reply);
  void round_failed();
  gui::SpritePtr show_verdict(const platform::audio::SoundPtr& sound, gui::SpritePtr frame);
  // Clamped because `index` is set to 5 after the last round is won, one past the last place.
  Place& current_place() { return list[static_cast<std::size_t>(std::clamp(index, 0, 4))]; }
  void won();
  void lost();
  void count_to(double target);
  void end_game();
  void complete_failed();
  void reset_boost();
  void set_title(const char* title_id, const char* message_id);
  // After a loss the return button has replaced the take button; end_game and complete_failed
  // switch whichever one is there.
  gui::LabelledButtonPtr& shown_button() { return ret ? ret : take; }
  void drop(platform::ObjectPtr& obj) {
    if (obj) obj->remove_self();
    obj.reset();
  }
};

// Lays out the table. `win` must be set before this, as the amount text is made from it.
void HiloGame::build() {
  const Parameter& p = parameter();
  body->insert(gui::hilo::dialog_image(0, 0));
  // The places are 125 apart around the centre, from -250 to 250. The frame position, 65 to the
  // right, lies about midway to the next card, so the highlight sits over the known card and the
  // one to guess.
  for (int i = 0; i < 5; ++i) {
    Place& place = list[static_cast<std::size_t>(i)];
    place.x = static_cast<float>(i - 2) * 125;
    place.y = -80;
    place.frame_x = place.x + 65;
    place.frame_y = place.y;
    auto sprite = gui::hilo::card_flip_sprite(1, place.x, place.y);
    sprite->set_frame(1);
    place.obj = sprite;
    body->insert(sprite);
  }
  highlight = gui::hilo::cardframe_default_image(list[0].frame_x, list[0].frame_y);
  body->insert(highlight);
  // The title and the instruction stand right of the mascot on the frame's corner.
  auto t = plain("", -60, 120, 320, 0, p.hudFont, 40, kWhite);
  t->name = "hilo_title";
  title = t;
  body->insert(title);
  auto ins = text(text_entry("HILO_INSTRUCTION"), -60, 180, 320, 0, p.thinFont, 30, kWhite);
  fit_height(*ins, 90);
  ins->name = "hilo_instruction";
  instruction = ins;
  body->insert(instruction);
  // The amount stands above the take button.
  auto coin = gui::general::coin_large_sprite(1, 140, 130);
  coin->x_scale = coin->y_scale = 0.8f;
  amount_coin = coin;
  body->insert(coin);
  amount_text = plain(util::functions::commaInteger(static_cast<std::int64_t>(std::floor(win))),
                      290, 130, 0, 0, p.hudFont, 60, kWhite);
  amount_text->name = "hilo_amount";
  body->insert(amount_text);
  insert_mascot(*this, -375, 200, false);
  take = labelled("HILOTAKE_BUTTON", "blue", 407 - 200, 238 - 68, 200, 68,
                  guard([this](const platform::TouchEvent&) { end_game(); }), 26,
                  p.language == "japanese");
  take->name = "hilo_take";
  body->insert(take);
}

// The casts hold because build stores text objects in both members, so this must not run before
// build.
void HiloGame::set_title(const char* title_id, const char* message_id) {
  std::static_pointer_cast<platform::Text>(title)->set_text(text_entry(title_id).text);
  std::static_pointer_cast<platform::Text>(instruction)->set_text(text_entry(message_id).text);
}

// Plays the flip of the current card and picks its face when the flip ends. The place must hold a
// sprite, as build and verdict leave it; otherwise nothing happens.
void HiloGame::reveal() {
  Place& place = current_place();
  auto sprite = std::dynamic_pointer_cast<platform::Sprite>(place.obj);
  if (!sprite) return;
  play_sound(sounds.card_flip);
  // `place` can be captured by reference because it is an element of the game's own array.
  sprite->add_sprite_listener(guard([this, &place](const platform::SpriteEvent& ev) {
    if (ev.phase != platform::SpritePhase::Ended || ending) return;
    auto hold = ev.target->shared_from_this();  // the sprite outlives its own removal here
    const float x = place.obj->x, y = place.obj->y;
    place.obj->remove_self();
    // The opening card may be any value. Later the range is worked out from the previous face, so
    // this must come before `value` is overwritten.
    const Range range = result ? hilo_range(value, *result, choice) : Range{kLowest, kHighest};
    auto [v, suit] = hilo_draw(range, value, drawn, util::functions::random_generator());
    value = v;
    suite = suit;
    auto face = gui::hilo::card_image(face_name(v, suit), x, y);
    // A face without an image becomes an empty group, so that later code can go on reading and
    // moving the place's object.
    place.obj =
        face ? platform::ObjectPtr(face) : platform::ObjectPtr(platform::display::new_group());
    body->insert(place.obj);
    if (!result)
      activate(index + 1);
    else if (*result == 1)
      won();
    else
      lost();
  }));
  sprite->play();
}

// Lays a question card at place `p` and waits for a swipe. It serves the next round and also a
// repeat of the same one, and does nothing once either index is past the last round.
void HiloGame::activate(int p) {
  const Parameter& prm = parameter();
  if (index < 0 || index > prm.hilo_round_count || p > prm.hilo_round_count) return;
  index = p;
  Place& place = list[static_cast<std::size_t>(std::clamp(p, 0, 4))];
  if (place.obj) place.obj->remove_self();
  auto card = gui::hilo::card_question_sprite(place.x, place.y);
  card->name = "hilo_question";
  card->play();
  place.obj = card;
  body->insert(card);
  auto word_at = [&](const char* id, float dy) {
    auto t = text(text_entry(id), place.x, place.y + dy, 0, 0, prm.hudFont, 28, kWhite);
    body->insert(t);
    return t;
  };
  higher_word = word_at("HILO_HIGHER", -65);
  lower_word = word_at("HILO_LOWER", 65);
  auto up = gui::hilo::arrow_up_sprite(place.x, place.y - 110);
  up->play();
  up_arrow = up;
  body->insert(up);
  auto down = gui::hilo::arrow_down_sprite(place.x, place.y + 110);
  down->play();
  down_arrow = down;
  body->insert(down);
  // Pieces of an earlier round may still be shown, and overwriting their pointers would leave them
  // on screen. The words and arrows need no such step, as guess has already removed them.
  drop(plus);
  drop(small_coin);
  drop(stake_text);
  const float top = place.frame_y - 110;
  plus = gui::hilo::coin_plus_image(place.frame_x - 60, top);
  body->insert(plus);
  auto coin = gui::general::coin_default_image(place.frame_x - 25, top);
  coin->set_width(33);
  coin->set_height(42);
  small_coin = coin;
  body->insert(coin);
  auto st = plain(util::functions::commaInteger(static_cast<std::int64_t>(std::floor(stake))),
                  place.frame_x + 30, top, 0, 0, prm.hudFont, 32, kWhite);
  st->name = "hilo_stake";
  stake_text = st;
  body->insert(st);

  // Where the touch that began on the card went down; a touch that began elsewhere (an arrow,
  // beside the card) and slides over it guesses nothing.
  auto start_y = std::make_shared<std::optional<float>>();
  // A plain pointer, because the listener belongs to the card and a shared one would make the card
  // keep itself alive.
  platform::DisplayObject* target = card.get();
  swipe = card->add_touch_listener(guard([this, start_y, target](const platform::TouchEvent& ev) {
    if (ending || guess_pending) return true;
    if (ev.phase == platform::TouchPhase::Began) {
      *start_y = ev.y;
      // With the focus, the card keeps receiving this touch after the finger has slid off it,
      // which a swipe needs.
      platform::input().set_focus(target, ev.id);
      return true;
    }
    if (!*start_y) return true;
    // Worked out before the start is cleared below, so the release itself can still complete a
    // swipe.
    const float dy = ev.y - **start_y;
    if (ev.phase == platform::TouchPhase::Ended || ev.phase == platform::TouchPhase::Cancelled)
      start_y->reset();
    const float threshold = parameter().hilo_swipe_length;
    // y grows downwards, so an upward swipe is negative and means higher. With a length of 40, -41
    // guesses higher, 41 guesses lower, and 40 either way does nothing.
    if (dy < -threshold)
      guess(1);
    else if (dy > threshold)
      guess(2);
    return true;
  }));
}

// Sends one guess to the server. The take button is off until the round is settled, so the player
// cannot leave while the answer is open.
void HiloGame::guess(int c) {
  const Parameter& p = parameter();
  guess_pending = true;
  set_enabled(take, false);
  choice = c;
  Place& place = current_place();
  if (swipe) place.obj->remove_listener(swipe);
  swipe = 0;
  drop(higher_word);
  drop(lower_word);
  drop(up_arrow);
  drop(down_arrow);
  platform::TweenParams move;
  // Shifts the card 25 towards the guess. The flip and the face keep that shift until won or lost
  // moves the card home.
  move.y = place.y + (c == 1 ? -25.f : 25.f);
  move.time = 100;
  platform::transition::to(place.obj, move);
  play_sound(c == 1 ? sounds.card_higher : sounds.card_lower);
  api.hilo_round(p.device_id, value, choice, index,
                 guard([this](const Json& reply) { verdict(reply); }),
                 guard([this](const platform::http::NetworkEvent&) { round_failed(); }));
}

void HiloGame::verdict(const Json& reply) {
  if (ending) return;
  const Json& verdict_value = uj::field(reply, "hilo_result");
  // The verdict must be stored as an integer, so 1.0 or "1" is refused, and then be 0 or 1.
  // Anything else is handled like a failed request.
  if (!(verdict_value.is_number_integer() || verdict_value.is_number_unsigned()) ||
      !uj::has_int_in(reply, "hilo_result", 0, 1)) {
    spdlog::warn("hilo: unusable verdict");
    round_failed();
    return;
  }
  guess_pending = false;
  result = static_cast<int>(uj::get_int(reply, "hilo_result", 0));
  Place& place = current_place();
  // Read from the card and not from the place's home, so the flip starts where the shifted card
  // stands.
  const float x = place.obj->x, y = place.obj->y;
  place.obj->remove_self();
  auto sprite = gui::hilo::card_flip_sprite(1, x, y);
  sprite->set_frame(1);
  place.obj = sprite;
  body->insert(sprite);
  reveal();
}

// Puts the round back as it was before the guess. `index` and `value` are unchanged, so the next
// swipe asks about the same card again.
void HiloGame::round_failed() {
  guess_pending = false;
  if (ending) return;
  drop(plus);
  drop(small_coin);
  drop(stake_text);
  const int p = index;
  activate(p);
  set_enabled(take, true);  // the player can always leave with what stands
}

// Counts the shown amount to `target` in 20 steps of 10 ms. `win` takes the target at once, so
// other code does not wait for the count. From 100 to 150 the step is 2.5: the texts run 100, 102,
// 105 up to 145, and the last call writes 150 itself, free of rounding drift.
void HiloGame::count_to(double target) {
  // An earlier count still running would write its own figures into the same text.
  if (count_timer) platform::timer::cancel(count_timer);
  win_index = win;
  win_slice = (target - win) / kCountSteps;
  win = target;
  count_timer = platform::timer::perform_with_delay(
      kCountStepMs, guard([this](const platform::TimerEvent& ev) {
        if (ev.count >= static_cast<int>(kCountSteps)) {
          amount_text->set_text(
              util::functions::commaInteger(static_cast<std::int64_t>(std::floor(win))));
          count_timer = 0;
          return;
        }
        amount_text->set_text(
            util::functions::commaInteger(static_cast<std::int64_t>(std::floor(win_index))));
        win_index += win_slice;
      }),
      static_cast<int>(kCountSteps), &life);
}

// Plays the verdict's sound, shows its frame over the guessed card and the guess beside the
// current place; returns the frame.
gui::SpritePtr HiloGame::show_verdict(const platform::audio::SoundPtr& sound,
                                      gui::SpritePtr frame) {
  const Parameter& p = parameter();
  play_sound(sound);
  Place& place = current_place();
  frame_sprite = frame;
  body->insert(frame);
  // Placed on the side the card moved away from: below it after "higher", above it after "lower".
  word = text(text_entry(choice == 1 ? "HILO_HIGHER" : "HILO_LOWER"), place.x,
              place.y + (choice == 1 ? 40.f : -40.f), 0, 0, p.hudFont, 28, kWhite);
  body->insert(word);
  return frame;
}

// Celebrates a right guess. The stake's coin flies to the amount while the frame plays, and the
// end of the frame's animation either finishes the game or moves on to the next place.
void HiloGame::won() {
  const Parameter& p = parameter();
  Place& place = current_place();
  auto frame = show_verdict(sounds.round_won,
                            gui::hilo::cardframe_correct_sprite(highlight->x, highlight->y));
  if (index >= p.hilo_round_count) set_title("HILO_WONTITLE", "HILO_WONMESSAGE");
  platform::timer::perform_with_delay(500, guard([this](const platform::TimerEvent&) {
                                        drop(plus);
                                        drop(stake_text);
                                      }),
                                      1, &life);
  if (small_coin && amount_coin) {
    platform::TweenParams fly;
    fly.x = amount_coin->x;
    fly.y = amount_coin->y;
    fly.delay = 500;
    fly.time = 500;
    platform::transition::to(small_coin, fly);
    const float cx = amount_coin->x, cy = amount_coin->y;
    // Replaced by a fresh sprite on the same spot, which is played when the stake is added.
    amount_coin->remove_self();
    auto coin = gui::general::coin_large_sprite(1, cx, cy);
    coin->x_scale = coin->y_scale = 0.8f;
    amount_coin = coin;
    body->insert(coin);
  }
  frame->add_sprite_listener(guard([this, &place](const platform::SpriteEvent& ev) {
    if (ev.phase != platform::SpritePhase::Ended || ending) return;
    auto hold = ev.target->shared_from_this();
    const Parameter& prm = parameter();
    drop(small_coin);
    drop(frame_sprite);
    drop(word);
    platform::TweenParams back;
    back.y = place.y;
    back.time = 100;
    platform::transition::to(place.obj, back);
    if (index >= prm.hilo_round_count) {
      play_sound(sounds.youwin);
      auto you = gui::hilo::youwin_sprite(0, -400);
      you->name = "hilo_youwin";
      you->play();
      end_sprite = you;
      body->insert(you);
      platform::TweenParams drop_in;
      drop_in.y = -250;
      drop_in.time = 400;
      platform::transition::to(you, drop_in);
      drop(highlight);
      // Past the last place: this is the index end_game reports after a full win, and
      // current_place still resolves it to the fifth card.
      index = 5;
    } else {
      platform::TweenParams slide;
      slide.x = highlight->x + 125;
      slide.time = 100;
      // The next card is laid when the highlight has arrived, unless the player has taken the win
      // during the slide.
      slide.on_complete = guard([this](platform::DisplayObject&) {
        if (!ending) activate(index + 1);
      });
      platform::transition::to(highlight, slide);
    }
    set_enabled(take, true);
    play_sound(sounds.coin_collect);
    if (auto coin = std::dynamic_pointer_cast<platform::Sprite>(amount_coin)) coin->play();
    // With a win of 1000 and a stake of 500, the first right guess counts to 1500 and the second
    // to 2000.
    count_to(win + stake);
  }));
  frame->play();
}

// Ends the game on a wrong guess: the amount counts down to 0 and a return button takes the place
// of the take button.
void HiloGame::lost() {
  const Parameter& p = parameter();
  Place& place = current_place();
  auto frame = show_verdict(sounds.round_lost,
                            gui::hilo::cardframe_incorrect_sprite(highlight->x, highlight->y));
  set_title("HILO_LOSTTITLE", "HILO_LOSTMESSAGE");
  if (take) take->remove_self();
  take.reset();
  ret = labelled("HILORETURN_BUTTON", "green", 407 - 200, 238 - 68, 200, 68,
                 guard([this](const platform::TouchEvent&) { end_game(); }), 30,
                 p.language == "japanese" || p.language == "portuguese");
  ret->name = "hilo_return";
  // Kept off until the frame's animation has ended, so the player cannot leave before the
  // game-over sign is up.
  set_enabled(ret, false);
  body->insert(ret);
  count_to(0);
  frame->add_sprite_listener(guard([this, &place](const platform::SpriteEvent& ev) {
    if (ev.phase != platform::SpritePhase::Ended) return;
    auto hold = ev.target->shared_from_this();
    auto over = gui::hilo::gameover_sprite(0, -400);
    over->name = "hilo_gameover";
    over->play();
    end_sprite = over;
    body->insert(over);
    platform::TweenParams drop_in;
    drop_in.y = -250;
    drop_in.time = 400;
    platform::transition::to(over, drop_in);
    drop(frame_sprite);
    drop(word);
    platform::TweenParams back;
    back.y = place.y;
    back.time = 100;
    platform::transition::to(place.obj, back);
    drop(plus);
    drop(small_coin);
    drop(stake_text);
    drop(highlight);
    set_enabled(ret, true);
  }));
  frame->play();
}

// Leaves the game, from the take button or the return button. It reports the place reached, takes
// over the server's player record, then resets the boost and closes.
void HiloGame::end_game() {
  button_sound();
  set_enabled(shown_button(), false);
  ending = true;
  // No guess once the game is ending.
  Place& place = current_place();
  if (swipe && place.obj) place.obj->remove_listener(swipe);
  swipe = 0;
  // The result was accepted on an earlier try and just the reset failed, so the result is not sent
  // twice.
  if (completed == 1) {
    reset_boost();
    return;
  }
  api.hilo_complete(parameter().device_id, index, guard([this](const Json& reply) {
                      const Json& player = uj::field(reply, "player");
                      if (!util::player::usable(player)) {
                        spdlog::warn("hilo: unusable /hilo_complete player");
                        complete_failed();
                        return;
                      }
                      // The credits come from the server's record here; the amount counted on
                      // screen is not added to them.
                      data.player.update(player);
                      completed = 1;
                      if (auto bar = hud.lock()) bar->update();
                      reset_boost();
                    }),
                    guard([this](const platform::http::NetworkEvent&) { complete_failed(); }));
}

// The last step, which closes the dialog on success. A failure turns the button on again, and the
// next press comes back here through end_game.
void HiloGame::reset_boost() {
  api.boost_reset(parameter().device_id, guard([this](const Json& reply) {
                    view::boost::activated(reply);
                    close();
                  }),
                  guard([this](const platform::http::NetworkEvent&) { complete_failed(); }));
}

void HiloGame::complete_failed() {
  set_enabled(shown_button(), true);
}

}  // namespace

// Opens the game for a win that the caller has already taken off the credits, as HiloOffer::accept
// does. The sounds, win and stake are set before build and reveal, which use them, and reveal
// starts play by turning the opening card.
DialogPtr hilo_play(Data& data, HudPtr hud, const HiloSounds& sounds, std::int64_t win,
                    OnClose on_close) {
  const Parameter& p = parameter();
  auto g = std::make_shared<HiloGame>(data, Dim::Swallow, std::move(on_close));
  g->name = "hilo_play";
  g->hud = hud;
  g->sounds = sounds;
  g->win = static_cast<double>(win);
  // The stake is a share or multiple of the win: 1000 with a hilo_bet of 0.5 gives 500 per right
  // guess. Both are doubles, and the texts show them rounded down.
  g->stake = static_cast<double>(win) * p.hilo_bet;
  g->open();
  g->build();
  g->reveal();
  return g;
}

}  // namespace app::view::dialog
