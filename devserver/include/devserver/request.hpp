#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace devserver {

// A refused request: the HTTP status and the `code` of the error reply. The message names the
// field or the rule, never a value that was sent.
struct RequestError : std::runtime_error {
  RequestError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status(status), code(std::move(code)) {}
  int status;
  std::string code;
};

// What a text field may hold.
enum class TextKind {
  Token,      // ASCII letters, digits and . _ : -  (device ids, product ids)
  Name,       // letters (any script), digits, space and . _ -; no space at either end, no
              // control or text-direction character
  Hex,        // hexadecimal digits
  Printable,  // any text without control characters
  Message,    // any text without control characters other than tab and line breaks
};

struct TextRule {
  std::size_t min_chars;
  std::size_t max_chars;
  TextKind kind;
};

// Reads the fields of a request body with their types and limits checked.
class Body {
 public:
  explicit Body(const nlohmann::json& body) : body_(body) {}

  bool has(const char* name) const;
  std::string text(const char* name, TextRule rule) const;
  std::optional<std::string> optional_text(const char* name, TextRule rule) const;
  std::int64_t integer(const char* name, std::int64_t min, std::int64_t max) const;
  std::optional<std::int64_t> optional_integer(const char* name, std::int64_t min,
                                               std::int64_t max) const;
  bool boolean(const char* name) const;
  // The field's value when it is a JSON object; absent gives nullptr.
  const nlohmann::json* optional_object(const char* name) const;
  const nlohmann::json& raw() const { return body_; }

 private:
  const nlohmann::json* find(const char* name) const;
  const nlohmann::json& require(const char* name) const;
  const nlohmann::json& body_;
};

// Checks a text against a rule; returns the reason it fails, or nullopt.
std::optional<std::string> check_text(const std::string& text, TextRule rule);

// Number of UTF-8 code points of a valid UTF-8 text.
std::size_t utf8_length(const std::string& text);

// True when the text holds an e-mail address of the form the client checks: a run of letters,
// digits and . % + -, an at sign, a second such run, a dot and two or more letters or digits.
bool is_email(const std::string& text);

// Nesting depth of a JSON text's arrays and objects, counted without parsing it.
std::size_t json_depth(const std::string& text);

// Device ids, player ids and product ids.
inline constexpr TextRule kIdRule{1, 64, TextKind::Token};

}  // namespace devserver
