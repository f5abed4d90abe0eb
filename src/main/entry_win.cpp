// The process entry: DPI awareness first, then the role of the first role word on the line.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "base/args.hpp"
#include "main/roles_win.hpp"
#include "base/stop.hpp"
#include "native/geometry_win.hpp"
#include "native/text_win.hpp"
#include "service/service_handle_win.hpp"

namespace {

Args read_args(int argc, wchar_t** argv) {
  Args args;
  for (int i = 0; i < argc; ++i) args.push_back(to_utf8(argv[i]));
  return args;
}

void write_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void run_quit_command() {
  // Whether the post lands is not our concern, nor do we wait for the service.
  post_to_service(ServiceCommand::Quit);
}

RoleResult run_role(const Args& args) {
  switch (select_role(args)) {
    case Role::UpdateProbe: run_update_probe(args); return {};
    case Role::InteractionProbe: run_interaction_probe(args); return {};
    case Role::ServiceProbe: run_service_probe(args); return {};
    case Role::ClipboardProbe: run_clipboard_probe(args); return {};
    case Role::CaptureProbe: run_capture_probe(args); return {};
    case Role::Quit: run_quit_command(); return {};
    case Role::EditorWorker: return run_editor_worker(args);
    case Role::DesktopService: return run_desktop_role(args);
  }
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything else; when it fails the process keeps the awareness it has.
  enable_dpi_awareness();
  set_process_args(read_args(argc, argv));
  int code = 0;
  try {
    const RoleResult result = run_role(process_args());
    if (!result) {
      write_stderr("Error: " + result.error() + "\n");
      code = 1;
    }
  } catch (const Stop& s) {
    // Everything below main has unwound by now (a probe's service handle included).
    write_stop_message(s.what());
    code = EXIT_STOPPED;
  } catch (const std::exception& e) {
    write_stop_message(e.what());
    code = EXIT_STOPPED;
  }
  return code;
}
