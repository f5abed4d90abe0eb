/*
 * Owns the caller's side of a service window: start_service spawns the window thread, blocks on a
 * one-slot status channel for its start report and copies it into the handle. The handle keeps the
 * command receiver and a FocusTarget whose atomic word the window thread shares. A move nulls the
 * source's window, so only the new owner posts WM_CLOSE; destruction closes the window and joins
 * its thread. post_to_service instead reaches a desktop service window by message, in any process.
 */
#include "service/service_handle_win.hpp"

#include <functional>
#include <system_error>
#include <utility>

#include "base/args.hpp"
#include "base/stop.hpp"
#include "service/find_service_window_win.hpp"
#include "service/service_window_win.hpp"

ServiceHandle::ServiceHandle(ServiceHandle&& other) noexcept
    : commands(std::move(other.commands)),
      focus(other.focus),
      window(std::exchange(other.window, nullptr)),
      thread(std::move(other.thread)),
      editor(other.editor),
      capture_hotkey_ok(other.capture_hotkey_ok),
      fullscreen_hotkey_ok(other.fullscreen_hotkey_ok),
      tray_icon_added(other.tray_icon_added),
      backup_hotkey_ok(other.backup_hotkey_ok) {}

ServiceHandle& ServiceHandle::operator=(ServiceHandle&& other) noexcept {
  if (this != &other) {
    drop();
    commands = std::move(other.commands);
    focus = other.focus;
    window = std::exchange(other.window, nullptr);
    thread = std::move(other.thread);
    editor = other.editor;
    capture_hotkey_ok = other.capture_hotkey_ok;
    fullscreen_hotkey_ok = other.fullscreen_hotkey_ok;
    tray_icon_added = other.tray_icon_added;
    backup_hotkey_ok = other.backup_hotkey_ok;
  }
  return *this;
}

ServiceHandle::~ServiceHandle() { drop(); }

void ServiceHandle::drop() {
  // WM_CLOSE makes the window thread destroy its window and leave its message loop, which is what
  // lets the join below return.
  if (window) PostMessageW(std::exchange(window, nullptr), WM_CLOSE, 0, 0);
  // The thread body swallows its own failures, so joining cannot throw from there.
  if (thread.joinable()) thread.join();
}

void ServiceHandle::set_capture_key(CaptureKey capture_key) {
  // Bit 1 of the reply is the capture hotkey and bit 2 the backup: a reply of 3 sets both flags, 1
  // only capture_hotkey_ok.
  const LRESULT reply = window ? SendMessageW(window, WM_SET_CAPTURE_KEY, WPARAM(capture_key), 0) : 0;
  capture_hotkey_ok = (reply & 1) != 0;
  backup_hotkey_ok = (reply & 2) != 0;
}

bool ServiceHandle::probe() {
  // A null window would post to this thread's own queue and "succeed".
  return window && PostMessageW(window, WM_HOTKEY, capture_hotkey_id, 0) != 0;
}

ServiceHandle start_service(SharedGuiContext ctx, bool background, CaptureKey capture_key, bool editor,
                            const TrayCalls& tray) {
  auto [command_sender, command_receiver] = make_channel<ServiceCommand>();
  auto [status_sender, status_receiver] = make_channel<ServiceStartStatus>(1);
  ServiceHandle handle;
  handle.commands = std::move(command_receiver);
  // The focus target starts from this process's --return-focus word, and the thread gets a copy
  // sharing the same atomic word.
  handle.focus = FocusTarget(initial_focus_target(process_args()));
  handle.editor = editor;
  try {
    handle.thread = std::thread(service_window_thread, std::move(command_sender), std::move(status_sender),
                                std::move(ctx), handle.focus, editor, background, capture_key,
                                handle.tray_icon_added, std::cref(tray));
  } catch (const std::system_error&) {
    stop("failed to spawn thread");
  }
  // If the thread ended without reporting, the closed channel yields no value and the default
  // status leaves the window null and every flag false.
  const ServiceStartStatus status = status_receiver.recv().value_or(ServiceStartStatus{});
  handle.window = status.window;
  handle.capture_hotkey_ok = status.capture_hotkey_ok;
  handle.fullscreen_hotkey_ok = status.fullscreen_hotkey_ok;
  handle.tray_icon_added.set(status.tray_icon_added);
  handle.backup_hotkey_ok = status.backup_hotkey_ok;
  return handle;
}

bool post_to_service(ServiceCommand command) {
  HWND window = find_service_window(false, false, 0);
  return window && PostMessageW(window, WM_SERVICE_COMMAND, WPARAM(wire_code(command)), 0) != 0;
}
