/*
 * Turns the update server's answer and the bytes of updates.json into a Release and a Cache, and a
 * Cache back into compact JSON text. Both readers go through parse_json_strict: one kept level for
 * a release, and two for the cache, so a release nested inside the cache keeps its members. A
 * table of converters maps each known cache name, or each array position, to a function that fills
 * the matching Cache member, and unknown names are skipped. load_cache_from and save_cache_to wrap
 * these around a shared read and a replace of updates.json through a per-process temporary file.
 */
#include "updates/cache.hpp"

#include <system_error>

#include "native/shared_file.hpp"
#include "settings/settings.hpp"
#include "updates/strict_json.hpp"
#include "updates/texts.hpp"
#include "updates/version.hpp"

namespace fs = std::filesystem;
using Kind = JsonValue::Kind;

namespace {

// A Release as the file and the server write it: {"version": s, "notes": s} (other members skipped,
// no name twice) or [s, s]. Its content is not judged here.
std::optional<Release> release_from(const JsonValue& v) {
  // The array form needs exactly two strings, version first: ["1.2.3", "text"] gives version
  // 1.2.3, while a third item or a number in either place fails.
  if (v.kind == Kind::Array) {
    if (v.items.size() != 2 || v.items[0].kind != Kind::String || v.items[1].kind != Kind::String)
      return std::nullopt;
    return Release{v.items[0].text, v.items[1].text};
  }
  // Duplicate names are refused before the scan, so the loop below never has to choose between two
  // "version" members.
  if (v.kind != Kind::Object || !v.has_unique_names()) return std::nullopt;
  const JsonValue* version = nullptr;
  const JsonValue* notes = nullptr;
  for (const auto& [name, member] : v.members) {
    if (name == "version") version = &member;
    else if (name == "notes") notes = &member;
  }
  // Other members were skipped, but both of these must be present and must be strings; a Dropped
  // nested value fails here.
  if (!version || !notes || version->kind != Kind::String || notes->kind != Kind::String) return std::nullopt;
  return Release{version->text, notes->text};
}

// Only a non-negative integer is taken: -5 or 1.5 arrive as Signed or Float and reject the whole
// file.
bool convert_checked(const JsonValue& v, Cache& cache) {
  if (v.kind != Kind::Unsigned) return false;
  cache.checked = v.number;
  return true;
}

// null clears the release, and any other value must read as a Release, or the whole cache is
// refused.
bool convert_release(const JsonValue& v, Cache& cache) {
  if (v.kind == Kind::Null) {
    cache.release.reset();
    return true;
  }
  cache.release = release_from(v);
  return cache.release.has_value();
}

bool convert_error(const JsonValue& v, Cache& cache) {
  if (v.kind == Kind::Null) {
    cache.error.reset();
    return true;
  }
  if (v.kind != Kind::String) return false;
  cache.error = v.text;
  return true;
}

// notified has no null form; it must be a string, and an empty one is allowed.
bool convert_notified(const JsonValue& v, Cache& cache) {
  if (v.kind != Kind::String) return false;
  cache.notified = v.text;
  return true;
}

using Converter = bool (*)(const JsonValue&, Cache&);
struct Field {
  std::string_view name;
  Converter convert;
};
// This order is also the order of the array form, [checked, release, error, notified], and the
// order in which cache_text writes the members.
constexpr Field fields[] = {
    {"checked", convert_checked}, {"release", convert_release}, {"error", convert_error},
    {"notified", convert_notified}};

}  // namespace

// The size is checked before parsing. With one kept level, a release object's members are kept,
// but anything nested inside them comes back Dropped and is rejected by release_from.
std::expected<Release, std::string> parse_release(std::string_view body) {
  if (body.size() > release_body_limit) return std::unexpected(std::string(update_text::too_large));
  const auto value = parse_json_strict(body, 1);
  std::optional<Release> release;
  if (value) release = release_from(*value);
  if (!release) return std::unexpected(std::string(update_text::unreadable));
  // The content is judged only after the shape: a version must pass parse_version and stay within
  // 64 bytes, and the notes within 4000 bytes.
  if (release->version.size() > release_version_limit || !parse_version(release->version) ||
      release->notes.size() > release_notes_limit)
    return std::unexpected(std::string(update_text::invalid));
  return *release;
}

// Members convert in file order, and the first converter that fails makes the whole file rejected.
std::optional<Cache> parse_cache(std::string_view bytes) {
  if (bytes.size() > cache_file_limit) return std::nullopt;
  const auto value = parse_json_strict(bytes, 2);
  if (!value) return std::nullopt;
  Cache cache;
  if (value->kind == Kind::Object) {
    if (!value->has_unique_names()) return std::nullopt;
    for (const auto& [name, member] : value->members)
      for (const Field& field : fields)
        if (name == field.name && !field.convert(member, cache)) return std::nullopt;
    return cache;
  }
  if (value->kind == Kind::Array) {
    // Fewer items than fields leave the rest at their defaults, so [5] gives checked 5 and a
    // default for everything else; five items are refused.
    if (value->items.size() > std::size(fields)) return std::nullopt;
    for (std::size_t i = 0; i < value->items.size(); ++i)
      if (!fields[i].convert(value->items[i], cache)) return std::nullopt;
    return cache;
  }
  return std::nullopt;
}

// Bytes at or above 0x20 are copied unchanged, so UTF-8 text passes through byte for byte.
std::string json_quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += hex[u >> 4];
          out += hex[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string cache_text(const Cache& cache) {
  std::string out = "{\"checked\":" + std::to_string(cache.checked) + ",\"release\":";
  if (cache.release)
    out += "{\"version\":" + json_quoted(cache.release->version) + ",\"notes\":" + json_quoted(cache.release->notes) +
           "}";
  else
    out += "null";
  out += ",\"error\":";
  out += cache.error ? json_quoted(*cache.error) : "null";
  out += ",\"notified\":" + json_quoted(cache.notified) + "}";
  return out;
}

std::string cache_temp_name() { return "updates-" + std::to_string(current_process_id()) + ".tmp"; }

Cache load_cache_from(const fs::path& dir) {
  // One byte past the limit, so an oversized file is seen without reading all of it.
  const auto bytes = read_shared(dir / "updates.json", cache_file_limit + 1);
  // A missing or unreadable file gives the default Cache, and so does any parse failure below.
  if (!bytes) return Cache{};
  return parse_cache(*bytes).value_or(Cache{});
}

void save_cache_to(const fs::path& dir, const Cache& cache) {
  std::error_code ec;
  // Without the folder nothing can be written, so the save ends silently.
  fs::create_directories(dir, ec);
  if (ec) return;
  remove_stale_temp_files(dir);
  // On failure the temporary file stays; the next save of this process overwrites it, and once this
  // process has ended, a save of the folder removes it when it is a minute old.
  (void)replace_file(dir / cache_temp_name(), dir / "updates.json", cache_text(cache));
}

Cache load_cache() { return load_cache_from(settings_dir()); }

void save_cache(const Cache& cache) { save_cache_to(settings_dir(), cache); }
