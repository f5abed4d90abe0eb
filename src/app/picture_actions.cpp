#include "app/picture_actions.hpp"

#include "app/capture_flow.hpp"
#include "app/captures.hpp"
#include "app/image_decode.hpp"
#include "app/picture_files.hpp"
#include "capture/selection_mapping.hpp"
#include "base/args.hpp"
#include "native/clipboard_payload.hpp"

void copy_image(EditorApp& app, const SharedGuiContext& ctx) {
  std::optional<RgbaBuffer> cropped;
  if (app.overlay_active) {
    cropped = crop_to_selection(app.image, app.overlay_rect, app.selection);
    if (!cropped) return;
  } else if (!app.image) {
    return;
  }
  const RgbaBuffer& source = cropped ? *cropped : *app.image;
  const std::filesystem::path path = captures_dir() / copy_file_name(app.desktop->system_time_filetime());
  if (auto copied = app.desktop->copy_to_clipboard(source, path, app.terminal, app.wsl); !copied) {
    app.status_text = copied.error();
    // The overlay has no status line: its header shows the failure where the user is looking.
    if (app.overlay_active) app.overlay_notice = {copied.error()};
    return;
  }

  const bool probe = is_interaction_probe();
  // A worker that hides after the copy ends, unless a command came first or a capture is on its way.
  const bool ending = app.hide_after_copy && !probe && end_worker_now(app);
  if (app.overlay_active) {
    if (ending) {
      app.overlay_active = false;  // the window is about to be hidden and closed
    } else {
      enter_editor_layout(app, ctx, !app.hide_after_copy);
      set_image(app, std::move(*cropped), ctx);
    }
  }
  app.status_text = app.terminal ? COPIED_WITH_FILE_TEXT : COPIED_TEXT;
  if (app.terminal) {
    app.saved_captures.insert(app.saved_captures.begin(), path);
    if (app.saved_captures.size() > SAVED_CAPTURES_LIMIT) app.saved_captures.resize(SAVED_CAPTURES_LIMIT);
  }
  if (app.hide_after_copy && !probe) {
    ctx->send_viewport_command(viewport::Visible{false});
    app.desktop->return_focus(app.service.focus);
    if (ending) {
      app.quitting = true;
      ctx->send_viewport_command(viewport::Close{});
    }
  }
  // After every copy, changed or not; a failure is not reported here.
  if (!probe) save_settings_changed_or_not(app);
}

void save_image(EditorApp& app) {
  if (!app.image) return;
  const auto chosen = app.desktop->save_file_dialog();
  if (!chosen) {
    app.status_text = chosen.error();
    return;
  }
  const std::optional<std::filesystem::path>& path = *chosen;
  if (!path) return;
  auto bytes = encode_for_save(*app.image, save_format(*path));
  if (!bytes) {
    app.status_text = bytes.error();
    return;
  }
  if (auto written = app.desktop->write_file(*path, *bytes); !written) {
    app.status_text = written.error();
    return;
  }
  // The library's own UTF-8 conversion throws on a name with an unpaired surrogate, which Windows allows.
  app.status_text = std::string(SAVED_PREFIX) + path_text(*path);
}

void open_image_dialog(EditorApp& app, const SharedGuiContext& ctx) {
  if (const auto path = app.desktop->open_file_dialog()) load_image_file(app, *path, ctx);
}

void load_image_file(EditorApp& app, const std::filesystem::path& path, const SharedGuiContext& ctx) {
  auto source = app.desktop->open_file(path);
  if (!source) {
    app.status_text = source.error();
    return;
  }
  auto picture = app.desktop->decode_picture(**source);
  if (!picture) {
    app.status_text = picture.error();
    return;
  }
  set_image(app, std::move(*picture), ctx);
}

void save_selection(EditorApp& app, const SharedGuiContext& ctx) {
  auto cropped = crop_to_selection(app.image, app.overlay_rect, app.selection);
  if (!cropped) return;
  enter_editor_layout(app, ctx, true);
  set_image(app, std::move(*cropped), ctx);
  app.desktop->show_main_window(false);
  save_image(app);
  app.desktop->show_main_window(true);
}

void open_selection_in_editor(EditorApp& app, const SharedGuiContext& ctx) {
  auto cropped = crop_to_selection(app.image, app.overlay_rect, app.selection);
  if (!cropped) return;
  enter_editor_layout(app, ctx, true);
  set_image(app, std::move(*cropped), ctx);
}

void cancel_capture(EditorApp& app, const SharedGuiContext& ctx) {
  enter_editor_layout(app, ctx, false);
  app.image.reset();
  app.image_texture.reset();
  app.undo_stack.clear();
  app.redo_stack.clear();
  // Decided before the window hides: a command that came first, or a capture on its way, is carried
  // out by this worker.
  const bool ending = end_worker_now(app);
  app.desktop->return_focus(app.service.focus);
  if (ending) {
    app.quitting = true;
    ctx->send_viewport_command(viewport::Close{});
  }
}
