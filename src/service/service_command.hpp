#pragma once
// The command vocabulary of the system and its fixed numbers between processes.
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "base/args.hpp"

enum class ServiceCommand : std::uint8_t { Area = 0, Full = 1, Window = 2, Open = 3, Quit = 4 };

// The wParam of WM_SERVICE_COMMAND: Open 0, Area 1, Full 2, Window 3, Quit 4.
std::uint64_t wire_code(ServiceCommand command);
// The receiver's reading of a wParam: 0 to 4 as above, any larger value Open.
ServiceCommand command_from_wire(std::uint64_t code);

// "Area", "Full", "Window", "Open", "Quit".
std::string_view service_command_name(ServiceCommand command);
std::ostream& operator<<(std::ostream& out, ServiceCommand command);

// The `--initial` word a new worker gets for the command: "area", "full", "window", and "open" for Open
// and Quit.
std::string_view initial_word(ServiceCommand command);

// A window handle written as an unsigned decimal: one optional leading '+', then digits only, fitting 64
// bits; anything else is 0 (none).
std::uint64_t parse_focus_word(std::string_view word);
// The initial focus target of a process: the word after the first exact `--return-focus`, parsed as above.
std::uint64_t initial_focus_target(const Args& args);
