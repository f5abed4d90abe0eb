/*
 * Maps ServiceCommand to and from the numbers carried in WM_SERVICE_COMMAND, names it for streams
 * and worker arguments, and reads a focus window handle from the command line. The wire codes
 * differ from the enum's own values (Open is 0 on the wire but 3 in the enum), so a wParam must
 * always go through wire_code and command_from_wire, never a cast.
 */
#include "service/service_command.hpp"

#include <limits>
#include <ostream>

std::uint64_t wire_code(ServiceCommand command) {
  switch (command) {
    case ServiceCommand::Open: return 0;
    case ServiceCommand::Area: return 1;
    case ServiceCommand::Full: return 2;
    case ServiceCommand::Window: return 3;
    case ServiceCommand::Quit: return 4;
  }
  return 0;
}

// Unknown codes are read as Open rather than turned away.
ServiceCommand command_from_wire(std::uint64_t code) {
  switch (code) {
    case 1: return ServiceCommand::Area;
    case 2: return ServiceCommand::Full;
    case 3: return ServiceCommand::Window;
    case 4: return ServiceCommand::Quit;
    default: return ServiceCommand::Open;
  }
}

std::string_view service_command_name(ServiceCommand command) {
  switch (command) {
    case ServiceCommand::Area: return "Area";
    case ServiceCommand::Full: return "Full";
    case ServiceCommand::Window: return "Window";
    case ServiceCommand::Open: return "Open";
    case ServiceCommand::Quit: return "Quit";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, ServiceCommand command) { return out << service_command_name(command); }

std::string_view initial_word(ServiceCommand command) {
  switch (command) {
    case ServiceCommand::Area: return "area";
    case ServiceCommand::Full: return "full";
    case ServiceCommand::Window: return "window";
    case ServiceCommand::Open:
    case ServiceCommand::Quit: return "open";
  }
  return "open";
}

std::uint64_t parse_focus_word(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return 0;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return 0;
    const auto digit = std::uint64_t(c - '0');
    // Tests value * 10 + digit <= max without overflowing: for "18446744073709551616" the value
    // 1844674407370955161 meets digit 6, (max - 6) / 10 is 1844674407370955160, so it returns 0.
    if (value > (max - digit) / 10) return 0;  // would not fit 64 bits
    value = value * 10 + digit;
  }
  return value;
}

std::uint64_t initial_focus_target(const Args& args) {
  const auto word = word_after(args, "--return-focus");
  return word ? parse_focus_word(*word) : 0;
}
