#pragma once
// The redeem form and the delivery dialog of the gift-card store (`card_final` of
// view/reward.hpp opens the form): the eight address fields, their checks and saved values,
// the three delivery options, the optional store purchase and the redeem request.

#include <array>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace app {
struct Data;
}

namespace app::view::card_final {

using Json = nlohmann::json;

// One field of the form, in creation order.
struct FieldSpec {
  std::string_view id;           // the field's id
  std::string_view placeholder;  // its placeholder's locale id, also its key in `redeem_data`
  std::string_view body_key;     // its key in the redeem request
  float width;
  bool required;
  bool email;
};

inline constexpr std::array<FieldSpec, 8> kFields = {{
    {"firstNameText", "REWARD_FIRSTNAME", "first_name", 235, true, false},
    {"lastNameText", "REWARD_LASTNAME", "last_name", 225, true, false},
    {"streetAddressText", "REWARD_STREET", "address", 473, true, false},
    {"show_city", "REWARD_CITY", "city", 210, true, false},
    {"show_state", "REWARD_STATE", "state", 119, true, false},
    {"zipCodeText", "REWARD_ZIPCODE", "zip", 118, true, false},
    {"emailText", "REWARD_EMAIL", "email", 235, true, true},
    {"phoneText", "REWARD_PHONE", "phone", 235, false, false},
}};

// The order in which REDEEM checks the fields (indexes of kFields): first name, last name,
// street, state, city, zip, e-mail.
inline constexpr std::array<int, 7> kCheckOrder = {0, 1, 2, 4, 3, 5, 6};

// The preference key of the saved form values.
inline constexpr std::string_view kRedeemData = "redeem_data";

// Whether a delivery entry of `reward.delivery_list` can be chosen: a record, and for type
// "product" one whose product this store lists.
bool option_usable(const Data& data, const Json& entry);

}  // namespace app::view::card_final
