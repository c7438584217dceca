/*
 * Gives the JSON holder its value semantics and the session record its resets and product lookup.
 * The holder's constructors allocate and its moves swap, so its pointer stays non-null and is
 * dereferenced without a check. Constructing the record runs the start-up reset, and the product
 * maps are rebuilt from empty for each new list.
 */
#include "data.hpp"

#include <nlohmann/json.hpp>

#include "util/json.hpp"

namespace app {

namespace uj = app::util::json;

// --- JsonValue ---------------------------------------------------------------------------

JsonValue::JsonValue() : value_(std::make_unique<Json>()) {}
JsonValue::JsonValue(const Json& value) : value_(std::make_unique<Json>(value)) {}
JsonValue::JsonValue(const JsonValue& other) : value_(std::make_unique<Json>(*other.value_)) {}
JsonValue::JsonValue(JsonValue&& other) noexcept : value_(std::make_unique<Json>()) {
  // The swap leaves the source holding a null value instead of an empty pointer, so it can still
  // be read or assigned.
  value_.swap(other.value_);
}
JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) *value_ = *other.value_;
  return *this;
}
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  value_->swap(*other.value_);
  return *this;
}
JsonValue& JsonValue::operator=(const Json& value) {
  *value_ = value;
  return *this;
}
JsonValue::~JsonValue() = default;

// --- SceneRef ----------------------------------------------------------------------------

const std::string& SceneRef::name() const {
  // Static because a reference is returned and must stay valid after the call.
  static const std::string none;
  return is_name() ? std::get<std::string>(value_) : none;
}

// --- Data --------------------------------------------------------------------------------

Data::Data() {
  create_startup_fields();
  product_list_by_id = nlohmann::json::object();
}

void Data::create_startup_fields() {
  player = util::player::Player();
  achievement_list = nlohmann::json::array();
  game_list = nlohmann::json::object();
  product_list = nlohmann::json::object();
  reward_list = nlohmann::json::array();
  promotion_text.clear();
}

void Data::set_products(const nlohmann::json& list, const std::string& store) {
  product_list = nlohmann::json::object();
  product_list_by_id = nlohmann::json::object();
  if (!list.is_array()) return;
  for (const auto& product : list) {
    if (!product.is_object() || uj::get_str(product, "store") != store) continue;
    const std::string key = uj::get_str(product, "key");
    const std::string id = uj::get_str(product, "id");
    // A product with just a key or just an id enters the one matching map.
    if (!key.empty()) product_list.get()[key] = product;
    if (!id.empty()) product_list_by_id.get()[id] = product;
  }
}

}  // namespace app
