#pragma once
// What the JSON library is given of settings.json, updates.json and latest.json.
#include <optional>
#include <string>
#include <string_view>

// Nothing when the bytes hold a NUL byte: the library takes one for the end of its input, so the rest
// would never be judged, and it is never valid JSON anyway. Otherwise the bytes with every well-formed
// number beyond the range of a double (1e400, a 400-digit integer) written as 0.0: the library refuses
// such a number outright, while JSON allows it. Every reader takes any fraction or exponent for what it
// is and never uses its value, so a skipped member no longer decides the file and a read member is
// judged by its type as before.
std::optional<std::string> json_library_input(std::string_view bytes);
