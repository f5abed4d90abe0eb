#!/usr/bin/env bash
# The process entry as a shell sees it: exit codes, the "Error: " line, nothing ever on stdout.
source "$TK_SRC/tests/support/wine_lib.sh"
work=$TK_TEST_TMP

# --quit with no desktop service: success, silent.
run_exe "$work" --quit
expect_eq "$rc" 0 "--quit exit code"
expect_eq "$out" "" "--quit stdout"
expect_eq "$err" "" "--quit stderr"

# Words that are no valid text, or no role word, never stop the process: --quit still decides.
run_exe "$work" $'\xff\xfe' --quit $'caf\xe9' --QUIT=1
expect_eq "$rc" 0 "--quit among odd words"
expect_eq "$out$err" "" "--quit among odd words output"

finish
