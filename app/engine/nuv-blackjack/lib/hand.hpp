#pragma once
// A row of cards on the table with its value circle and its outcome badge: the dealer's hand or
// one of the player's. Positions are in the table group (origin at the content centre).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nuv-blackjack/lib/card.hpp"
#include "engine/nuv-blackjack/result.hpp"
#include "locale/locale.hpp"
#include "platform/display.hpp"

namespace app::engine::nuv_blackjack::lib {

// Where a hand lies: its holder's position and the anchor its cards are laid from.
struct Holder {
  platform::Point position;
  platform::Point card_position;
};

// Which of the player's hands a value is for, when the player's hand is split.
enum class Which { None, Hand1, Hand2 };

// Whether a hand is one of two split hands.
enum class Split { No, Yes };

class Hand {
 public:
  Hand(const Config& config, Owner owner, platform::Group& view_parent, const Holder& holder);
  ~Hand();
  Hand(const Hand&) = delete;
  Hand& operator=(const Hand&) = delete;

  // Adds the card and flies it to its slot, then calls `done`.
  void deal(const CardRecord& record, std::function<void()> done);
  // Moves the hand's anchor (its cards stay where they are).
  void position_set(const Holder& holder);
  // Shows a value (none: nothing changes) and, on a complete reply, the outcome badge.
  void update(std::optional<int> value, Split split, const Result& result, Which which);
  // Places the value circle and text for `x` and shows the circle.
  void update_result(float x);
  void win();
  void lose();
  void push();
  void blackjack();
  // Shows a badge: count holder `image`, label of `colour`, the text of `entry`.
  void show_result(int image, const std::string& colour, const locale::locale_entry& entry);
  // Takes the second card out for the second hand of a split.
  std::unique_ptr<Card> take_second();
  // Puts a card taken from another hand at the hand's first slot.
  void adopt(std::unique_ptr<Card> card);
  // Removes every picture and empties both texts.
  void reset();
  // Empties the value and outcome texts and hides the value circle.
  void clear_results();
  // Turns every card face up into its slot, undoing a centring.
  void flip();
  void scale_up();
  void scale_down();
  // Shifts the cards left so the hand stays centred.
  void center();

  Owner owner;
  platform::Group* view_parent;
  platform::Point position;
  platform::Point card_position;
  std::vector<std::unique_ptr<Card>> card_list;
  float offset = 0;
  bool split_true = false;
  bool card_flipped = false;
  std::optional<int> value;
  float hand_result_position = 0;
  platform::ImagePtr blue_circle;
  platform::TextPtr value_text;
  platform::TextPtr outcome_text;
  platform::ImagePtr circle, textbox;  // the badge, once shown

 private:
  void remove_badge();
  const Config* config_;
};

}  // namespace app::engine::nuv_blackjack::lib
