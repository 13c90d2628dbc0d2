#!/usr/bin/env bash
# A program that crashes fails every time, run through a command as the
# scripts run the Windows programs: three runs each end with a status other
# than 0 and write nothing.  Wine ends it with the exception's code as a
# byte: 5 for its access violation (0xC0000005), or 29, an illegal
# instruction (0xC000001D), where qemu runs the 32-bit Wine and reports the
# fault so.
#     crash_test.sh PROGRAM...   (the program's command: an emulator and its
#                                words may come first)
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
# Runs the command given; it must fail and write nothing.
crashes() {
    "$@" >"$work/out" 2>/dev/null
    local status=$?
    echo "status $status"
    [ "$status" != 0 ] && [ ! -s "$work/out" ]
}

for run in 1 2 3; do
    check "run $run fails" crashes "$@"
done
checks_done
