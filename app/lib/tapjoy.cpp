/*
 * Reads the store on each call: on "apple" the call ends here with its callback unrun, otherwise
 * it goes to library_android.
 */
#include "lib/tapjoy.hpp"

#include "lib/library_android.hpp"
#include "parameter.hpp"

namespace app::lib::tapjoy {

void action(std::function<void()> callback, const std::string& action, const std::string& value) {
  if (parameter().store == "apple") return;
  library_android::tapjoy_action(std::move(callback), action, value);
}

void user_level(double level) {
  if (parameter().store == "apple") return;
  library_android::tapjoy_user_level(level);
}

}  // namespace app::lib::tapjoy
