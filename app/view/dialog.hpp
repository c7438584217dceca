#pragma once
// The app's modal dialogs: the frame every dialog shares (dim layer, frame, close once, text
// entry that lifts the body, the social post and its resume handler), the credit and boost
// stores, the award and progress dialogs, the daily-bonus countdown, the player-name dialog,
// the connect prompt and the hi-lo double-up.
//
// Each dialog is a group on the stage's top layer that owns a lifetime: its timers and request
// callbacks end with it, so a late reply to a closed dialog changes nothing.
//
// [SECTION] shared frame
// [SECTION] store dialogs
// [SECTION] award and progress dialogs
// [SECTION] daily bonus, player name, connect prompt
// [SECTION] hi-lo double-up
// [SECTION] start-up wiring

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/runtime.hpp"
#include "util/apiClient.hpp"

namespace platform {
class TextField;
}
namespace app {
struct Data;
namespace util::player {
struct Player;
}
namespace view::hud {
struct Hud;
}
}  // namespace app

namespace app::view::dialog {

using Json = nlohmann::json;
using HudPtr = std::shared_ptr<hud::Hud>;
using OnClose = std::function<void()>;

// [SECTION] shared frame ------------------------------------------------------------------

// Whether the dim layer takes every touch or lets touches through to what lies beneath.
enum class Dim { Swallow, PassThrough };

// One open dialog: a group on the top layer with the dim layer as its first child and the body
// (frame and everything on it) above it. Closing removes the group, with its text fields, and
// then calls `on_close` exactly once; closing again does nothing.
class Dialog : public platform::Group {
 public:
  Dialog(Data& data, Dim dim, OnClose on_close = {});
  ~Dialog() override;

  Data& data;
  platform::GroupPtr body;
  OnClose on_close;
  // Ends with the dialog: timers, transitions and request callbacks made through it.
  platform::Lifetime life;
  util::apiClient::Client api{&life};

  // Builds the dim layer and the body at the screen centre and puts the dialog on the top layer.
  void open();
  // Removes the dialog and calls `on_close` once; later calls do nothing.
  void close();
  // Removes the dialog without calling `on_close` (a dialog that hands it on to another).
  void close_silently();
  bool closed() const { return closed_; }
  // The shared button sound, when it is loaded.
  void button_sound() const;
  // Makes a field behave as every dialog's text entry: body 200 up while it has the focus,
  // 100 up while typing from rest, the placeholder emptied and shown again, return dismisses.
  void attach_text_entry(platform::TextField& field);
  // The body's rest position.
  float rest_y() const;

  // A guarded callable: runs only while the dialog lives.
  template <class F>
  auto guard(F f) {
    return life.guard(std::move(f));
  }

 protected:
  void on_removed() override;

 private:
  Dim dim_;
  bool closed_ = false;
};
using DialogPtr = std::shared_ptr<Dialog>;

// Clears the keyboard focus at the application's next resume (the return from a social
// network screen), once.
void keyboard_remove();
// Stores the lobby's flag that its game list scrolls.
void lobbyScrollable_value(bool flag);

// A locale text with every placeholder `from` replaced by `to`, drawn at scale 1.
std::string replaced(std::string_view id, std::string_view from, std::string_view to);

// [SECTION] store dialogs -----------------------------------------------------------------

// The credit store: four packages, leftmost the fourth. `kind` "gem" and "coin" pick the
// insufficient-gems and insufficient-credits texts; anything else the boost texts. Re-points
// the offer wall's `tapjoy_purchase` at this store's record and bar.
void store(Data& data, const std::string& kind, util::player::Player* player, HudPtr hud);
// One package card at position 1 to 4; its price button removes `dialog` and buys.
platform::GroupPtr creditPackage(Data& data, const Json& product, int position, HudPtr hud,
                                 const DialogPtr& dialog);
// The boost store: four boosts; stays open while a purchase runs, closes on its confirmation
// (then `on_close`, then the boost is activated) or by X (then `on_close`).
DialogPtr boost(Data& data, HudPtr hud, OnClose on_close = {});
// The not-enough-gems notice.
DialogPtr gem_requirement(Data& data);

// The product `<store>-<name>` of the record, or null when it is missing or not a record.
const Json* product(const Data& data, const std::string& name);

// [SECTION] award and progress dialogs ----------------------------------------------------

DialogPtr rate_app(Data& data);
// The level award {credits, boost_time}; closing first offers the rating to a player who has
// not rated, then closes, calls `on_close` and activates the boost.
DialogPtr level_up(Data& data, const Json& award, util::player::Player& player, OnClose on_close);
// The e-mail subscription of the server event {credit_award, gem_award, boost_award}.
DialogPtr email_award(Data& data, HudPtr hud, const Json& award, OnClose on_close);
// Null (after calling `on_close`) while a boost runs.
DialogPtr boost_result(Data& data, HudPtr hud, const Json& award, OnClose on_close);
// With no boost running, OK and X lead on to the boost store, which takes `on_close`.
DialogPtr gem_result(Data& data, HudPtr hud, std::int64_t gems, OnClose on_close);
// The daily-bonus award {credits, gems, time_total}.
DialogPtr loginAward(Data& data, HudPtr hud, const Json& award);

// The award list of the e-mail dialog: " 1000 <credits>, 5 <gems>".
std::string email_award_list(const Json& award);
// The e-mail address check: somewhere a name, "@", a domain, "." and 2 to 4 letters or digits.
bool email_valid(const std::string& text);
// The game the level-up dialog shows: position `level` (1-based) of the slot list, else of the
// keno list; null when neither has one.
const Json* level_game(const Data& data, std::int64_t level);

// [SECTION] daily bonus, player name, connect prompt ----------------------------------------

// The daily-bonus countdown at (900, 40), for the caller to insert into its scene's view: an
// LED clock until the bonus is due, then the collect button.
class BonusCountdown : public platform::Group {
 public:
  BonusCountdown(Data& data, HudPtr hud);
  Data& data;
  std::weak_ptr<hud::Hud> hud;
  std::int64_t time_total = -1, time_remaining = -1;
  platform::ObjectPtr background, led;
  platform::ObjectPtr collect;  // the collect button's group
  platform::Lifetime life;
  util::apiClient::Client api{&life};

  // Asks the server for the time; its reply starts the 1000 ms tick.
  void ask_time();
  void tick(const platform::TimerEvent& event);
  void press_collect();

 protected:
  void on_removed() override;
};
std::shared_ptr<BonusCountdown> bonus(Data& data, HudPtr hud);
// The LED group for `t` seconds: hh mm ss of the day, the colon on when t is even.
platform::GroupPtr led_clock(std::int64_t t);

// What follows a successful naming.
enum class NameNext { None = 0, FriendAdd = 1, Notification = 2 };
// Hooks the lobby and profile fill: the friend-recruitment dialog and the next notification.
using NameHook = std::function<void(Data&, const HudPtr&)>;
void set_name_hooks(NameHook friend_new, NameHook notification_next);
// Replaces only the hook that shows the next notification.
void set_notification_next(NameHook notification_next);
// Asks a player without a name for one; shows nothing for a player who has one.
void player_name(Data& data, HudPtr hud, int next);
DialogPtr login(Data& data, HudPtr hud);

// [SECTION] hi-lo double-up ---------------------------------------------------------------

// The sound set the offer loads and hands to the game.
struct HiloSounds {
  platform::audio::SoundPtr youwin, round_won, round_lost, coin_collect, card_flip, card_higher,
      card_lower;
};

// The offer to stake `win` on the double-up. `on_close` runs once: after a decline, or when
// the game it opened has closed.
DialogPtr hilo_intro(Data& data, HudPtr hud, std::int64_t win, OnClose on_close);
// The double-up game.
DialogPtr hilo_play(Data& data, HudPtr hud, const HiloSounds& sounds, std::int64_t win,
                    OnClose on_close);

// The face values a verdict allows after `value` (2 to 14): won after higher, lost after lower:
// above it; the others below it. Empty at the ends of the range.
struct Range {
  int low = 2, high = 14;
  bool empty() const { return low > high; }
};
Range hilo_range(int value, int verdict, int choice);
// Draws a face "<value>-<suit>" not in `drawn` from the range, else from the undrawn faces of
// the same value, else of the nearest value; adds it to `drawn`.
std::pair<int, std::string> hilo_draw(Range range, int value, std::vector<std::string>& drawn,
                                      std::mt19937& rng);

// [SECTION] start-up wiring ---------------------------------------------------------------

// Installs the shop's dialogs, the header bar's store opener, the name hooks' defaults and the
// post-play queue's openers of this module and of the banners.
void load();

}  // namespace app::view::dialog
