#pragma once
// The maker's hosts, set at configure time (TK_UPDATE_HOST, TK_WEB_HOST); every use reads them here.
#include <string_view>

inline constexpr std::string_view update_host = TK_UPDATE_HOST;
inline constexpr std::string_view web_host = TK_WEB_HOST;
