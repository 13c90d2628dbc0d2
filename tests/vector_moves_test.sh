#!/usr/bin/env bash
# No 256-bit value is moved with an aligned move (vmovdqa, vmovaps,
# vmovapd) anywhere in the programs: on 64-bit Windows the stack is only
# 16-byte aligned, and such a move of a value kept there faults.
#     vector_moves_test.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
source "$(dirname "$0")/checks.sh"

for program in "$@"; do
    check "no aligned 256-bit moves in $(basename "$program")" \
        bash -c '! "$1" -d "$2" | grep -qE "\svmov(dqa|aps|apd)\s.*%ymm"' _ "$objdump" "$program"
done
checks_done
