#pragma once
// The worker's start-up capture, taken before any window of the process exists.
#include <optional>
#include <string>
#include <string_view>

#include "base/args.hpp"
#include "native/rgba_buffer.hpp"
#include "service/service_command.hpp"

struct InitialCapture {
  CaptureResult result;
  ServiceCommand mode = ServiceCommand::Area;  // Area, Full or Window
};

// The argument right after the first `--initial`; none when there is no `--initial` or it is the last.
std::optional<std::string> arg_after_initial(const Args& args);
// "area", "full", "window" (exactly, case-sensitive); any other word is no mode.
std::optional<ServiceCommand> parse_initial_mode(std::string_view word);
// The window opens borderless and topmost over the virtual screen: a picture was captured, not for Full.
bool opens_in_overlay_form(const std::optional<InitialCapture>& initial);
