#pragma once
// The command line as UTF-8 words, the program's name first, and the word tests every Part uses.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Args = std::vector<std::string>;

// Exact match anywhere on the line (the program's name included).
bool has_word(const Args& args, std::string_view word);
// The word right after the first word equal to `word`, if there is one.
std::optional<std::string> word_after(const Args& args, std::string_view word);

enum class Role { UpdateProbe, InteractionProbe, ServiceProbe, ClipboardProbe, CaptureProbe, Quit, EditorWorker,
                  DesktopService };

// The seven role words in the order they are tested; the first present decides the role.
Role select_role(const Args& args);

// The process's argument list, as main received it (set once by main).
const Args& process_args();
void set_process_args(Args args);

bool is_interaction_probe();
