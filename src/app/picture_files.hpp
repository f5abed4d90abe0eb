#pragma once
// The platform-free halves of the picture actions: the names of copied files, the extension rule, and
// the encoding of a picture for a file the user chose.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/rgba_buffer.hpp"

// FILETIME's count of 100 ns steps between 1601-01-01 and the Unix epoch.
inline constexpr std::uint64_t UNIX_EPOCH_FILETIME = 116444736000000000ull;

// The Unix time in nanoseconds for a FILETIME value, in decimal without leading zeros; "0" before 1970.
// Exact for every input: the count of 100 ns steps times 100 is that count followed by "00".
std::string unix_nanos_text(std::uint64_t filetime);
// "Tilmo-" + unix_nanos_text + ".png": the name of a copy written into the Captures folder.
std::string copy_file_name(std::uint64_t filetime);

// A file name's extension: the text after its last dot; none when it has no dot, when the last dot is
// its first character, or when the name is "..".
std::optional<std::string> file_extension(std::string_view file_name);

// The path's file name as UTF-8, converted as every path shown is (path_text): characters that are no
// valid text are replaced.
std::string file_name_text(const std::filesystem::path& path);

// A copy written by this program: the name begins with "Tilmo-" and its extension is exactly "png".
bool is_own_capture_file(const std::filesystem::path& path);

// The save dialog's types in the order of its list, "PNG" (png) and "JPEG" (jpg, jpeg), and its name.
enum class SaveType { Png, Jpeg };
inline constexpr std::string_view DEFAULT_SAVE_NAME = "Tilmo-kesp.png";
// The extension a name typed without one gets: "png" or "jpg".
std::string_view save_type_extension(SaveType type);
// The dialog's type index, counted from 1: 2 is JPEG, every other index PNG.
SaveType save_type_at(unsigned index);
// The name the dialog shows after the user chose `type`: "Tilmo-kesp." and the type's extension while
// the name field holds the default name of either type; nothing once the user typed a name of their own.
std::optional<std::filesystem::path> default_name_after_type_change(const std::filesystem::path& shown,
                                                                      SaveType type);
// The name ends in an extension the program writes: png, jpg or jpeg, in any case.
bool has_save_extension(const std::filesystem::path& path);
// The file a save writes, from the dialog's result `chosen`, the name `typed` in its name field when the
// user confirmed (a file name, or a path) and the chosen type. A name typed with an extension the program
// writes keeps it, also where a dialog added the type's extension behind it ("a.png.jpg"). Any other
// name ends in the chosen type's extension, whatever extension of the two types the dialog put behind
// it: a dotted tail that is no such extension ("rapor 12.05", "shot.bmp", the dot of "resim.") is part
// of the name. Unless the dialog's own name is the result, a file of the name that exists (`exists`)
// gives the dialog's own name instead: the dialog asked about overwriting its own name only.
std::filesystem::path final_save_path(const std::filesystem::path& chosen, const std::filesystem::path& typed,
                                      SaveType type,
                                      const std::function<bool(const std::filesystem::path&)>& exists);

enum class SaveFormat { Png, Jpeg };
// JPEG for the extensions jpg and jpeg in any case; PNG for every other extension and for none.
SaveFormat save_format(const std::filesystem::path& path);

inline constexpr int JPEG_QUALITY = 75;
// The file's bytes: PNG of the RGBA pixels with the codec's default settings, or JPEG of the RGB pixels
// (alpha dropped) at quality 75.
std::expected<std::vector<std::uint8_t>, std::string> encode_for_save(const RgbaBuffer& picture, SaveFormat format);
