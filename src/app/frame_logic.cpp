#include "app/frame_logic.hpp"

#include "app/capture_flow.hpp"
#include "settings/settings.hpp"
#include "host/input_readers.hpp"

namespace {

void take_update_result(EditorApp& app) {
  if (!app.update_rx) return;
  auto received = app.update_rx->try_recv();
  if (received) {
    app.update_cache = std::move(*received);
    app.update_rx.reset();
  } else if (received.error() == RecvError::Closed) {
    app.update_rx.reset();
  }
}

// Area, Full and Window change nothing while a capture is shown or in flight. A fresh worker's start-up
// capture counts as shown from the start: the first frame lays it out after the commands, so a capture
// started before it would bring a second picture, and a second overlay, in another mode.
bool takes_capture_command(const EditorApp& app) {
  return !app.overlay_active && !app.capture_rx && !app.pending_capture;
}

void handle_command(EditorApp& app, const SharedGuiContext& ctx, ServiceCommand command) {
  switch (command) {
    case ServiceCommand::Area:
      if (takes_capture_command(app)) start_capture(app, ctx, false);
      break;
    case ServiceCommand::Full:
      if (takes_capture_command(app)) start_capture(app, ctx, true);
      break;
    case ServiceCommand::Window:
      if (takes_capture_command(app)) {
        start_capture(app, ctx, false);
        app.window_pick = true;
      }
      break;
    case ServiceCommand::Open:
      app.update_cache = load_cache();
      ctx->send_viewport_command(viewport::Visible{true});
      ctx->send_viewport_command(viewport::Focus{});
      break;
    case ServiceCommand::Quit:
      app.quitting = true;
      ctx->send_viewport_command(viewport::Close{});
      break;
  }
}

// True when a branch ran, which ends this frame's logic.
bool handle_close_request(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input) {
  if (!close_requested(input) || app.quitting) return false;
  if (app.service.editor) {
    // A command that came first keeps the worker for it; the window can be closed again.
    if (app.took_command || !app.service.stop_taking_commands()) {
      ctx->send_viewport_command(viewport::CancelClose{});
      return true;
    }
    app.quitting = true;
    if (!app.close_to_tray) (void)app.desktop->post_quit_to_desktop_service();
    return true;
  }
  if (app.close_to_tray && app.service.tray_icon_added) {
    ctx->send_viewport_command(viewport::CancelClose{});
    ctx->send_viewport_command(viewport::Visible{false});
    app.desktop->show_main_window(false);
    save_settings_changed_or_not(app);
    return true;
  }
  return false;
}

void autosave_settings(EditorApp& app, std::chrono::steady_clock::time_point now) {
  if (now < app.last_settings_check || now - app.last_settings_check <= SETTINGS_CHECK_PERIOD) return;
  if (settings_changed(app)) {
    const Settings current = current_settings(app);
    if (auto saved = save_settings(current)) {
      app.saved_settings = current;
      app.settings_file_rejected = false;
    } else {
      app.status_text = std::string(SETTINGS_SAVE_FAILED_PREFIX) + saved.error();
    }
  }
  app.last_settings_check = now;
}

void take_capture_result(EditorApp& app, const SharedGuiContext& ctx) {
  if (!app.capture_rx) return;
  auto received = app.capture_rx->try_recv();
  if (!received) {
    if (received.error() == RecvError::Closed) {
      app.capture_rx.reset();
      enter_editor_layout(app, ctx, true);
      app.status_text = CAPTURE_STOPPED_TEXT;
    }
    return;
  }
  app.capture_rx.reset();
  if (received->result) {
    enter_overlay(app, std::move(*received->result), received->full, ctx, true);
  } else {
    enter_editor_layout(app, ctx, true);
    app.status_text = received->result.error();
  }
}

}  // namespace

void frame_logic(EditorApp& app, const SharedGuiContext& ctx, const FrameInput& input,
                 std::chrono::steady_clock::time_point now) {
  take_update_result(app);

  if (app.first_frame_done && app.show_after_first_frame) {
    app.show_after_first_frame = false;
    // A capture asked for before the window was shown shows it itself, with the picture: shown now, the
    // home screen would be in that picture.
    if (!app.capture_rx) {
      ctx->send_viewport_command(viewport::Visible{true});
      ctx->send_viewport_command(viewport::Focus{});
    }
  }

  // A closed channel (the service window's thread has ended) counts as empty.
  app.took_command = false;
  while (auto command = app.service.commands.try_recv()) {
    handle_command(app, ctx, *command);
    app.took_command = true;
  }

  if (handle_close_request(app, ctx, input)) return;
  autosave_settings(app, now);
  take_capture_result(app, ctx);
}

void after_first_frame(EditorApp& app, const SharedGuiContext& ctx) {
  app.first_frame_done = true;
  if (app.show_after_first_frame) ctx->request_repaint();
}
