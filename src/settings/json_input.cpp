/*
 * Prepares settings bytes for the JSON library with a single scan that copies everything through
 * except over-range numbers. Text inside strings is copied unchanged, and the scan tracks
 * backslash escapes so an escaped quote does not end the string. Outside strings, each run of
 * number characters is checked against the JSON number grammar and replaced by 0.0 when strtod
 * overflows it to a non-finite value.
 */
#include "settings/json_input.hpp"

#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The run is gathered greedily with signs, dots and exponents in any order, so is_json_number
// decides whether it is one number; a run like "1-2" fails it and is copied unchanged.
bool in_number(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool is_json_number(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    return i > from;
  };
  // Traced on "-0.5e+3": the minus, a lone leading zero, ".5", then "e+3", ending with i equal to
  // the size. "01" stops after the zero with a digit left over, so it is false.
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') ++i;
  else if (!digits()) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// The library's own test: strtod of the token, and a result that is not finite is refused.
bool beyond_double(std::string_view token) {
  // strtod needs a NUL-terminated buffer, which a string_view does not promise.
  const std::string text(token);
  return !std::isfinite(std::strtod(text.c_str(), nullptr));
}

}  // namespace

std::optional<std::string> json_library_input(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      out += c;
      ++i;
    } else if (c == '"') {
      in_string = true;
      out += c;
      ++i;
    } else if (c == '-' || is_digit(c)) {
      std::size_t end = i;
      while (end < bytes.size() && in_number(bytes[end])) ++end;
      const std::string_view token = bytes.substr(i, end - i);
      // "1e400" fits the grammar and overflows, so it becomes 0.0; "1e-400" underflows to a finite
      // value and is kept.
      if (is_json_number(token) && beyond_double(token)) out += "0.0";
      else out += token;
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}
