/*
 * Shows a hand whose cards, ranks and winners were decided elsewhere. The results are stored first
 * through deal_cards_values and draw_cards_values, because init builds the cards from the stored
 * deal and card_held takes replacements from the stored draw. Between those two, evaluate opens
 * the cards for holding, and after the draw it closes them and marks the winners. The rank shown
 * last is kept in winning_hand_title, from which the sound is chosen. Positions are 1 to 5
 * throughout, while card_list counts from 0.
 */
#include "engine/frenn-videopoker/lib/hand.hpp"

#include <algorithm>

#include "engine/frenn-videopoker/jacksorbetter/config.hpp"
#include "engine/frenn-videopoker/jacksorbetter/gui.hpp"
#include "engine/frenn-videopoker/lib/card.hpp"
#include "engine/frenn-videopoker/lib/paytable.hpp"
#include "parameter.hpp"
#include "platform/audio.hpp"

namespace app::engine::frenn_videopoker::lib {

namespace gui = jacksorbetter::gui;

const std::array<RankArt, 10> kRankArt = {{
    {nullptr, nullptr},
    {"jacksorbetter", "JACKSORBETTER_1"},
    {"2pair", "JACKSORBETTER_2"},
    {"three_of_a_kind", "JACKSORBETTER_3"},
    {"straight", "JACKSORBETTER_4"},
    {"flush", "JACKSORBETTER_5"},
    {"fullhouse", "JACKSORBETTER_6"},
    {"4_of_a_kind", "JACKSORBETTER_7"},
    {"straight_flush", "JACKSORBETTER_8"},
    {"royal_flush", "JACKSORBETTER_9"},
}};

namespace {

constexpr double kFlipStepMs = 200;
constexpr float kBannerX = 360, kBannerY = 50;

void play_sound(const platform::audio::SoundPtr& sound) {
  if (sound) platform::audio::play(sound);
}

}  // namespace

// The three arguments are kept as references and must outlive the hand. The placeholder list is
// read again at each evaluation, so the scene may refill that vector but must not replace it with
// another object.
Hand::Hand(const jacksorbetter::Config& c, Paytable& paytable,
           const std::vector<platform::ImagePtr>& placeholders)
    : config_(c), paytable_(paytable), placeholders_(placeholders) {}

Hand::~Hand() {
  clear();
}

const DealResult& Hand::deal_cards_values(DealResult result) {
  dealcardsvalue = result;
  return dealcardsvalue;
}

const DrawResult& Hand::draw_cards_values(DrawResult result) {
  drawcardsvalue = std::move(result);
  return drawcardsvalue;
}

// Places a card relative to the group: position 1 sits at x = 0 and position 3 at twice paddingx.
// The group is dereferenced here, so view must exist.
std::unique_ptr<Card> Hand::make_card(int position, game_core::CardFace face) {
  return std::make_unique<Card>(
      config_, *view, config_.card.paddingx * static_cast<float>(position - 1), 0, face, nullptr);
}

// Starts with clear(), so calling it again replaces the hand instead of stacking a second one on
// the table.
platform::GroupPtr Hand::init(float x, float y) {
  clear();
  view = platform::display::new_group();
  view->name = "hand";
  view->x = x;
  view->y = y;
  award_group = platform::display::new_group(view.get());
  award_group->name = "award_group";
  award_group->x = kBannerX;
  award_group->y = kBannerY;
  // The picture of rank 1 only fills the slot; it stays hidden, and set_award_image swaps it for
  // the right one.
  award_image = gui::award_image(config_, config_.hand.award_image_x, config_.hand.award_image_y,
                                 kRankArt[1].award_image);
  award_image->visible = false;
  award_group->insert(award_image);
  award_text = gui::newtext("", config_.hand.award_image_x, config_.hand.award_image_y - 5, 0, 0,
                            gui::kFont, 36, platform::TextAlign::Center, award_group.get());
  for (int k = 1; k <= 5; ++k)
    card_list.push_back(make_card(k, dealcardsvalue.initial_hand[static_cast<std::size_t>(k - 1)]));
  winning_hand_title.reset();
  return view;
}

// Can be called repeatedly, since view is tested before use. The cards go first, while the group
// they were built in still exists.
void Hand::clear() {
  card_list.clear();
  if (view) view->remove_self();
  view.reset();
  award_group.reset();
  award_image.reset();
  award_text.reset();
}

Card* Hand::card(int position) const {
  if (position < 1 || position > static_cast<int>(card_list.size())) return nullptr;
  return card_list[static_cast<std::size_t>(position - 1)].get();
}

void Hand::card_flip_transition(int position, double delay) {
  if (Card* c = card(position)) c->flip_transition(delay);
}

void Hand::card_buttonize() {
  for (auto& c : card_list) c->buttonize();
}

void Hand::card_tap_listener_clear() {
  for (auto& c : card_list) c->tap_listener_clear();
}

// The title is reset before anything else and set again only for a paying rank, because
// sound_evaluation at the end reads it to tell a win from a loss.
void Hand::evaluate(int rank, Evaluation when, const std::vector<int>& winners) {
  winning_hand_title.reset();
  if (when == Evaluation::Dealt)
    card_buttonize();
  else
    card_tap_listener_clear();
  paytable_.remove_winlevel_line();
  if (rank >= 1 && rank <= 9) {
    const RankArt& art = kRankArt[static_cast<std::size_t>(rank)];
    set_award_image(art.award_image, text_entry(art.banner_id).text);
    // Ranks count upwards and rows downwards: rank 9, the royal flush, lights row 1, and rank 1
    // lights row 9.
    paytable_.show_winlevel_line(10 - rank);
    winning_hand_title = rank;
    if (when == Evaluation::Drawn)
      for (int position : winners)
        if (Card* c = card(position)) c->winner_background();
  }
  // The card backs lie under the hand until this point, so the places don't look empty while the
  // cards turn.
  for (const auto& placeholder : placeholders_)
    if (placeholder) placeholder->visible = false;
  sound_evaluation(when);
}

// The new picture is inserted after the text already in the group and would cover it, so the text
// is brought forward next, and then the whole group.
void Hand::set_award_image(const std::string& name, const std::string& text) {
  if (!award_group) return;
  if (award_image) award_image->remove_self();
  award_image =
      gui::award_image(config_, config_.hand.award_image_x, config_.hand.award_image_y, name);
  award_group->insert(award_image);
  award_text->set_text(text);
  award_text->to_front();
  award_group->to_front();
}

// Keeps the group and its objects, so the evaluation after the draw can fill the banner again.
void Hand::hide_award_group() {
  if (!award_group) return;
  if (award_image) award_image->visible = false;
  award_text->set_text("");
}

void Hand::sound_evaluation(Evaluation when) {
  if (!winning_hand_title)
    play_sound(config_.audio.done_evaluation);
  else
    play_sound(when == Evaluation::Dealt ? config_.audio.win_deal_hand
                                         : config_.audio.win_draw_hand);
}

std::vector<int> Hand::card_held_indexes() const {
  std::vector<int> out;
  for (std::size_t k = 0; k < card_list.size(); ++k)
    if (card_list[k]->isheld) out.push_back(static_cast<int>(k) + 1);
  return out;
}

std::vector<int> Hand::card_nonheld_indexes() const {
  std::vector<int> out;
  for (std::size_t k = 0; k < card_list.size(); ++k)
    if (!card_list[k]->isheld) out.push_back(static_cast<int>(k) + 1);
  return out;
}

// Needs the draw stored beforehand, as the new faces come from drawcardsvalue. Positions {2, 4, 5}
// start turning at 0, 200 and 400 ms; a position out of range is skipped without using up a step.
void Hand::card_held(const std::vector<int>& positions) {
  if (!view) return;
  double delay = 0;
  for (int k : positions) {
    if (k < 1 || k > static_cast<int>(card_list.size())) continue;
    auto& slot = card_list[static_cast<std::size_t>(k - 1)];
    // The old card is taken off the display before the assignment below destroys it.
    slot->remove();
    slot = make_card(k, drawcardsvalue.final_hand[static_cast<std::size_t>(k - 1)]);
    slot->flip_transition(delay);
    delay += kFlipStepMs;
  }
}

}  // namespace app::engine::frenn_videopoker::lib
