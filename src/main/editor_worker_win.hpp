#pragma once
// The editor worker's window, as its start-up capture decides it.
#include <optional>

#include "app/initial_capture.hpp"
#include "host/native_window_win.hpp"

// The first window of a worker whose start-up capture is `initial` (none: the home screen). A captured
// picture opens the overlay or the editor, both at one pixel per point: the first frame draws at that
// scale, so the font atlas is built once, for it.
WindowOptions editor_window_options(const std::optional<InitialCapture>& initial);
