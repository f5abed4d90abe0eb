/*
 * Pins down the service command's wire codes, names and initial words. It also checks the decimal
 * parsing of a focus word, its lookup on the command line, and the FocusTarget value that copies
 * share. Table-driven cases compare each function with hand-written expectations.
 */
#include "service/service_command.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <thread>

#include "service/focus_target.hpp"

namespace {

struct CommandCase {
  ServiceCommand command;
  std::uint64_t wire;
  const char* name;
  const char* initial;
};

// Wire codes differ from enum order: Open is 0 on the wire, and Area, the first enumerator, is 1.
// Quit's initial word is "open", the same as Open's.
constexpr CommandCase command_cases[] = {
    {ServiceCommand::Area, 1, "Area", "area"},      {ServiceCommand::Full, 2, "Full", "full"},
    {ServiceCommand::Window, 3, "Window", "window"}, {ServiceCommand::Open, 0, "Open", "open"},
    {ServiceCommand::Quit, 4, "Quit", "open"},
};

TEST(ServiceCommand, WireCodesNamesAndInitialWords) {
  for (const CommandCase& c : command_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wire_code(c.command), c.wire);
    EXPECT_EQ(command_from_wire(c.wire), c.command);  // the two tables are inverse on 0..4
    EXPECT_EQ(service_command_name(c.command), c.name);
    EXPECT_EQ(initial_word(c.command), c.initial);
    std::ostringstream printed;
    printed << c.command;
    EXPECT_EQ(printed.str(), c.name);
  }
  EXPECT_EQ(static_cast<int>(ServiceCommand::Area), 0);
  EXPECT_EQ(static_cast<int>(ServiceCommand::Quit), 4);
}

TEST(ServiceCommand, LargerWireCodesAreOpen) {
  for (std::uint64_t code : {std::uint64_t(5), std::uint64_t(7), std::uint64_t(255), std::uint64_t(1) << 32,
                             ~std::uint64_t(0)}) {
    // Any code above 4, up to the full 64 bits, reads as Open.
    EXPECT_EQ(command_from_wire(code), ServiceCommand::Open) << code;
  }
}

struct FocusCase {
  const char* word;
  std::uint64_t expected;
};

// Only ASCII digits that fit 64 bits, with at most one leading plus, are accepted. Every failure
// gives 0, the same result as the word "0".
constexpr FocusCase focus_cases[] = {
    {"725", 725},
    {"+725", 725},
    {"007", 7},
    {"0", 0},
    {"18446744073709551615", 18446744073709551615ull},
    {"18446744073709551616", 0},
    {"99999999999999999999", 0},
    {"-5", 0},
    {"+", 0},
    {"-", 0},
    {"", 0},
    {"++5", 0},
    {"12a", 0},
    {"0x1F", 0},
    {"1 2", 0},
    {" 12", 0},
    {"12 ", 0},
    {"\xd9\xa3", 0},  // a non-ASCII digit
};

TEST(ServiceCommand, FocusWordParsing) {
  for (const FocusCase& c : focus_cases) EXPECT_EQ(parse_focus_word(c.word), c.expected) << '"' << c.word << '"';
}

TEST(ServiceCommand, InitialFocusTargetFromTheCommandLine) {
  struct LineCase {
    Args args;
    std::uint64_t expected;
  };
  // Only the exact word --return-focus counts, and its value is the next word. The first
  // occurrence decides, even when its value fails to parse.
  const LineCase cases[] = {
      {{"tk.exe", "--editor-worker", "--initial", "area", "--return-focus", "725"}, 725},
      {{"tk.exe", "--return-focus", "0"}, 0},
      {{"tk.exe", "--return-focus"}, 0},                          // no word after it
      {{"tk.exe", "--return-focus=5"}, 0},                        // only part of a longer word
      {{"tk.exe", "--return-focus", "12a", "--return-focus", "9"}, 0},  // the first occurrence decides
      {{"tk.exe", "--return-focus", "--return-focus", "9"}, 0},
      {{"--return-focus", "31"}, 31},                             // the program's name is a word too
      {{"tk.exe"}, 0},
      {{}, 0},
  };
  for (const LineCase& c : cases) {
    std::string line;
    for (const auto& w : c.args) line += w + " ";
    EXPECT_EQ(initial_focus_target(c.args), c.expected) << line;
  }
}

TEST(FocusTarget, CopiesShareOneWord) {
  FocusTarget a(725);
  // Copies share one stored value, so setting b changes a. A separately constructed target starts
  // at 0 and stays apart.
  FocusTarget b = a;
  EXPECT_EQ(b.get(), 725u);
  b.set(~std::uint64_t(0));  // the whole 64 bits travel
  EXPECT_EQ(a.get(), ~std::uint64_t(0));
  FocusTarget separate;
  EXPECT_EQ(separate.get(), 0u);
  separate.set(1);
  EXPECT_EQ(a.get(), ~std::uint64_t(0));

  // A copy set on another thread is seen by the original once the thread is joined.
  std::thread writer([c = a]() mutable { c.set(42); });
  writer.join();
  EXPECT_EQ(a.get(), 42u);
}

}  // namespace
