// --service-probe: a desktop-mode service window with its tray icon and hotkeys, one command through it
// and two capture-key changes. The first failed check stops (exit 101); the handle is dropped while the
// stop unwinds, so the tray icon and the hotkeys are gone before the process ends.
#include <chrono>
#include <memory>
#include <string>

#include "main/roles_win.hpp"
#include "base/stop.hpp"
#include "service/service_handle_win.hpp"

void run_service_probe(const Args&) {
  ServiceHandle service = start_service(std::make_shared<GuiContext>(), true, CaptureKey::PrintScreen, false);
  check(service.tray_icon_added, "tray registration failed");
  check(service.capture_hotkey_ok && service.fullscreen_hotkey_ok,
        "capture hotkey registration failed (close other Tilmo Kesp instances before this probe)");
  check(service.probe(), "assertion failed: service.probe()");

  const auto event = service.commands.recv_for(std::chrono::seconds(2));
  if (!event) stop(std::string("service event: ") + (event.error() == RecvError::Closed ? "closed channel" : "time-out"));
  if (*event != ServiceCommand::Area) {
    stop("assertion failed: command == Area (received " + std::string(service_command_name(*event)) +
         ", expected Area)");
  }

  service.set_capture_key(CaptureKey::F8);
  check(service.capture_hotkey_ok && service.backup_hotkey_ok, "hotkey reconfiguration failed");
  service.set_capture_key(CaptureKey::PrintScreen);
  check(service.capture_hotkey_ok, "Print Screen registration failed after reconfiguration");
}
