#pragma once
// The session data record: the player's state and the server's start-up data for the whole
// run. The start-up scene creates it, the `/client` reply fills it, and from then on it is
// handed by reference from scene to scene; every screen reads and writes its own fields.
// Nothing in it is persisted.
//
// Records that come from the server stay JSON (`JsonValue`) and are read through the checked
// accessors of util/json.hpp.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "util/player.hpp"

namespace platform {
class DisplayObject;
class Group;
}  // namespace platform

namespace app {

namespace view::hud {
struct Hud;
}
namespace util::event_process {
class EventProcess;
}

// A JSON value held by pointer, so that this header needs only the forward declaration. It
// always holds a value (null at first), copies deeply and converts to the JSON it holds.
class JsonValue {
 public:
  using Json = nlohmann::json;
  JsonValue();
  JsonValue(const Json& value);  // NOLINT(google-explicit-constructor): a value of its own
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  JsonValue& operator=(const Json& value);
  ~JsonValue();

  const Json& get() const { return *value_; }
  Json& get() { return *value_; }
  const Json& operator*() const { return *value_; }
  Json& operator*() { return *value_; }
  const Json* operator->() const { return value_.get(); }
  Json* operator->() { return value_.get(); }
  operator const Json&() const { return *value_; }  // NOLINT: read through the accessors

 private:
  std::unique_ptr<Json> value_;
};

// `data.scene`: the scene type code while a scene runs (1 lobby ... 5 card games), or the
// name of the scene to go to next ("scene.lobby", "scene.profile").
class SceneRef {
 public:
  SceneRef() = default;
  SceneRef(int code) : value_(code) {}                       // NOLINT: a code is a scene ref
  SceneRef(std::string name) : value_(std::move(name)) {}    // NOLINT: so is a name
  SceneRef(const char* name) : value_(std::string(name)) {}  // NOLINT

  bool is_code() const { return std::holds_alternative<int>(value_); }
  bool is_name() const { return std::holds_alternative<std::string>(value_); }
  // The type code, 0 when it holds a name.
  int code() const { return is_code() ? std::get<int>(value_) : 0; }
  // The scene name, "" when it holds a code.
  const std::string& name() const;
  bool operator==(const SceneRef&) const = default;

 private:
  std::variant<int, std::string> value_{0};
};

// The shared sounds, loaded once by the lobby-loading scene.
struct SharedSounds {
  platform::audio::SoundPtr lobby_load;
  platform::audio::SoundPtr casino_ambiance;
  platform::audio::SoundPtr dialog_award;
  platform::audio::SoundPtr button_press;
  int casino_ambiance_channel = 0;  // the looping ambiance's channel in the lobby and profile
};

struct Data {
  util::player::Player player;   // empty until the `/client` reply
  JsonValue achievement_list;    // list of achievement records
  JsonValue game_list;           // game records by type: "slot", "keno", "card", "bingo_latin"
  JsonValue product_list;        // this store's products by key
  JsonValue product_list_by_id;  // the same products by store product id
  JsonValue reward_list;         // list of gift-card records
  std::string promotion_text;
  std::shared_ptr<util::event_process::EventProcess> event_process;
  JsonValue configuration;             // event_list, ad_config (may be absent), friend, reward
  std::optional<std::string> country;  // only in the international edition
  bool startup = false;                // from the `/client` reply until the first lobby build
  SharedSounds audio;
  SceneRef scene;
  JsonValue game;              // the game record being played
  std::string category_index;  // the game-list category shown last
  std::string profile_load;    // "friend", "contest" or ""
  JsonValue notification;      // notices still to show in the lobby
  JsonValue competition;       // {player, list} of the last `/competition_result`
  bool scene_active = false;   // the lobby is shown
  bool player_new = false;
  platform::TimerId bonus_timer = 0;  // 0: none
  platform::TimerId bonus_poll_timer = 0;
  platform::TimerId tapjoy_reward_timer = 0;
  platform::TimerId competition_timer = 0;
  int rate_app_canceled = 0;
  std::weak_ptr<platform::Group> game_group;  // the running game scene's group
  std::shared_ptr<platform::DisplayObject> boost_widget;
  platform::TimerId boost_timer = 0;
  JsonValue game_result;  // a slot play kept while its bonus game runs; null when none
  bool game_continue = false;

  Data();
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

  // The start-up scene's first step (again on a retry): an empty player, empty lists and
  // records, no promotion text.
  void create_startup_fields();
  // Keeps the products of `store` from the reply's `product_list`, in reply order, by key and
  // by id; a later product with the same key or id replaces an earlier one. Both maps are
  // emptied first.
  void set_products(const nlohmann::json& product_list, const std::string& store);
};

// The session data record of the current app (see app.hpp); null before start-up made it.
Data* data();

}  // namespace app
