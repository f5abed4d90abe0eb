/*
 * Builds the Captures folder's path beneath the settings folder, without creating it.
 */
#include "app/captures.hpp"

#include "settings/settings.hpp"

std::filesystem::path captures_dir() { return settings_dir() / "Captures"; }
