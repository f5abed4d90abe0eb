#pragma once
// The desktop service's hourly notifier and the editor's check-now thread.
#include "host/gui_context.hpp"
#include "updates/notifier.hpp"
#include "service/channel.hpp"

// The real settings, cache, clock, check and announcement.
NotifierHooks system_notifier_hooks();
// One pass with the real hooks.
void update_notifier_pass();
// A pass at once, then one every 3600 s after the previous pass ended; never returns (the thread body of
// the desktop service's notifier thread). A pass that throws has its message written and the next pass
// comes at its time.
void update_notifier_loop();
// The same loop with these hooks.
void notifier_loop(const NotifierHooks& hooks);

// Posts WM_UPDATE_READY (wParam 0, lParam 0) to the desktop service window when there is one.
void notify_update_ready();

// One check; the result goes to `sender`, then the editor is asked to repaint.
void check_updates_worker(Sender<Cache> sender, SharedGuiContext gui);
