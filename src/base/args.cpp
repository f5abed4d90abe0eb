/*
 * Answers questions about the command line: exact-word tests, the role the process plays, and a
 * process-wide argument list kept in a function-local static that main fills.
 */
#include "base/args.hpp"

#include <algorithm>
#include <array>
#include <utility>

bool has_word(const Args& args, std::string_view word) {
  return std::ranges::any_of(args, [&](const std::string& a) { return a == word; });
}

std::optional<std::string> word_after(const Args& args, std::string_view word) {
  auto it = std::ranges::find(args, word);
  // Nothing when the word is absent or is the last one; for {"app", "--out"} and "--out" the
  // result is empty.
  if (it == args.end() || std::next(it) == args.end()) return std::nullopt;
  return *std::next(it);
}

Role select_role(const Args& args) {
  // The table's order is the priority. With both --quit and --editor-worker present, Quit wins;
  // with no role word, the process is the desktop service.
  static constexpr std::array<std::pair<std::string_view, Role>, 7> table{{
      {"--update-probe", Role::UpdateProbe},
      {"--interaction-probe", Role::InteractionProbe},
      {"--service-probe", Role::ServiceProbe},
      {"--clipboard-probe", Role::ClipboardProbe},
      {"--capture-probe", Role::CaptureProbe},
      {"--quit", Role::Quit},
      {"--editor-worker", Role::EditorWorker},
  }};
  for (const auto& [word, role] : table)
    if (has_word(args, word)) return role;
  return Role::DesktopService;
}

namespace {
Args& stored_args() {
  static Args args;
  return args;
}
}  // namespace

const Args& process_args() { return stored_args(); }
void set_process_args(Args args) { stored_args() = std::move(args); }

// Rescans the list at every call on purpose: the probe switch is never cached.
bool is_interaction_probe() { return has_word(process_args(), "--interaction-probe"); }
