#!/usr/bin/env bash
# No 256-bit or 512-bit value is moved with an aligned move (vmovdqa,
# vmovdqa32, vmovdqa64, vmovaps, vmovapd) anywhere in the programs: on
# 64-bit Windows the stack is only 16-byte aligned, and such a move of a
# value kept there faults.  A program that cannot be disassembled fails
# the check: it was not looked at.
#     vector_moves_test.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
source "$(dirname "$0")/checks.sh"

# The program's code has no aligned 256-bit or 512-bit move: objdump must
# succeed and show code.
no_aligned_moves() {
    local code
    code=$("$objdump" -d "$1") || return 1
    grep -q $'^[ \t]*[0-9a-f]\\+:' <<<"$code" || return 1
    ! grep -qE '\svmov(dqa|dqa32|dqa64|aps|apd)\s.*%[yz]mm' <<<"$code"
}

for program in "$@"; do
    check "no aligned 256-bit or 512-bit moves in $(basename "$program")" no_aligned_moves "$program"
done
checks_done
