/*
 * Turns one frame's input into app actions before the panels draw. A start-up capture waiting for
 * the first frame opens the overlay. overlay_shortcuts and editor_shortcuts test keys in a fixed
 * order and share undo_redo. autosave_wakeup tells the idle loop how long it may sleep. In the
 * overlay, cancel is tested before the focus test, so Escape works even in a text field; every
 * other key waits until no widget holds the focus.
 */
#include "app/shortcuts.hpp"

#include "app/capture_flow.hpp"
#include "app/picture_actions.hpp"
#include "base/args.hpp"
#include "host/input_readers.hpp"

namespace {

void undo_redo(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input) {
  const auto refresh = [&] { refresh_texture(app, ctx); };
  // Ctrl+Shift+Z redoes and plain Ctrl+Z undoes; Ctrl+Y is tested afterwards on its own, apart
  // from the Z branch.
  if (ctrl_key_pressed(input, Key::Z)) {
    if (modifiers_at_press(input, Key::Z).shift) {
      redo(app, refresh);
    } else {
      undo(app, refresh);
    }
  }
  if (ctrl_key_pressed(input, Key::Y)) redo(app, refresh);
}

}  // namespace

void take_pending_capture(EditorApp& app, const SharedGuiContext& ctx) {
  if (!app.pending_capture) return;
  // The pending capture is moved out and cleared before it is used, so it is consumed only once.
  PendingCapture pending = std::move(*app.pending_capture);
  app.pending_capture.reset();
  enter_overlay(app, std::move(pending.picture), pending.mode == ServiceCommand::Full, ctx, false);
  // Only a Window capture starts in window-pick mode; Full and Area leave it off.
  app.window_pick = pending.mode == ServiceCommand::Window;
}

bool overlay_shortcuts(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input, bool widget_focused) {
  // The cover is skipped during the interaction probe, but the flag is still cleared so no later
  // frame tries it again.
  if (app.overlay_topmost_pending) {
    if (!is_interaction_probe()) app.desktop->cover_virtual_screen();
    app.overlay_topmost_pending = false;
  }
  // Before the focus test: Escape cancels also while a text field holds the focus.
  if (cancel_requested(input)) {
    cancel_capture(app, ctx);
    return true;
  }
  if (widget_focused) return false;
  if (copy_requested(input) && app.selection.rect) {
    copy_image(app, ctx);
    // Copying may close the overlay; the frame ends only then, otherwise the remaining keys are
    // still tested.
    if (!app.overlay_active) return true;
  }
  if (ctrl_key_pressed(input, Key::S)) {
    save_selection(app, ctx);
    return true;
  }
  undo_redo(app, ctx, input);
  if (key_pressed(input, Key::Enter)) {
    open_selection_in_editor(app, ctx);
    return true;
  }
  return false;
}

void editor_shortcuts(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input, bool widget_focused) {
  if (auto path = dropped_file_path(input))
    load_image_file(app, std::filesystem::path(std::u8string(path->begin(), path->end())), ctx);
  if (widget_focused) return;
  if (ctrl_key_pressed(input, Key::N)) start_capture(app, ctx, false);
  if (copy_requested(input)) copy_image(app, ctx);
  if (ctrl_key_pressed(input, Key::S)) save_image(app);
  undo_redo(app, ctx, input);
}

std::optional<std::chrono::steady_clock::duration> autosave_wakeup(const EditorApp& app,
                                                                   std::chrono::steady_clock::time_point now) {
  if (is_interaction_probe() || !settings_changed(app)) return std::nullopt;
  // A clock earlier than last_settings_check counts as no time elapsed rather than a negative
  // span.
  const auto elapsed = now < app.last_settings_check ? std::chrono::steady_clock::duration::zero()
                                                     : now - app.last_settings_check;
  // The wait is SETTINGS_CHECK_PERIOD minus the time since the last check, clamped at zero once
  // the period has already passed.
  const auto wait = std::chrono::steady_clock::duration(SETTINGS_CHECK_PERIOD) - elapsed;
  return wait < std::chrono::steady_clock::duration::zero() ? std::chrono::steady_clock::duration::zero() : wait;
}
