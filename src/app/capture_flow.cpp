#include "app/capture_flow.hpp"

#include <system_error>
#include <thread>

#include "base/stop.hpp"

void delayed_capture_worker(Sender<CaptureMessage> sender, std::function<CaptureResult(bool)> capture,
                            std::uint32_t delay, bool cursor, bool full) {
  std::this_thread::sleep_for(std::chrono::seconds(delay) + CAPTURE_SETTLE_TIME);
  CaptureMessage message{capture(cursor), full};
  (void)sender.send(std::move(message));  // no receiver: the app is gone, and so is the need
}

void start_capture(EditorApp& app, const SharedGuiContext& ctx, bool full) {
  if (app.capture_rx) return;
  app.window_pick = false;
  auto [sender, receiver] = make_channel<CaptureMessage>();
  app.capture_rx = std::move(receiver);
  ctx->send_viewport_command(viewport::Visible{false});
  app.desktop->show_main_window(false);
  try {
    std::thread(
        [sender = std::move(sender), ctx, capture = app.desktop->screen_capturer(), delay = app.delay,
         cursor = app.cursor, full]() mutable {
          // A capture that throws drops the sender unsent; the repaint after either way lets the app's next
          // frame see the picture or the closed channel, even with the window hidden.
          run_thread_body([&] { delayed_capture_worker(std::move(sender), std::move(capture), delay, cursor, full); });
          ctx->request_repaint();
        })
        .detach();
  } catch (const std::system_error&) {
    stop("failed to spawn thread");
  }
}

void start_window_capture(EditorApp& app, const SharedGuiContext& ctx) {
  if (app.capture_rx) return;
  start_capture(app, ctx, false);
  app.window_pick = true;
}

void enter_overlay(EditorApp& app, RgbaBuffer picture, bool full, const SharedGuiContext& ctx, bool visible) {
  if (full) {
    if (visible) enter_editor_layout(app, ctx, true);
    set_image(app, std::move(picture), ctx);
    return;
  }
  set_image(app, std::move(picture), ctx);
  // The overlay has no status line: a picture it cannot show would leave a black screen, so the editor
  // layout opens instead, with the upload's text in its status line. A fresh worker's window was opened
  // as the overlay, so it too needs the layout; its first frame's show then makes it visible.
  if (!app.image_texture->uploaded()) {
    enter_editor_layout(app, ctx, visible);
    return;
  }
  app.selection = SelectionDrag{};
  app.picked_window.reset();
  app.overlay_tool = OVERLAY_MOVE_RESIZE;
  app.settings_open = false;
  app.overlay_texture = app.image_texture;
  app.start_monitor = app.desktop->cursor_monitor_rect();
  app.overlay_active = true;
  app.overlay_topmost_pending = true;
  app.drag.active = false;
  app.overlay_notice = {};

  ctx->send_viewport_command(viewport::PixelsPerPoint{1.0f});
  ctx->send_viewport_command(viewport::Decorations{false});
  ctx->send_viewport_command(viewport::AlwaysOnTop{true});
  const ScreenRect screen = app.desktop->virtual_screen_rect();  // read after the two commands above
  ctx->send_viewport_command(viewport::OuterPosition{float(screen.x), float(screen.y)});
  ctx->send_viewport_command(viewport::InnerSize{float(screen.width), float(screen.height)});
  if (visible) {
    ctx->send_viewport_command(viewport::Visible{true});
    ctx->send_viewport_command(viewport::Focus{});
  }
}

void enter_editor_layout(EditorApp& app, const SharedGuiContext& ctx, bool visible) {
  app.overlay_active = false;
  app.selection = SelectionDrag{};
  app.preview.reset();
  app.window_pick = false;
  app.overlay_topmost_pending = false;
  app.overlay_texture.reset();
  app.drag.active = false;

  ctx->send_viewport_command(viewport::PixelsPerPoint{1.0f});
  ctx->send_viewport_command(viewport::Decorations{true});
  ctx->send_viewport_command(viewport::AlwaysOnTop{false});
  ctx->send_viewport_command(viewport::InnerSize{EDITOR_WIDTH, EDITOR_HEIGHT});
  ctx->send_viewport_command(viewport::OuterPosition{EDITOR_X, EDITOR_Y});
  ctx->send_viewport_command(viewport::Visible{visible});
  if (visible) ctx->send_viewport_command(viewport::Focus{});
}

void set_image(EditorApp& app, RgbaBuffer picture, const SharedGuiContext& ctx) {
  app.image = std::move(picture);
  app.undo_stack.clear();
  app.redo_stack.clear();
  app.preview.reset();
  app.drag.active = false;
  app.drag.last.reset();
  app.next_number = 1;
  app.zoom = 1.0f;
  app.status_text = READY_TEXT;
  refresh_texture(app, ctx);
}

void refresh_texture(EditorApp& app, const SharedGuiContext&) {
  // A whole refresh follows a change that may lie anywhere in the picture (undo, redo, a stamp, a new
  // picture): a drag preview can no longer be mended row by row and is copied afresh on its next frame.
  app.preview_rows.reset();
  const RgbaBuffer* source = app.preview ? &*app.preview : app.image ? &*app.image : nullptr;
  if (!source) return;
  if (!app.image_texture) {
    app.image_texture = app.desktop->upload_texture(*source);
  } else {
    app.image_texture->set(*source);
  }
  if (!app.image_texture->uploaded()) app.status_text = UPLOAD_FAILED_TEXT;
  if (app.overlay_active) app.overlay_texture = app.image_texture;
}

void refresh_texture_rows(EditorApp& app, const SharedGuiContext& ctx, RowSpan rows) {
  const RgbaBuffer* source = app.preview ? &*app.preview : app.image ? &*app.image : nullptr;
  if (!source) return;
  if (!app.image_texture) {
    refresh_texture(app, ctx);
    return;
  }
  if (rows.bottom > rows.top) app.image_texture->set_rows(*source, rows.top, rows.bottom);
  if (!app.image_texture->uploaded()) app.status_text = UPLOAD_FAILED_TEXT;
  if (app.overlay_active) app.overlay_texture = app.image_texture;
}
