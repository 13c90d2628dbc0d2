#!/usr/bin/env bash
# The samples convert to examples/smiley.pbm, byte for byte and with exit
# status 0, through the built program: the X11 one named on the command
# line, the X10 one read from standard input.  A file given as standard
# input is left right after the last value: the next reader of it (another
# run, the rest of a script) goes on from there.
#     examples_test.sh [--input-starts-at-0] EXAMPLES_DIR PROGRAM...
# (the program's command: an emulator and its words may come first).  Where
# every program starts its standard input at 0, whatever another has read
# of it (Arm semihosting), --input-starts-at-0 leaves out the runs that
# share one.
set -uo pipefail
shared_input=yes
if [ "$1" = --input-starts-at-0 ]; then
    shared_input=no
    shift
fi
examples=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"
# Runs the command given and compares what it writes with the sample PBM.
converts() { "$@" >"$work/out" && cmp "$work/out" "$examples/smiley.pbm"; }

check "smiley.xbm, named, converts to smiley.pbm" converts "$@" "$examples/smiley.xbm"
check "smiley-x10.xbm, on standard input, converts to smiley.pbm" \
    converts "$@" <"$examples/smiley-x10.xbm"

# Converts RUNS samples from standard input, one a run, then checks that
# what is left of standard input is REST.
leaves() {
    local runs=$1 rest=$2
    shift 2
    for ((run = 0; run < runs; run++)); do converts "$@" || return 1; done
    cat >"$work/rest" && printf '%s' "$rest" | cmp - "$work/rest"
}
# X11 stops after the character that ends the last value, X10 after its
# fourth digit.
check "smiley.xbm, on standard input, is left after its last value" \
    leaves 1 $';\n' "$@" <"$examples/smiley.xbm"
check "smiley-x10.xbm, on standard input, is left after its last value" \
    leaves 1 $'};\n' "$@" <"$examples/smiley-x10.xbm"
if [ "$shared_input" = yes ]; then
    cat "$examples/smiley.xbm" "$examples/smiley-x10.xbm" "$examples/smiley.xbm" >"$work/three.xbm"
    check "three samples in one file, on one standard input, convert in three runs" \
        leaves 3 $';\n' "$@" <"$work/three.xbm"
fi
checks_done
