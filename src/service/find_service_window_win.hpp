#pragma once
#include <windows.h>

#include <cstdint>

// Class names of the two service windows (both titled "Tilmo Kesp Service").
inline constexpr wchar_t desktop_service_class[] = L"TilmoKespService";
inline constexpr wchar_t editor_service_class[] = L"TilmoKespEditorService";

inline constexpr UINT WM_TRAY_NOTIFY = WM_APP + 1;
inline constexpr UINT WM_SET_CAPTURE_KEY = WM_APP + 2;
inline constexpr UINT WM_SERVICE_COMMAND = WM_APP + 3;
inline constexpr UINT WM_UPDATE_READY = WM_APP + 4;
// A service window's answer to a sent WM_SERVICE_COMMAND that it took; 0 means it turned it away.
inline constexpr LRESULT service_command_taken = 1;

// The first top-level window of the desktop (or, with `editor`, the editor) service class, optionally only
// one owned by process `pid`; null when there is none.
HWND find_service_window(bool editor, bool match_pid, std::uint32_t pid);
