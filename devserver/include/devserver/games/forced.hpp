#pragma once

// Forced outcomes (tests only): the table from an operation's path to the checker of the forms
// it takes, and the queue of forced outcomes per player and path.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devserver/operations.hpp"

namespace devserver {

// Checks one forced outcome for its path; throws RequestError (400) naming the field.
using FormCheck = std::function<void(const nlohmann::json& outcome)>;

// The forms each play path takes, registered by its game when the server starts.
class ForcedForms {
 public:
  // Registers the checker of a path's forms; one checker per path.
  void add(const std::string& path, FormCheck check);
  // Checks a forced outcome for the path: an object in the path's form, with the optional
  // `level_up` (true or false) and `gems` (0 to 1000) of every form. Throws RequestError (400)
  // naming the field, also for a path that takes no forced outcome.
  void check(const std::string& path, const nlohmann::json& outcome) const;

 private:
  std::map<std::string, FormCheck> checks_;
};

// Refuses a forced outcome with 400, naming the field below `outcome` ("" for the outcome).
[[noreturn]] void bad_form(const std::string& field, const std::string& why);

}  // namespace devserver
