#pragma once
// The logo PNG embedded in the executable and the icon pixels made from it.
#include <cstdint>
#include <span>

#include "native/rgba_buffer.hpp"

// Resource id (type RT_RCDATA) of the logo PNG in the executable's resources.
inline constexpr int logo_resource_id = 101;

// The embedded PNG bytes; empty when the running module has none.
std::span<const std::uint8_t> embedded_logo_png();

// The embedded logo as size x size RGBA pixels. A logo that does not decode is a broken assumption:
// it stops with "Tilmo logo".
RgbaBuffer load_logo_icon(std::uint32_t size);
