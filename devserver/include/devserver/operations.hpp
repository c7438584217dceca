#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "devserver/accounts.hpp"
#include "devserver/catalogue.hpp"
#include "devserver/db.hpp"
#include "devserver/request.hpp"
#include "devserver/settings.hpp"

namespace devserver {

class AssetHost;
class ForcedForms;
struct Games;

// The stake and win of the rounds an operation settled, for the log of credit moves.
struct SettledRounds {
  bool settled = false;
  std::int64_t stake = 0;
  std::int64_t win = 0;
};

// What an operation works with; built per request while the server's lock is held.
struct Context {
  Db& db;
  Accounts& accounts;
  const Catalogue& catalogue;
  const Games& games;  // every title's maths and the forced forms, built at start
  const Guard& guard;
  std::mt19937_64& random;
  std::int64_t now_s;
  const AssetHost* assets = nullptr;  // the asset host whose bundles /hash_list lists
  SettledRounds settled = {};         // filled by finish_round
};

enum class Method { Get, Post };

// What an operation does to the account it acts for; it decides how a repeat is answered.
// An operation opts in to being answered once by naming `Changes` or `Credits` in its table
// entry (and, when the account is not named by the device id in `id`, its AccountField):
//   Reads    changes nothing a repeat could double; a repeat runs again.
//   Changes  moves credits, gems or game state. Its reply is kept under (player, the request's
//            X-Request-Id) in the operation's own transaction, and a repeat of that id gets the
//            kept reply without running again.
//   Credits  as Changes, and refused for a disabled account. Every game play is `Credits`.
enum class Effect { Reads, Changes, Credits };

// The body field that names the account a request acts for, and which kind of id it holds.
struct AccountField {
  enum class Kind { Device, Player };
  const char* field;
  Kind kind;
};
inline constexpr AccountField kByDeviceId{"id", AccountField::Kind::Device};
inline constexpr AccountField kByPlayerId{"id", AccountField::Kind::Player};

// One game-server operation: its path, HTTP method, handler and effect. The handler returns the
// reply without `code` or throws RequestError.
struct Operation {
  const char* path;
  Method method;
  nlohmann::json (*handle)(Context&, const Body&);
  Effect effect;
  AccountField account = kByDeviceId;
};

// Every operation the server answers.
const std::vector<Operation>& operations();

// Registers the forms `/wheel_round` takes: a `slice_index` of the wheel, or the kind "none".
void add_wheel_forms(ForcedForms& forms, const Rules& rules);

// Finds the operation of a path, or nullptr.
const Operation* find_operation(const std::string& path);

}  // namespace devserver
