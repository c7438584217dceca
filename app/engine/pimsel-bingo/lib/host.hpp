#pragma once
// What the parts of the bingo scene (cards, patterns, draw, console) use of its main object.

#include <string>

#include "engine/pimsel-bingo/record.hpp"
#include "platform/runtime.hpp"

namespace app::engine::pimsel_bingo {
namespace partyhall {
struct Config;
}

namespace lib {

class Ball;
class CardBoard;

// The action of the next play: a new game or one extra ball.
enum class Mode { Play, PlayExtraball };
// The request's "action" of a mode.
inline std::string action_of(Mode m) {
  return m == Mode::Play ? "play" : "play_extraball";
}

class Host {
 public:
  virtual ~Host() = default;
  virtual const partyhall::Config& config() const = 0;
  virtual const GameRecord& game() const = 0;
  // The bingo record of the last reply.
  virtual const Result& result() const = 0;
  // The owner of every timer of the parts: it ends when the scene is hidden.
  virtual platform::Lifetime& timers() = 0;
  // False exactly while an extra ball is on offer.
  virtual bool game_start() const = 0;
  virtual Mode mode() const = 0;
  virtual void set_mode(Mode mode) = 0;
  // One play in the current mode.
  virtual void play() = 0;
  // A ball has landed: its number is marked on the cards.
  virtual void ball_complete(const Ball& ball) = 0;
  // The last ball of the reply has landed and been marked.
  virtual void play_complete() = 0;
  virtual void bet_increase() = 0;
  virtual void bet_decrease() = 0;
  virtual void boost_button_press() = 0;
  virtual CardBoard& card_board() = 0;
};

}  // namespace lib
}  // namespace app::engine::pimsel_bingo
