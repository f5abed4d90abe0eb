#pragma once
// The scripted interaction test: a synthetic picture through selection, resize, move, hide, crop and
// two copies, in one process and without a window. A failed check stops the process (exit 101).
#include <vector>

#include "app/editor_app.hpp"
#include "host/headless_win.hpp"

// One GUI frame of the root view alone on the 960 x 600 screen, with these events.
void run_probe_frame(EditorApp& app, HeadlessRunner& runner, std::vector<InputEvent> events);
// One primary-button drag as five frames: press at `from`, move to `to`, release there, two empty frames.
void inject_drag(EditorApp& app, HeadlessRunner& runner, PointF from, PointF to);

void interaction_probe();
