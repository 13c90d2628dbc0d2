#!/usr/bin/env bash
# The macOS programs cannot run here, so they are checked as built: a
# Mach-O program for its processor, with its vector level compiled in
# (NEON's table lookups on arm64, AVX2's 256-bit shuffles on x86-64), and
# with the reader's access to BSD stdio's stream buffer
# (stream_buffered_bytes reads the FILE's fields, where the unit for
# libraries without access only returns null).
#     macos_build_test.sh PROGRAM arm64|x86_64
set -euo pipefail
program=$1
arch=$2
source "$(dirname "$0")/checks.sh"

code=$(llvm-objdump -d --no-show-raw-insn "$program")
# The instructions of one function, by its name as the source has it.
function_body() {
    awk -v name="$1" '$2 ~ "^<__Z[0-9]+" name "[A-Z]" { inside = 1; next }
                      inside && NF == 0 { exit }
                      inside { print }' <<<"$code"
}

check "a Mach-O program for $arch" grep -q "Mach-O 64-bit $arch executable" <(file -b "$program")
if [[ $arch == arm64 ]]; then
    check "NEON level compiled in" grep -qE '\btbl(\.16b)?\s' <(function_body decode_lines_neon)
    check "stream buffer read from the FILE" grep -qE '\bldr\s' <(function_body stream_buffered_bytes)
else
    check "AVX2 level compiled in" grep -qE 'vpshufb\s.*%ymm' <(function_body decode_lines_avx2)
    check "stream buffer read from the FILE" grep -qE 'mov[lq]?\s+[0-9]*\(%rdi\)' \
        <(function_body stream_buffered_bytes)
fi
checks_done
