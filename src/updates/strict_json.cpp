/*
 * Parses JSON through the library's event interface into JsonValue trees cut off at a chosen
 * depth. ShallowBuilder keeps a stack of open containers and a parallel stack of the keys they
 * were opened under. Each finished value goes into the innermost container or becomes the result.
 * Containers opened beyond the kept depth are only counted, their contents are ignored, and when
 * they close a single Dropped value takes their place.
 */
#include "updates/strict_json.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "settings/json_input.hpp"

namespace {

using nlohmann::json;

// Builds the kept levels from the parser's events. The parser itself walks nesting without recursion.
class ShallowBuilder {
 public:
  explicit ShallowBuilder(int kept_levels) : kept_levels_(kept_levels) {}

  bool null() { return put(JsonValue{}); }
  bool boolean(bool v) {
    JsonValue value;
    value.kind = JsonValue::Kind::Bool;
    value.flag = v;
    return put(std::move(value));
  }
  // Signed and floating-point numbers keep only their kind, which is all the cache readers judge
  // them by.
  bool number_integer(json::number_integer_t) { return put(kind_only(JsonValue::Kind::Signed)); }
  bool number_unsigned(json::number_unsigned_t v) {
    JsonValue value;
    value.kind = JsonValue::Kind::Unsigned;
    value.number = v;
    return put(std::move(value));
  }
  bool number_float(json::number_float_t, const json::string_t&) { return put(kind_only(JsonValue::Kind::Float)); }
  bool string(json::string_t& v) {
    JsonValue value;
    value.kind = JsonValue::Kind::String;
    value.text = std::move(v);
    return put(std::move(value));
  }
  // Returning false from an event stops the parse, and sax_parse then reports failure.
  bool binary(json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(JsonValue::Kind::Object); }
  bool key(json::string_t& name) {
    if (dropped_depth_ == 0) pending_key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonValue::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  // done_ is set only when a value is put at the top level, so an input that was never completed
  // yields nothing.
  std::optional<JsonValue> take() {
    if (!done_) return std::nullopt;
    return std::move(result_);
  }

 private:
  static JsonValue kind_only(JsonValue::Kind kind) {
    JsonValue value;
    value.kind = kind;
    return value;
  }

  int depth() const { return static_cast<int>(stack_.size()); }

  bool put(JsonValue value) {
    if (dropped_depth_ > 0) return true;
    // depth() is the level the value sits at. With kept_levels 1, in {"a":{"b":1}} the inner
    // object is kept, but 1 sits at level 2 and becomes Dropped.
    if (depth() > kept_levels_) value = kind_only(JsonValue::Kind::Dropped);
    if (stack_.empty()) {
      result_ = std::move(value);
      done_ = true;
    } else if (stack_.back().kind == JsonValue::Kind::Object) {
      stack_.back().members.emplace_back(std::move(pending_key_), std::move(value));
    } else {
      stack_.back().items.push_back(std::move(value));
    }
    return true;
  }

  bool open(JsonValue::Kind kind) {
    // With kept_levels 1, in {"a":{"b":{}}} the innermost {} opens at level 2 and is only counted,
    // never built.
    if (dropped_depth_ > 0 || depth() > kept_levels_) {
      ++dropped_depth_;
      return true;
    }
    JsonValue value = kind_only(kind);
    // The key saved here is restored when this container closes, because the keys of its own
    // members overwrite pending_key_ in the meantime.
    if (!stack_.empty() && stack_.back().kind == JsonValue::Kind::Object) {
      keys_.push_back(std::move(pending_key_));
    } else {
      keys_.emplace_back();
    }
    stack_.push_back(std::move(value));
    return true;
  }

  bool close() {
    if (dropped_depth_ > 0) {
      // Keys inside a dropped container are ignored, so the pending key is still the container's own.
      if (--dropped_depth_ == 0) return put(kind_only(JsonValue::Kind::Dropped));
      return true;
    }
    JsonValue value = std::move(stack_.back());
    stack_.pop_back();
    pending_key_ = std::move(keys_.back());
    keys_.pop_back();
    return put(std::move(value));
  }

  int kept_levels_;
  std::vector<JsonValue> stack_;
  std::vector<std::string> keys_;
  std::string pending_key_;
  // The number of containers open inside the outermost dropped one; it is zero while values are
  // being built.
  int dropped_depth_ = 0;
  JsonValue result_;
  bool done_ = false;
};

}  // namespace

// The set holds views into the member names, so no copies are made, and the first repeated name
// ends the scan.
bool JsonValue::has_unique_names() const {
  std::set<std::string_view> seen;
  for (const auto& [name, value] : members)
    if (!seen.insert(name).second) return false;
  return true;
}

std::optional<JsonValue> parse_json_strict(std::string_view bytes, int kept_levels) {
  // The library would quietly skip a byte-order mark; neither file format allows one.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  const auto input = json_library_input(bytes);
  if (!input) return std::nullopt;
  ShallowBuilder builder(kept_levels);
  const bool ok = json::sax_parse(input->begin(), input->end(), &builder, json::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  // In strict mode, a failure anywhere, including data after the value, gives nothing.
  if (!ok) return std::nullopt;
  return builder.take();
}
