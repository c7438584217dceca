#pragma once
// Server-configured events: awards the server's configuration attaches to levels and play
// counts. The kept events push their award items into the post-play queue registered by the
// running game.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {
struct Data;
}
namespace app::util::player {
struct Player;
}

namespace app::util::event_process {

using Json = nlohmann::json;

// Takes an award item ({type = the event's name, email_award = the event}) into the queue.
using Push = std::function<void(const Json& item)>;

class EventProcess {
 public:
  EventProcess();
  ~EventProcess();

  // Keeps every event of `event_list`, in list order, that applies to the player of `data`;
  // anything but a list keeps nothing. Events kept earlier stay.
  void init(const Json& event_list, const Data& data);
  // Registers the post-play queue that later awards go to.
  void init_game(Push push);
  // Keeps one more event; a "play" event starts counting from 0.
  void add(const Json& event);
  // The first kept event of that name.
  std::optional<Json> find(std::string_view name) const;
  // Drops every kept event of that name.
  void remove(std::string_view name);
  // Pushes an award for every listed level of a "level" event equal to the player's level.
  void level_update(const Data& data);
  // Counts one play for every "play" event and pushes the award of each that reached its count.
  void play_update(const Data& data);

  // The kept events, in order (tests).
  std::vector<Json> events() const;

 private:
  void push_award(const Json& event);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether an event applies to the player: an "email_award" only while the player has given no
// address, and every field its `activate` map names must be present with the same type and
// value.
bool activate(const Json& event, const Data& data);

// A field of the player record by its name, as the server would send it; nothing for a field
// the record does not have.
std::optional<Json> player_field(const player::Player& player, std::string_view name);

}  // namespace app::util::event_process
