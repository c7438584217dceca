#pragma once
// The five cards of a hand with their hold and winner marks, the award banner that names the
// hand's rank, and the evaluation display. The hand only shows what the server sent: the cards,
// the ranks and the winning positions of the checked results below.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/game_core/card_face.hpp"
#include "platform/display.hpp"

namespace app::engine::frenn_videopoker {

namespace jacksorbetter {
struct Config;
}

namespace lib {

class Card;
class Paytable;

using Faces = std::array<game_core::CardFace, 5>;

// A deal's reply, checked.
struct DealResult {
  Faces initial_hand;
  int initial_hand_evaluation = 0;
  std::int64_t win = 0;
};

// A draw's reply, checked.
struct DrawResult {
  Faces final_hand;
  int final_hand_evaluation = 0;
  std::vector<int> draw_winners_position;  // 1..5
  std::int64_t win = 0;
};

// The award picture and banner text of ranks 1..9; the pay-table row of rank r is 10 - r.
struct RankArt {
  const char* award_image;
  const char* banner_id;
};
extern const std::array<RankArt, 10> kRankArt;  // entry 0: rank 0, no art

// Which phase the evaluation shows for: a dealt hand (holding begins) or a drawn one.
enum class Evaluation { Dealt, Drawn };

class Hand {
 public:
  // The hand of a visit; `paytable` and `placeholders` are the scene's.
  Hand(const jacksorbetter::Config& config, Paytable& paytable,
       const std::vector<platform::ImagePtr>& placeholders);
  ~Hand();
  Hand(const Hand&) = delete;
  Hand& operator=(const Hand&) = delete;

  // Keeps the result of a deal or of a draw for the steps below.
  const DealResult& deal_cards_values(DealResult result);
  const DrawResult& draw_cards_values(DrawResult result);
  // Builds the hand's group at (x, y): the banner and five face-down cards of the kept deal.
  platform::GroupPtr init(float x, float y);
  // Removes the cards and the banner of the hand on the table, if any.
  void clear();

  void card_flip_transition(int position, double delay);
  void card_buttonize();
  void card_tap_listener_clear();
  // The evaluation display of a rank: banner, pay-table line, winner marks after a draw, the
  // placeholders hidden, the sound. Cards become tappable at a deal's, stop at a draw's.
  void evaluate(int rank, Evaluation when, const std::vector<int>& winners = {});
  void set_award_image(const std::string& name, const std::string& text);
  void hide_award_group();
  void sound_evaluation(Evaluation when);
  // Positions 1..5 whose card is (not) marked held, ascending.
  std::vector<int> card_held_indexes() const;
  std::vector<int> card_nonheld_indexes() const;
  // Replaces the cards at `positions` (1..5, ascending) from the kept draw's final hand and
  // turns them over 200 ms apart in that order.
  void card_held(const std::vector<int>& positions);

  // The card at position 1..5, or null.
  Card* card(int position) const;
  bool built() const { return static_cast<bool>(view); }

  platform::GroupPtr view;
  std::vector<std::unique_ptr<Card>> card_list;
  platform::GroupPtr award_group;
  platform::ImagePtr award_image;
  platform::TextPtr award_text;
  DealResult dealcardsvalue;
  DrawResult drawcardsvalue;
  std::optional<int> winning_hand_title;

 private:
  std::unique_ptr<Card> make_card(int position, game_core::CardFace face);
  const jacksorbetter::Config& config_;
  Paytable& paytable_;
  const std::vector<platform::ImagePtr>& placeholders_;
};

}  // namespace lib
}  // namespace app::engine::frenn_videopoker
