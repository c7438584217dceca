/*
 * Looks the record up through the current App on each call.
 */
#include "globals.hpp"

#include "app.hpp"

namespace app {

Globals& globals() {
  return App::current().globals();
}

}  // namespace app
