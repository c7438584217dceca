/*
 * Checks request text against character and length rules and reads typed fields out of a parsed
 * JSON body. The field readers of Body all start from find, where a null member counts as absent;
 * a wrong type, length or range is thrown as a RequestError with status 400 that names the field.
 * Text goes from require to check_text, which counts characters with utf8_length and scans names
 * once more for hidden controls. json_depth works on the raw characters, so it needs no parsed
 * document.
 */
#include "devserver/request.hpp"

#include <limits>

namespace devserver {
namespace {

using nlohmann::json;

RequestError bad_field(const char* name, const std::string& why) {
  return RequestError(400, "invalid_request", std::string("field '") + name + "': " + why);
}

bool ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The control characters beyond ASCII: C1 controls and the marks, embeddings, overrides and
// isolates that reorder text as it is shown (a name could show reversed, U+202E).
bool hidden_control(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Whether a valid UTF-8 text holds such a character.
bool holds_hidden_control(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask strips the length bits of the lead byte. For U+202E, bytes E2 80 AE, extra is 2 and
    // the mask 0x0F leaves 2; the two later bytes add six bits each, giving 0x80 and then 0x202E.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    // The size test keeps a sequence cut off at the end of the text from being read past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (hidden_control(cp)) return true;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return false;
}

}  // namespace

// Counts the bytes that are not continuation bytes (10xxxxxx), so "é", bytes C3 A9, counts as 1.
std::size_t utf8_length(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::optional<std::string> check_text(const std::string& text, TextRule rule) {
  // Both limits are in characters, not bytes, so accented names get the same room as plain ones.
  const std::size_t length = utf8_length(text);
  if (length < rule.min_chars) return rule.min_chars == 1 ? "is empty" : "is too short";
  if (length > rule.max_chars) return "is too long";
  for (unsigned char c : text) {
    switch (rule.kind) {
      case TextKind::Token:
        if (!ascii_alnum(c) && c != '.' && c != '_' && c != ':' && c != '-')
          return "holds a character that is not allowed";
        break;
      case TextKind::Hex:
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
          return "is not hexadecimal";
        break;
      case TextKind::Name:
        // Bytes from 0x80 up pass here, which lets letters of other scripts into names; their
        // hidden controls are caught after the loop, where whole code points are decoded.
        if (c < 0x80 && !ascii_alnum(c) && c != ' ' && c != '.' && c != '_' && c != '-')
          return "holds a character that is not allowed";
        break;
      case TextKind::Printable:
        if (c < 0x20 || c == 0x7f) return "holds a control character";
        break;
      case TextKind::Message:
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
          return "holds a control character";
        break;
    }
  }
  // With a min_chars of 0 the text can be empty, and front() and back() need at least one
  // character.
  if (rule.kind == TextKind::Name && !text.empty() && (text.front() == ' ' || text.back() == ' '))
    return "starts or ends with a space";
  if (rule.kind == TextKind::Name && holds_hidden_control(text)) return "holds a control character";
  return std::nullopt;
}

bool is_email(const std::string& text) {
  auto run_char = [](unsigned char c) {
    return ascii_alnum(c) || c == '.' || c == '%' || c == '+' || c == '-';
  };
  auto alnum_at = [&](std::size_t i) {
    return i < text.size() && ascii_alnum(static_cast<unsigned char>(text[i]));
  };
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    if (at == 0 || !run_char(static_cast<unsigned char>(text[at - 1]))) continue;
    // After the at sign: a run of at least one character, then ".", then two letters or digits.
    for (std::size_t dot = at + 2; dot < text.size(); ++dot) {
      // Checks the character just before dot, so by the time a dot is accepted everything between
      // it and the at sign has been checked.
      if (!run_char(static_cast<unsigned char>(text[dot - 1]))) break;
      if (text[dot] == '.' && alnum_at(dot + 1) && alnum_at(dot + 2)) return true;
    }
  }
  return false;
}

// Follows strings so that brackets inside them don't count: {"a":"[["} has depth 1. An escaped
// quote doesn't end the string.
std::size_t json_depth(const std::string& text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // An unmatched closing bracket is ignored, since the unsigned depth would wrap below 0.
      --depth;
    }
  }
  return deepest;
}

// The pointer leads into the body itself, so it must not outlive it.
const json* Body::find(const char* name) const {
  const auto it = body_.find(name);
  if (it == body_.end() || it->is_null()) return nullptr;
  return &*it;
}

const json& Body::require(const char* name) const {
  const json* value = find(name);
  if (value == nullptr) throw bad_field(name, "is missing");
  return *value;
}

bool Body::has(const char* name) const {
  return find(name) != nullptr;
}

std::string Body::text(const char* name, TextRule rule) const {
  const json& value = require(name);
  if (!value.is_string()) throw bad_field(name, "must be text");
  const auto& text = value.get_ref<const std::string&>();
  if (const auto why = check_text(text, rule)) throw bad_field(name, *why);
  return text;
}

// Only an absent or null field gives nullopt; one that is present but breaks the rule still
// throws.
std::optional<std::string> Body::optional_text(const char* name, TextRule rule) const {
  if (!has(name)) return std::nullopt;
  return text(name, rule);
}

std::int64_t Body::integer(const char* name, std::int64_t min, std::int64_t max) const {
  const json& value = require(name);
  std::int64_t n = 0;
  // Tested first because is_number_integer is also true for unsigned numbers.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // A number such as 9223372036854775808 would turn negative in the cast and could then slip
    // into a range that allows negatives.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      throw bad_field(name, "is out of range");
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else {
    // Floats end here too, even 1.0.
    throw bad_field(name, "must be a whole number");
  }
  if (n < min || n > max) throw bad_field(name, "is out of range");
  return n;
}

std::optional<std::int64_t> Body::optional_integer(const char* name, std::int64_t min,
                                                   std::int64_t max) const {
  if (!has(name)) return std::nullopt;
  return integer(name, min, max);
}

bool Body::boolean(const char* name) const {
  const json& value = require(name);
  if (!value.is_boolean()) throw bad_field(name, "must be true or false");
  return value.get<bool>();
}

const json* Body::optional_object(const char* name) const {
  const json* value = find(name);
  if (value == nullptr) return nullptr;
  if (!value->is_object()) throw bad_field(name, "must be an object");
  return value;
}

}  // namespace devserver
