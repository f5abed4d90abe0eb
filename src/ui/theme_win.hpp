#pragma once
#include "host/gui_host_win.hpp"

// Gives the GUI its dark look: the toolkit's dark colours, Segoe UI first in the proportional family when
// WINDIR's Fonts/segoeui.ttf can be read (DejaVu Sans behind it for the glyphs it lacks), and every value
// of the theme table (theme.hpp). Runs once, before the first frame; the fonts are built for that frame.
void apply_theme(GuiHost& host);

// The font definitions apply_theme hands to the host, for a given WINDIR (none: unset).
FontDefinitions theme_font_definitions(const std::optional<std::string>& windir);
