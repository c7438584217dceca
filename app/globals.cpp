#include "globals.hpp"

namespace app {

Globals& globals() {
  static Globals g;
  return g;
}

}  // namespace app
