#pragma once
// Bounded parsing of JSON texts that come from outside (replies, the settings file, locale
// tables, stored preferences): a text nested deeper than the limit is refused before it is
// parsed, so no later walk over the value can run out of stack.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace platform::json_text {

// Deepest nesting of lists and records a text from outside may have.
inline constexpr int kMaxDepth = 64;

// Deepest nesting of lists and records in a JSON text, counted outside strings; stops
// counting once `limit` is passed.
int nesting_depth(std::string_view text, int limit = kMaxDepth);

// The value of `text` when it is JSON nested no deeper than `max_depth`; a discarded value
// (`is_discarded()`) otherwise. Never throws.
nlohmann::json parse(std::string_view text, int max_depth = kMaxDepth);

}  // namespace platform::json_text
