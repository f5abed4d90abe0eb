#pragma once
// One HTTPS check of the update server; its outcome is stored in updates.json and returned.
#include <cstdint>
#include <functional>

#include "updates/cache.hpp"

// TLS 1.2 and 1.3, or TLS 1.2 alone: WinHTTP before Windows 11 refuses the TLS 1.3 bit.
inline constexpr std::uint32_t tls12_and_tls13 = 0x2800;
inline constexpr std::uint32_t tls12_only = 0x800;

// The system call behind the choice of TLS versions: WinHttpSetOption(WINHTTP_OPTION_SECURE_PROTOCOLS)
// on the session, true when taken. Wine's WinHTTP takes flags that Windows 10 refuses, so tests put a
// stricter system in front of it.
struct CheckCalls {
  std::function<bool(void* session, std::uint32_t protocols)> set_secure_protocols;
};
const CheckCalls& system_check_calls();

// Blocks for as long as the request takes (bounded by its time-outs and limits); never on a GUI thread.
Cache check_for_update(const CheckCalls& calls = system_check_calls());
