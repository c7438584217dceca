// Server replies: the decoder, the checked accessors over every value of the reply, and the
// readers that build the player record, the product maps and the server's events from it.
// Checks that no reader throws and that the accessors keep their promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "data.hpp"
#include "fuzz_support.hpp"
#include "util/apiClient.hpp"
#include "util/event_process.hpp"
#include "util/json.hpp"
#include "util/player.hpp"

namespace {

namespace uj = app::util::json;
using nlohmann::json;

using fuzz_support::check;

// Reads one value every way the accessors allow and checks the bounded reads.
void read_value(const json& v) {
  // Two different defaults tell a real value from a fallback: the number 7 gives 7 both times,
  // while null gives 7 and then 8.
  const std::int64_t a = uj::as_int(v, 7);
  const std::int64_t b = uj::as_int(v, 8);
  if (v.is_number_integer() || v.is_number_unsigned()) check(a == b, "integers read as themselves");
  // Text and floats are left out of both checks, so as_int only has to return for them.
  if (v.is_boolean() || v.is_null() || v.is_structured()) check(a == 7 && b == 8, "non-numbers");
  (void)uj::as_num(v, 0.5);
  const std::string s = uj::as_str(v, "def");
  if (v.is_string()) check(s == v.get_ref<const std::string&>(), "texts read as themselves");
  (void)uj::as_bool(v, true);
}

// Visits the value and everything below it, depth first. The parent and key come along because the
// bounded accessors look a member up by name; the root and array elements have no object as parent
// and skip that part.
void walk(const json& v, const json& parent, std::string_view key) {
  read_value(v);
  if (parent.is_object()) {
    // The default -99 lies outside all three ranges, so getting it back can only mean that no
    // fitting number was found, which is what has_int_in must report too.
    for (auto [lo, hi] : {std::pair<std::int64_t, std::int64_t>{0, 14}, {1, 6}, {-5, 5}}) {
      const std::int64_t got = uj::get_int_in(parent, key, lo, hi, -99);
      check(got == -99 || (got >= lo && got <= hi), "get_int_in stays within its bounds");
      check(uj::has_int_in(parent, key, lo, hi) == (got != -99), "has_int_in agrees");
    }
    // Compares addresses: field has to return the member itself, not a copy or an equal value.
    check(&uj::field(parent, key) == &v, "field finds the member");
  }
  if (v.is_object()) {
    for (const auto& [k, child] : v.items()) walk(child, v, k);
  } else if (v.is_array()) {
    for (const auto& child : v) walk(child, v, {});
  }
}

// Tells whether a float anywhere in the value is infinite or NaN. dump writes those as null, so
// such a reply can't be compared after a round trip.
bool has_non_finite(const json& v) {
  if (v.is_number_float()) return !std::isfinite(v.get<double>());
  if (v.is_structured())
    for (const auto& child : v)
      if (has_non_finite(child)) return true;
  return false;
}

// Takes one reply through the readers in turn, all on the same Data, so later steps meet what
// earlier ones stored.
void read_player_and_data(const json& reply) {
  app::Data d;
  const json& player = uj::get_obj(reply, "player");
  d.player = app::util::player::new_player(player);
  d.player.achievement_update(uj::get_arr(reply, "player_achievement"));
  d.player.friend_update(uj::get_arr(reply, "player_friend"));
  // Later replies refresh the record with whatever they carry.
  d.player.update(player);
  // The same record is updated from a nested object and then from the whole reply, shapes that
  // needn't look like a player at all.
  d.player.update(uj::at_path(reply, {"results", "player"}));
  d.player.update(reply);
  for (std::int64_t bet : d.player.getLineBetChoices()) check(bet > 0, "bets above 0");
  (void)d.player.getAwards().size();

  // The stores follow each other on the same Data, so the maps must still be objects after each
  // replacement or refill.
  for (const char* store : {"apple", "google", "amazon"}) {
    d.set_products(uj::get_arr(reply, "product_list"), store);
    check(d.product_list->is_object() && d.product_list_by_id->is_object(), "product maps");
  }

  d.configuration = uj::get_obj(reply, "configuration");
  app::util::event_process::EventProcess events;
  int pushed = 0;
  events.init_game([&pushed](const json&) { ++pushed; });
  events.init(uj::get_arr(*d.configuration, "event_list"), d);
  // init was already given this list, so add meets every event a second time.
  for (const json& e : uj::get_arr(*d.configuration, "event_list")) {
    (void)app::util::event_process::activate(e, d);
    events.add(e);
  }
  // Repeated so that the second and third rounds run on the state the earlier ones left.
  for (int i = 0; i < 3; ++i) {
    events.level_update(d);
    events.play_update(d);
  }
  (void)events.find("email_award");
  events.remove("email_award");
  // Walks the list after the removal, when it must still be readable.
  for (const json& e : events.events()) (void)uj::get_str(e, "name");
  for (const char* name : {"level", "credits", "email", "boost_active", "loginCount", "nothing"})
    (void)app::util::event_process::player_field(d.player, name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  json reply;
  // A refused body is a valid outcome and ends the run; the accessors and readers see decoded
  // values only.
  if (!app::util::apiClient::decode_reply(body, reply)) return 0;
  check(!reply.is_null() && !reply.is_discarded(), "a decoded reply is a value");
  // What was decoded decodes again to the same value (an overflowing number prints as null).
  json again;
  if (!has_non_finite(reply))
    check(app::util::apiClient::decode_reply(reply.dump(), again) && again == reply, "round trip");
  // The null parent marks the root, which has no key to be looked up by.
  walk(reply, json(), {});
  read_player_and_data(reply);
  return 0;
}
