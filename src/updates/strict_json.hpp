#pragma once
// The strict reader behind updates.json and latest.json: exactly one RFC 8259 value, no byte-order mark,
// no comments, nothing but JSON white space around it, every object member kept in file order (so a
// name given twice can be refused). Only the outer levels are kept; deeper values are checked for
// well-formedness and then dropped, which keeps any nesting depth cheap.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Bool, Unsigned, Signed, Float, String, Array, Object, Dropped };
  Kind kind = Kind::Null;
  bool flag = false;
  std::uint64_t number = 0;  // Unsigned only
  std::string text;          // String only
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // An object whose member names are all different.
  bool has_unique_names() const;
};

// Values nested deeper than `kept_levels` below the top (0: the top value alone) come back as Dropped.
std::optional<JsonValue> parse_json_strict(std::string_view bytes, int kept_levels);
