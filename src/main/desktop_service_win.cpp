#include <windows.h>

#include <string>

#include "main/roles_win.hpp"
#include "native/text_win.hpp"
#include "service/desktop_service_win.hpp"

namespace {

// The desktop service's operating-system error as main's error: the code and the system's message.
std::string box_service_error(OsError error) {
  return "Windows error " + std::to_string(error.code) + ": " + system_error_text(error.code);
}

}  // namespace

RoleResult run_desktop_role(const Args& args) {
  const SingleInstance instance = acquire_single_instance();
  if (!instance.first) return {};
  const auto result = run_desktop_service(args);
  // Released before main reports anything, on success and on failure alike.
  CloseHandle(instance.mutex);
  if (!result) return std::unexpected(box_service_error(result.error()));
  return {};
}
