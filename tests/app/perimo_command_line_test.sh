#!/bin/sh
# The built window program on its command line: help and version with no display, a usage error,
# and one line instead of an abort where there is no display.  Usage: perimo_command_line_test.sh PERIMO
set -u
perimo="$1"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
check() { # expected-code description command...
    expected="$1" what="$2"
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$out" 2>"$err"
    code=$?
    if [ "$code" -ne "$expected" ]; then
        echo "FAILED: $what: exit $code, expected $expected"; cat "$out" "$err"; failed=1
    fi
}
check 0 "--help" "$perimo" --help
grep -q "temp.te_" "$out" || { echo "FAILED: --help names no folder"; failed=1; }
check 0 "--version" "$perimo" --version
grep -Eq "^ペリモ [0-9]+\.[0-9]+\.[0-9]+$" "$out" || { echo "FAILED: --version printed: $(cat "$out")"; failed=1; }
check 2 "unknown option" "$perimo" --bogus
check 1 "no display" "$perimo"
[ "$(wc -l <"$err")" -eq 1 ] && grep -q "xvfb-run -a" "$err" || { echo "FAILED: no display:"; cat "$err"; failed=1; }
check 1 "a display that cannot be opened" "$perimo" -platform xcb -display :97531
grep -q "xvfb-run -a" "$err" || { echo "FAILED: unreachable display:"; cat "$err"; failed=1; }
[ "$failed" -eq 0 ] && echo "command line: all checks passed"
exit "$failed"
