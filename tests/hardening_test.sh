#!/usr/bin/env bash
# The program is built hardened: hardening-check finds every feature it
# looks for (control-flow protection aside: this Debian release's start
# files carry no CET marks, so no linked program shows it), and on x86-64,
# where hardening-check looks for a probing loop the program has no need
# of, the stack is seen probed page by page.
#     hardening_test.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/checks.sh"

check "hardening-check finds every feature" hardening-check --quiet --nocfprotection "$program"
if file -b "$program" | grep -q 'x86-64'; then
    check "stack probed page by page (stack clash protection)" \
        grep -qE 'or[q]? +\$0x0,\(%rsp\)' <(objdump -d "$program")
fi
checks_done
