// --update-probe [report path]: one real check, then the report when a path follows the word.
#include <windows.h>

#include <string>

#include "main/roles_win.hpp"
#include "base/stop.hpp"
#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "updates/check_win.hpp"
#include "updates/probe_report.hpp"

namespace {

// Creates or truncates the file; missing folders are not created.
void write_report(const std::string& path, const std::string& text) {
  UniqueKernelHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    stop("update report " + path + ": " + system_error_text(GetLastError()));
  }
  DWORD written = 0;
  if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size())
    stop("update report " + path + ": " + system_error_text(GetLastError()));
}

}  // namespace

void run_update_probe(const Args& args) {
  // A failed check is a result too: it is reported, never a failure of the probe.
  const Cache cache = check_for_update();
  const auto path = word_after(args, "--update-probe");
  if (!path) return;
  write_report(*path, update_probe_report(cache));
}
