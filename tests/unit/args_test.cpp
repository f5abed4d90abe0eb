/*
 * Checks the argument helpers: select_role turns an argument list into a Role, word_after reads
 * the word that follows a flag, and is_interaction_probe reads the process-wide list that
 * set_process_args replaces. The role table shows three rules. Words match whole and
 * case-sensitively. When several role words appear, the one ranked first in select_role's own
 * table wins whatever their order. With no match the role is DesktopService. The last test puts
 * the saved process list back so later tests see it unchanged.
 */
#include "base/args.hpp"

#include <gtest/gtest.h>

namespace {

struct RoleCase {
  Args args;
  Role role;
};

class SelectRole : public testing::TestWithParam<RoleCase> {};

TEST_P(SelectRole, FirstWordInTableOrderWins) { EXPECT_EQ(select_role(GetParam().args), GetParam().role); }

// Rows that list two role words in either order show the table's ranking: UpdateProbe outranks
// Quit, ServiceProbe and InteractionProbe outrank EditorWorker, and ClipboardProbe outranks
// CaptureProbe.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectRole,
    testing::Values(RoleCase{{"TilmoKesp.exe"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "--background"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "--QUIT"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "--quit=1"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "--quitx"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "-quit"}, Role::DesktopService},
                    RoleCase{{"TilmoKesp.exe", "--quit"}, Role::Quit},
                    RoleCase{{"TilmoKesp.exe", "--quit", "--update-probe"}, Role::UpdateProbe},
                    RoleCase{{"TilmoKesp.exe", "--update-probe", "--quit"}, Role::UpdateProbe},
                    RoleCase{{"TilmoKesp.exe", "--editor-worker", "--service-probe"}, Role::ServiceProbe},
                    RoleCase{{"TilmoKesp.exe", "--capture-probe", "--clipboard-probe"}, Role::ClipboardProbe},
                    RoleCase{{"TilmoKesp.exe", "--terminal", "--clipboard-probe"}, Role::ClipboardProbe},
                    RoleCase{{"TilmoKesp.exe", "--editor-worker", "--initial", "area"}, Role::EditorWorker},
                    RoleCase{{"TilmoKesp.exe", "--editor-worker", "--interaction-probe"}, Role::InteractionProbe},
                    // The program's own name takes part in the word tests too.
                    RoleCase{{"--capture-probe"}, Role::CaptureProbe},
                    // A word that is not valid text never matches (the entry turns it into U+FFFD).
                    RoleCase{{"x", "--qu\xEF\xBF\xBDit", "\xFF\xFE"}, Role::DesktopService}));

TEST(WordAfter, TakesTheWordAfterTheFirstMatch) {
  const Args args{"p", "--update-probe", "report.json", "--update-probe", "other"};
  EXPECT_EQ(word_after(args, "--update-probe"), "report.json");
  // A flag in last place has no following word, so the result is nullopt, just as for a missing
  // flag.
  EXPECT_EQ(word_after({"p", "--update-probe"}, "--update-probe"), std::nullopt);
  EXPECT_EQ(word_after({"p"}, "--update-probe"), std::nullopt);
}

TEST(InteractionProbe, RescansTheArgumentListAtEveryCall) {
  const Args saved = process_args();
  set_process_args({"p", "--interaction-probe"});
  EXPECT_TRUE(is_interaction_probe());
  set_process_args({"p", "--interaction-probe=1"});
  // Only the exact word counts, so the =1 form reads as no probe.
  EXPECT_FALSE(is_interaction_probe());
  set_process_args(saved);
}

}  // namespace
