#!/usr/bin/env bash
# The program is built hardened: hardening-check finds every feature it
# looks for (control-flow protection aside: this Debian release's start
# files carry no CET marks, so no linked program shows it), and on x86-64,
# where hardening-check looks for a probing loop the program has no need
# of, the stack is seen probed page by page (GCC probes with "or $0",
# clang with "mov $0").  hardening-check looks for the stack protector
# among a program's dynamic symbols; a statically linked program has none,
# so there the protector's failure routine must be linked in.  A static
# program that is not position-independent (where the C library cannot
# make one: Debian's armel) has no loader to place it or to bind anything,
# but its relocations are still read-only.
#     hardening_test.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/checks.sh"

kind=$(file -b "$program")
if [[ $kind == *static* && $kind != *pie* ]]; then
    check "hardening-check finds every feature a fixed static program can have" \
        hardening-check --quiet --nocfprotection --nostackprotector --nopie --nobindnow "$program"
    check "stack protected" grep -q ' __stack_chk_fail$' <(nm "$program")
elif [[ $kind == *static* ]]; then
    check "hardening-check finds every feature" \
        hardening-check --quiet --nocfprotection --nostackprotector "$program"
    check "stack protected" grep -q ' __stack_chk_fail$' <(nm "$program")
else
    check "hardening-check finds every feature" hardening-check --quiet --nocfprotection "$program"
fi
if [[ $kind == *x86-64* ]]; then
    check "stack probed page by page (stack clash protection)" \
        grep -qE '(or|mov)[q]? +\$0x0,\(%rsp\)' <(objdump -d "$program")
fi
checks_done
