/*
 * Keeps one hand's cards and draws its total and outcome beside them. deal() adds a card and sends
 * it flying to its place, and update() then positions the total and, once the result is complete,
 * picks a badge. The card count drives the layout, so update() should follow the cards it
 * describes. Cards, total, circle and badge are all put straight into the parent group, so
 * stacking depends on insertion order and on the to_front calls.
 */
#include "engine/nuv-blackjack/lib/hand.hpp"

#include "engine/nuv-blackjack/twentyonestandard/config.hpp"
#include "engine/nuv-blackjack/twentyonestandard/gui.hpp"
#include "parameter.hpp"
#include "platform/transition.hpp"

namespace app::engine::nuv_blackjack::lib {

namespace gui = twentyonestandard::gui;

namespace {

constexpr float kHalfSpacing = 25.5f;
constexpr float kSplitStep = 41;  // between later cards of a split hand

locale::locale_entry plain(const std::string& text) {
  return {text, 1, 1};
}

}  // namespace

Hand::Hand(const Config& config, Owner o, platform::Group& parent, const Holder& holder)
    : owner(o),
      view_parent(&parent),
      position(holder.position),
      card_position(holder.card_position),
      config_(&config) {
  const platform::Point a = card_position;
  blue_circle = gui::count_holder_large(config, 4, a.x + 10, a.y - 75);
  blue_circle->visible = false;
  parent.insert(blue_circle);
  value_text = gui::general_text(config, plain(""), a.x + 95, a.y - 76, 100, 0,
                                 platform::TextAlign::Center, 25);
  parent.insert(value_text);
  outcome_text = gui::general_text(config, plain(""), a.x + 95, a.y - 74, 250, 50,
                                   platform::TextAlign::Center, 21);
  parent.insert(outcome_text);
}

Hand::~Hand() {
  // Cards and badge go first; the circle and the two texts outlive a reset and are removed only
  // here.
  reset();
  if (blue_circle) blue_circle->remove_self();
  if (value_text) value_text->remove_self();
  if (outcome_text) outcome_text->remove_self();
}

void Hand::deal(const CardRecord& record, std::function<void()> done) {
  auto card = std::make_unique<Card>(*config_, owner, *view_parent, record.face);
  if (record.card_back)
    card->show_back();
  else
    card->show_value();
  card_list.push_back(std::move(card));
  // A player's later cards are pulled left by a growing offset: the fourth card lands at 4
  // spacings less 25.5, the fifth at 5 spacings less 51. In a split hand each new card adds 10
  // instead.
  if (owner == Owner::Player) {
    if (split_true)
      offset += 10;
    else if (card_list.size() > 3)
      offset += kHalfSpacing;
  }
  const float n = static_cast<float>(card_list.size());
  const platform::Point from = config_->dealer_position;
  Card& c = *card_list.back();
  // Cards of both owners start 500 above the dealer's position.
  c.position(from.x, from.y - 500);
  c.transition(card_position.x + n * config_->card_spacing - offset, card_position.y,
               std::move(done));
}

// Affects cards and badges placed from now on; those on the table stay where they are.
void Hand::position_set(const Holder& holder) {
  position = holder.position;
  card_position = holder.card_position;
}

void Hand::update(std::optional<int> v, Split split, const Result& r, Which which) {
  // No value means nothing to show, so the total and any badge stay as they are.
  if (!v) return;
  value = v;
  int shown = *v;
  // Until the dealer's cards are turned, the total is kept at 0, which is drawn as an empty text.
  if (owner == Owner::Dealer && !card_flipped) shown = 0;
  const float n = static_cast<float>(card_list.size());
  if (owner == Owner::Player && split == Split::No) {
    // Two cards put the total at x 72, three at 97.5 and four at 123.
    update_result(kHalfSpacing * (n - 2) + 72);
    if (r.complete) {
      blue_circle->visible = false;
      if (*v == kBlackjack)
        blackjack();
      else if (r.push(0))
        push();
      else if (r.won(0))
        win();
      else
        lose();
    }
  } else if (owner == Owner::Player) {
    // From here on deal() uses the split hand's offset. With three cards the total lies at 249 for
    // the second hand and at -51 for the first. Blackjack is not tested for here, so 21 counts as
    // an ordinary win, push or loss.
    split_true = true;
    update_result(kSplitStep * (n - 2) + (which == Which::Hand2 ? 208.f : -92.f));
    if (r.complete) {
      blue_circle->visible = false;
      const std::size_t k = which == Which::Hand2 ? 1 : 0;
      if (r.push(k))
        push();
      else if (r.won(k))
        win();
      else
        lose();
    }
  } else if (r.complete) {
    update_result(kHalfSpacing * (n - 2) + 72);
    // After a split the two hands may end differently, so the dealer gets a badge for blackjack
    // only; otherwise the plain circle stays behind the total.
    if (split == Split::Yes) {
      if (*v == kBlackjack) {
        blue_circle->visible = false;
        blackjack();
      }
    } else {
      // The result is told from the player's side, so r.won(0) makes the dealer lose.
      blue_circle->visible = false;
      if (*v == kBlackjack)
        blackjack();
      else if (r.push(0))
        push();
      else if (r.won(0))
        lose();
      else
        win();
    }
  }
  // kBlackjack is a marker rather than a total and is written as 21.
  value_text->set_text(shown == 0 ? "" : std::to_string(shown == kBlackjack ? 21 : shown));
  value_text->to_front();
  value_text->visible = true;
}

// Has to run before a badge is drawn, because show_result() takes its x from value_text.
void Hand::update_result(float x) {
  hand_result_position = x;
  blue_circle->x = x;
  blue_circle->visible = true;
  blue_circle->to_front();
  value_text->x = x;
}

void Hand::win() {
  show_result(2, "green", text_entry("BLACKJACK_WIN"));
}
void Hand::lose() {
  show_result(3, "red", text_entry("BLACKJACK_LOSE"));
}
void Hand::push() {
  show_result(4, "blue", text_entry("BLACKJACK_PUSH"));
}
void Hand::blackjack() {
  show_result(1, "black", plain("Blackjack"));
}

// Replaces any earlier badge. The box starts 30 right of the total and slides to 80 left of it,
// under the circle, which is inserted later. The total is raised last because the circle would
// cover it.
void Hand::show_result(int image, const std::string& colour, const locale::locale_entry& entry) {
  remove_badge();
  const float x = value_text->x;
  const float y = card_position.y;
  textbox = gui::textbox(*config_, colour, x + 30, y - 73);
  view_parent->insert(textbox);
  platform::TweenParams slide;
  slide.x = textbox->x - 110;
  slide.time = 100;
  platform::transition::to(textbox, slide);
  circle = gui::count_holder_large(*config_, image, x, y - 75);
  view_parent->insert(circle);
  if (outcome_text) outcome_text->remove_self();
  outcome_text =
      gui::general_text(*config_, entry, x - 88, y - 73, 150, 30, platform::TextAlign::Center, 21);
  if (parameter().language == "japanese") outcome_text->x_scale = 0.7f;
  view_parent->insert(outcome_text);
  value_text->to_front();
}

// Hands the second card over to the caller, leaving its picture in place; null when the hand has
// fewer than two cards.
std::unique_ptr<Card> Hand::take_second() {
  if (card_list.size() < 2) return nullptr;
  auto card = std::move(card_list[1]);
  card_list.erase(card_list.begin() + 1);
  return card;
}

void Hand::adopt(std::unique_ptr<Card> card) {
  if (!card) return;
  // The adopted card becomes the first of the hand, and cards already there move up one.
  card_list.insert(card_list.begin(), std::move(card));
}

void Hand::remove_badge() {
  if (circle) circle->remove_self();
  if (textbox) textbox->remove_self();
  circle.reset();
  textbox.reset();
}

void Hand::reset() {
  // Destroying the cards also removes their pictures.
  card_list.clear();
  if (value_text) value_text->set_text("");
  if (outcome_text) outcome_text->set_text("");
  if (blue_circle) blue_circle->visible = false;
  remove_badge();
}

// Unlike reset(), this leaves the cards and the badge's box and circle on the table.
void Hand::clear_results() {
  value_text->set_text("");
  outcome_text->set_text("");
  blue_circle->visible = false;
}

void Hand::flip() {
  for (std::size_t i = 0; i < card_list.size(); ++i) {
    Card& c = *card_list[i];
    c.show_value();
    // Places are computed afresh from the anchor, which drops any shift made by center(): the
    // first card lies one spacing to the right, the second two.
    c.position(card_position.x + static_cast<float>(i + 1) * config_->card_spacing,
               card_position.y);
  }
  card_flipped = true;
  // The new card pictures were inserted on top, so the badge is raised again from back to front.
  // The box exists whenever the circle does, since both are made and removed together.
  if (circle) {
    textbox->to_front();
    circle->to_front();
    outcome_text->to_front();
    value_text->to_front();
  }
}

void Hand::scale_up() {
  for (auto& c : card_list) c->scale_up();
}

void Hand::scale_down() {
  for (auto& c : card_list) c->scale_down();
}

void Hand::center() {
  const float n = static_cast<float>(card_list.size());
  // A player's cards move 25.5 left whatever their number; a dealer's move 0 for two cards and
  // 25.5 for three. The shift is relative, so a second call moves them again.
  const float shift = owner == Owner::Player ? kHalfSpacing : kHalfSpacing * (n - 2);
  for (auto& c : card_list)
    if (c->view) c->view->x -= shift;
}

}  // namespace app::engine::nuv_blackjack::lib
