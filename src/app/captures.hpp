#pragma once
// The Captures folder: the PNG files that a copy with the terminal option writes.
#include <filesystem>

// "Captures" inside the settings folder. Only the path: the clipboard writer creates the folder when it
// writes a file.
std::filesystem::path captures_dir();
