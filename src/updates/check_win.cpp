#include "updates/check_win.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <expected>
#include <string>

#include "native/handles_win.hpp"
#include "native/text_win.hpp"
#include "updates/body.hpp"
#include "updates/hosts.hpp"
#include "updates/texts.hpp"
#include "updates/version.hpp"

namespace {

struct InternetTraits {
  static HINTERNET invalid() { return nullptr; }
  static void close(HINTERNET h) { WinHttpCloseHandle(h); }
};
using UniqueInternet = UniqueHandle<HINTERNET, InternetTraits>;

constexpr wchar_t release_path[] = L"/tilmo-kesp/latest.json";
constexpr int timeout_ms = 5000;
static_assert(tls12_and_tls13 == (WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3));
static_assert(tls12_only == WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2);

using Fetch = std::expected<Release, std::string>;

std::unexpected<std::string> failure(std::string_view text) { return std::unexpected(std::string(text)); }

bool set_dword_option(HINTERNET handle, DWORD option, DWORD value) {
  return WinHttpSetOption(handle, option, &value, sizeof value) != FALSE;
}

std::expected<std::string, std::string> read_body(HINTERNET request) {
  BodyReader reader(BodyReader::Clock::now());
  std::array<char, read_chunk_size> buffer;
  while (true) {
    // Ask for no more than has arrived: a read may otherwise wait until its buffer is full, and a server
    // that trickles bytes would then hold the check far beyond the 20 s.
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) return failure(update_text::download_failed);
    const DWORD want = available == 0 ? static_cast<DWORD>(buffer.size())
                                      : std::min(available, static_cast<DWORD>(buffer.size()));
    buffer.fill(0);
    DWORD got = 0;
    if (!WinHttpReadData(request, buffer.data(), want, &got)) return failure(update_text::download_failed);
    if (got == 0) return reader.body();
    if (const auto refused = reader.take(std::string_view(buffer.data(), got), BodyReader::Clock::now()))
      return failure(*refused);
  }
}

// The request itself. The handles close request, connection, session (reverse declaration order) on
// every path, after the body has been judged.
Fetch fetch_release(const CheckCalls& calls) {
  const std::string agent = "TilmoKesp/" + std::string(CURRENT_VERSION);
  UniqueInternet session(WinHttpOpen(to_wide(agent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return failure(update_text::connect_failed);
  // Wine's WinHTTP waits for the response's headers under a time-out of its own, endless by default,
  // where Windows takes the receive time-out: set to the same 5 s, a silent server cannot hold the check.
  if (!WinHttpSetTimeouts(session.get(), timeout_ms, timeout_ms, timeout_ms, timeout_ms) ||
      !set_dword_option(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, timeout_ms))
    return failure(update_text::timeouts_failed);
  // Windows 10's WinHTTP refuses the TLS 1.3 bit (ERROR_INVALID_PARAMETER) though it speaks TLS 1.2.
  if (!calls.set_secure_protocols(session.get(), tls12_and_tls13) &&
      !calls.set_secure_protocols(session.get(), tls12_only))
    return failure(update_text::secure_failed);

  UniqueInternet connection(WinHttpConnect(session.get(), to_wide(update_host).c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0));
  if (!connection) return failure(update_text::connect_failed);

  UniqueInternet request(WinHttpOpenRequest(connection.get(), L"GET", release_path, nullptr, WINHTTP_NO_REFERER,
                                            WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
  if (!request) return failure(update_text::connect_failed);
  // Never follow a redirect, never send the user's logon credentials.
  if (!set_dword_option(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, WINHTTP_OPTION_REDIRECT_POLICY_NEVER) ||
      !set_dword_option(request.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH))
    return failure(update_text::policies_failed);

  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr))
    return failure(update_text::unreachable);

  DWORD status = 0;
  DWORD length = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &length, WINHTTP_NO_HEADER_INDEX) ||
      status != 200)
    return failure(update_text::no_answer);

  const auto body = read_body(request.get());
  if (!body) return std::unexpected(body.error());
  return parse_release(*body);
}

}  // namespace

const CheckCalls& system_check_calls() {
  static const CheckCalls calls{[](void* session, std::uint32_t protocols) {
    return set_dword_option(static_cast<HINTERNET>(session), WINHTTP_OPTION_SECURE_PROTOCOLS, protocols);
  }};
  return calls;
}

Cache check_for_update(const CheckCalls& calls) {
  Cache cache = load_cache();
  // The attempt counts from here, whatever its outcome: the once-a-day rule starts after failures too.
  cache.checked = unix_now();
  if (auto release = fetch_release(calls)) {
    cache.release = std::move(*release);
    cache.error.reset();
  } else {
    cache.error = std::move(release.error());
  }
  save_cache(cache);
  return cache;
}
