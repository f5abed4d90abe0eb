#pragma once
// Paths the harness passes in Unix form, as Windows paths (Wine maps / to drive Z:).
#include <cstdlib>
#include <string>

inline std::wstring unix_to_windows_path(const char* unix_path) {
  std::wstring out = L"Z:";
  for (const char* p = unix_path; *p; ++p) out += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
  return out;
}

inline std::wstring env_path(const char* name) {
  const char* v = std::getenv(name);
  return v ? unix_to_windows_path(v) : std::wstring();
}
