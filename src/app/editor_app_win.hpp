#pragma once
// The editor app in the window host: its desktop made of Win32 and the host's textures, and the app
// object the GUI event loop drives (frame_logic, then frame_ui).
#include <memory>
#include <optional>

#include "app/editor_app.hpp"
#include "app/initial_capture.hpp"
#include "service/service_handle_win.hpp"
#include "host/gui_host_win.hpp"

// The desktop of a process that runs the window host (the worker's window, or the probe's headless runner).
std::unique_ptr<EditorDesktop> make_win_desktop(GuiHost& host);

class EditorWorkerApp : public App {
 public:
  explicit EditorWorkerApp(std::unique_ptr<EditorApp> app) : app_(std::move(app)) {}
  void frame_logic(GuiHost& host) override;
  void frame_ui(GuiHost& host) override;
  EditorApp& app() { return *app_; }

 private:
  std::unique_ptr<EditorApp> app_;
};

// The app creator's body: the app record, then the start-up capture (an error becomes the status text,
// a picture waits for the first frame).
std::unique_ptr<App> create_editor_app(GuiHost& host, std::optional<InitialCapture> initial);
