/*
 * Reads the worker's start-up mode word from the command line and decides, from the start-up
 * capture, which form the window first opens in.
 */
#include "app/initial_capture.hpp"

std::optional<std::string> arg_after_initial(const Args& args) { return word_after(args, "--initial"); }

std::optional<ServiceCommand> parse_initial_mode(std::string_view word) {
  if (word == "area") return ServiceCommand::Area;
  if (word == "full") return ServiceCommand::Full;
  if (word == "window") return ServiceCommand::Window;
  return std::nullopt;
}

bool opens_in_overlay_form(const std::optional<InitialCapture>& initial) {
  // A failed capture, or a Full one, opens in the ordinary window.
  return initial && initial->result.has_value() && initial->mode != ServiceCommand::Full;
}
