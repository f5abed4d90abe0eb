/*
 * Finds the logo PNG among the running module's own RT_RCDATA resources and turns it into icon
 * pixels, stopping through check when the bytes do not decode.
 */
#include "service/logo_win.hpp"

#include <windows.h>

#include "base/stop.hpp"
#include "service/logo.hpp"

std::span<const std::uint8_t> embedded_logo_png() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(logo_resource_id), RT_RCDATA);
  if (!info) return {};
  HGLOBAL loaded = LoadResource(module, info);
  const DWORD size = SizeofResource(module, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  // A missing, unloadable or zero-length resource gives an empty span, which the decoder then
  // refuses as "no picture data".
  if (!bytes || size == 0) return {};
  // Resource memory lives as long as the module: nothing to free.
  return {static_cast<const std::uint8_t*>(bytes), size};
}

RgbaBuffer load_logo_icon(std::uint32_t size) {
  auto icon = logo_icon_from_png(embedded_logo_png(), size);
  check(icon.has_value(), "Tilmo logo");
  return std::move(*icon);
}
