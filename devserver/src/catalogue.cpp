/*
 * Turns two JSON texts into a checked store of games, game maths, products, rewards, achievements,
 * codes and rules. The constructor does the checking up front and throws at the first bad record
 * it finds, so the look-ups can read fields such as a product's store and key without testing them
 * again. It fills the members in an order that later checks rely on: games before slot families,
 * achievements before achievement events, configuration before rules. The find functions return
 * pointers into the object's own JSON, null when nothing matches, so these are good only as long
 * as the catalogue lives.
 */
#include "devserver/catalogue.hpp"

#include <algorithm>
#include <stdexcept>

namespace devserver {

const std::string& catalogue_text();
const std::string& game_maths_text();

namespace {

using nlohmann::json;

// The type must match exactly. The result refers into `doc`, so whoever keeps it longer than `doc`
// must copy it, as the constructor does by assigning to members.
const json& section(const json& doc, const char* name, json::value_t type) {
  const auto it = doc.find(name);
  if (it == doc.end() || it->type() != type)
    throw std::runtime_error(std::string("catalogue: bad or missing section ") + name);
  return *it;
}

std::int64_t number(const json& doc, const char* name) {
  // find() on something other than an object gives end(), so a record of the wrong kind throws
  // here too. The number 5 passes; 5.0 and "5" do not.
  const auto it = doc.find(name);
  if (it == doc.end() || !it->is_number_integer())
    throw std::runtime_error(std::string("catalogue: bad or missing number ") + name);
  return it->get<std::int64_t>();
}

std::vector<std::int64_t> numbers(const json& doc, const char* name) {
  std::vector<std::int64_t> out;
  for (const auto& v : section(doc, name, json::value_t::array)) {
    if (!v.is_number_integer()) throw std::runtime_error(std::string("catalogue: ") + name);
    out.push_back(v.get<std::int64_t>());
  }
  return out;
}

Award award_of(const json& record) {
  // The order must follow the fields of Award: credits, gems, boost.
  return Award{number(record, "credit_award"), number(record, "gem_award"),
               number(record, "boost_award")};
}

Rules rules_of(const json& doc, const json& configuration) {
  const auto& r = section(doc, "rules", json::value_t::object);
  Rules rules;
  rules.start_credits = number(r, "start_credits");
  rules.start_gems = number(r, "start_gems");
  rules.start_level = number(r, "start_level");
  rules.level_game_requirement = number(r, "level_game_requirement");
  for (const auto& band : section(r, "line_bets", json::value_t::array)) {
    Rules::LineBets bets{number(band, "level"), numbers(band, "choices")};
    if (bets.choices.empty()) throw std::runtime_error("catalogue: empty line bets");
    // Strictly ascending: levels 1, 5, 5 are refused at the third band.
    if (!rules.line_bets.empty() && bets.level <= rules.line_bets.back().level)
      throw std::runtime_error("catalogue: line bets not ascending by level");
    rules.line_bets.push_back(std::move(bets));
  }
  if (rules.line_bets.empty()) throw std::runtime_error("catalogue: no line bets");
  rules.level_xp_base = number(r, "level_xp_base");
  rules.boost_multiplier = number(r, "boost_multiplier");
  rules.bonus_interval_s = number(r, "bonus_interval_s");
  rules.bonus_credit = number(r, "bonus_credit");
  rules.bonus_credit_per_level = number(r, "bonus_credit_per_level");
  rules.bonus_gem = number(r, "bonus_gem");
  rules.wheel_interval_s = number(r, "wheel_interval_s");
  rules.wheel_table = section(r, "wheel_table", json::value_t::array);
  rules.wheel_weights = numbers(r, "wheel_weights");
  if (rules.wheel_table.size() != 10 || rules.wheel_weights.size() != 10)
    throw std::runtime_error("catalogue: the wheel has ten slices");
  for (const auto& slice : rules.wheel_table) {
    // value() with a null default makes an absent field fail like one of the wrong type. The
    // object test must come first, since value() throws on anything else.
    if (!slice.is_object() || !slice.value("award_type", json()).is_string() ||
        !slice.value("award_value", json()).is_number_integer())
      throw std::runtime_error("catalogue: bad wheel slice");
  }
  rules.competition_period_s = number(r, "competition_period_s");
  rules.competition_list_size = number(r, "competition_list_size");
  rules.competition_gems = numbers(r, "competition_gems");
  rules.recruiter_gem = number(r, "recruiter_gem");
  // These two credits come from the configuration, while the recruiter's gems come from the rules
  // section.
  const auto& friends = section(configuration, "friend", json::value_t::object);
  rules.recruit_credit = number(section(friends, "recruit_award", json::value_t::object), "credit");
  rules.recruiter_credit =
      number(section(friends, "recruiter_award", json::value_t::object), "credit");
  if (rules.level_xp_base <= 0 || rules.bonus_interval_s <= 0 || rules.wheel_interval_s <= 0 ||
      rules.competition_period_s <= 0)
    throw std::runtime_error("catalogue: intervals must be positive");
  return rules;
}

}  // namespace

Catalogue::Catalogue(const std::string& text, const std::string& maths_text) {
  // With exceptions off, bad JSON comes back as a discarded value, so the error can carry the
  // catalogue's own message.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error("catalogue: not JSON");
  maths_ = json::parse(maths_text, nullptr, false);
  if (maths_.is_discarded() || !maths_.is_object())
    throw std::runtime_error("catalogue: game maths not JSON");
  games_ = section(doc, "games", json::value_t::object);
  for (const auto& [type, list] : games_.items()) {
    if (!list.is_array()) throw std::runtime_error("catalogue: game list " + type);
    for (const auto& game : list) {
      // Called for its check alone: find_game() later reads the id without one.
      number(game, "id");
      if (!game.value("index", json()).is_string() || game.value("type", json()) != type)
        throw std::runtime_error("catalogue: bad game record in " + type);
    }
  }
  // Which family plays a slot title is the server's own knowledge; the client's records never
  // carry it.
  if (doc.contains("slot_families")) {
    // Without a slot list this is empty, and a title named by a family is then refused.
    const json slots = games_.value("slot", json::array());
    for (const auto& [family, list] :
         section(doc, "slot_families", json::value_t::object).items()) {
      if (family != "animated" && family != "board_bonus")
        throw std::runtime_error("catalogue: unknown slot family " + family);
      if (!list.is_array()) throw std::runtime_error("catalogue: slot family " + family);
      for (const auto& index : list) {
        const bool listed =
            index.is_string() && std::any_of(slots.begin(), slots.end(),
                                             [&](const json& g) { return g["index"] == index; });
        // emplace() fails on an index already placed, so a title named twice, in one family or
        // across both, is an error.
        if (!listed || !slot_families_.emplace(index.get<std::string>(), family).second)
          throw std::runtime_error("catalogue: slot family " + family + " lists " + index.dump());
      }
    }
  }
  products_ = section(doc, "products", json::value_t::array);
  for (const auto& p : products_) {
    // find_product() and find_product_by_key() use [] on const JSON, which needs the key to exist.
    for (const char* f : {"id", "key", "store", "price_view"})
      if (!p.value(f, json()).is_string()) throw std::runtime_error("catalogue: bad product");
    number(p, "credit");
    number(p, "boost");
    number(p, "gem");
  }
  rewards_ = section(doc, "rewards", json::value_t::array);
  for (const auto& card : rewards_) number(card, "cost");
  achievements_ = section(doc, "achievements", json::value_t::array);
  for (const auto& a : achievements_) {
    number(a, "id");
    number(a, "credit_award");
    number(a, "gem_award");
  }
  for (const auto& [event, id] :
       section(doc, "achievement_events", json::value_t::object).items()) {
    // find_achievement() searches achievements_, which must therefore be filled by now. The
    // integer test comes first so that get() is given a number.
    if (!id.is_number_integer() || find_achievement(id.get<std::int64_t>()) == nullptr)
      throw std::runtime_error("catalogue: achievement event " + event);
    achievement_events_[event] = id.get<std::int64_t>();
  }
  configuration_ = section(doc, "configuration", json::value_t::object);
  const auto& reward = section(configuration_, "reward", json::value_t::object);
  const auto& delivery = section(reward, "delivery_list", json::value_t::array);
  if (delivery.size() != 3) throw std::runtime_error("catalogue: three delivery options");
  for (const auto& option : delivery) {
    if (!option.value("type", json()).is_string() || !option.value("value", json()).is_string())
      throw std::runtime_error("catalogue: bad delivery option");
  }
  for (const auto& event : section(configuration_, "event_list", json::value_t::array)) {
    // Without such an event email_award_ keeps its initial value; with several, the last one
    // counts.
    if (event.value("name", json()) == "email_award") email_award_ = award_of(event);
  }
  promotion_text_ = section(doc, "promotion_text", json::value_t::string).get<std::string>();
  for (const auto& [code, award] : section(doc, "welcome_codes", json::value_t::object).items())
    welcome_codes_[code] = award_of(award);
  rules_ = rules_of(doc, configuration_);
}

// The first call parses and checks, and later calls share the same object. If the constructor
// throws, the static stays unset and the next call tries again.
const Catalogue& Catalogue::builtin() {
  static const Catalogue catalogue(catalogue_text(), game_maths_text());
  return catalogue;
}

const json* Catalogue::find_game(std::int64_t id) const {
  for (const auto& [type, list] : games_.items()) {
    for (const auto& game : list)
      if (game["id"].get<std::int64_t>() == id) return &game;
  }
  return nullptr;
}

std::string Catalogue::slot_family(const std::string& index) const {
  const auto it = slot_families_.find(index);
  // An index unknown to the catalogue gets "default" too, just like a title that no family lists.
  return it == slot_families_.end() ? "default" : it->second;
}

const json* Catalogue::find_maths(const std::string& index) const {
  const auto it = maths_.find(index);
  // The constructor checks only that maths_ itself is an object, so an entry of another type is
  // treated here as absent.
  return it == maths_.end() || !it->is_object() ? nullptr : &*it;
}

// Both must match, so one id may stand for different products in two stores.
const json* Catalogue::find_product(const std::string& store, const std::string& id) const {
  for (const auto& p : products_)
    if (p["store"] == store && p["id"] == id) return &p;
  return nullptr;
}

const json* Catalogue::find_product_by_key(const std::string& key) const {
  for (const auto& p : products_)
    if (p["key"] == key) return &p;
  return nullptr;
}

const json* Catalogue::find_reward(const json& id) const {
  // The constructor requires only a cost of each card, so the id is read with a null default. Ids
  // are compared as JSON: the number 7 does not match the string "7".
  for (const auto& card : rewards_)
    if (card.value("id", json()) == id) return &card;
  return nullptr;
}

const json* Catalogue::find_achievement(std::int64_t id) const {
  for (const auto& a : achievements_)
    if (a["id"].get<std::int64_t>() == id) return &a;
  return nullptr;
}

// An id returned here belongs to an existing achievement, since the constructor checked it.
std::optional<std::int64_t> Catalogue::achievement_for(const std::string& event) const {
  const auto it = achievement_events_.find(event);
  if (it == achievement_events_.end()) return std::nullopt;
  return it->second;
}

// An exact match: codes that differ in case are different codes.
std::optional<Award> Catalogue::welcome_code(const std::string& code) const {
  const auto it = welcome_codes_.find(code);
  if (it == welcome_codes_.end()) return std::nullopt;
  return it->second;
}

}  // namespace devserver
