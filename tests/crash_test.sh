#!/usr/bin/env bash
# A program that crashes fails every time, run through a command as the
# scripts run the Windows programs: three runs each end with status 5 (an
# access violation, 0xC0000005, as a byte) and write nothing.
#     crash_test.sh PROGRAM...   (the program's command: an emulator and its
#                                words may come first)
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
# Runs the command given; it must end with status 5 and write nothing.
crashes() {
    "$@" >"$work/out" 2>/dev/null
    local status=$?
    [ "$status" = 5 ] && [ ! -s "$work/out" ] || { echo "status $status"; return 1; }
}

for run in 1 2 3; do
    check "run $run crashes with status 5" crashes "$@"
done
checks_done
