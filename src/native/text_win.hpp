#pragma once
#include <string>
#include <string_view>

// UTF-8 to UTF-16 with one terminating 0 unit kept inside the string's buffer (c_str()), the form in which
// every text reaches Win32. Invalid UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD, so it equals no ASCII word.
std::string to_utf8(std::wstring_view text);
// The system's message text for a Win32 error code, in UTF-8, without the trailing line break.
std::string system_error_text(unsigned long code);
