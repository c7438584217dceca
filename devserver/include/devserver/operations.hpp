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

// What an operation works with; built per request while the server's lock is held.
struct Context {
  Db& db;
  Accounts& accounts;
  const Catalogue& catalogue;
  const Guard& guard;
  std::mt19937_64& random;
  std::int64_t now_s;
};

enum class Method { Get, Post };

// One game-server operation: its path, HTTP method and handler. The handler returns the reply
// without `code` or throws RequestError.
struct Operation {
  const char* path;
  Method method;
  nlohmann::json (*handle)(Context&, const Body&);
};

// Every operation the server answers.
const std::vector<Operation>& operations();

// Finds the operation of a path, or nullptr.
const Operation* find_operation(const std::string& path);

}  // namespace devserver
