#!/usr/bin/env bash
# The samples convert to examples/smiley.pbm, byte for byte and with exit
# status 0, through the built program: the X11 one named on the command
# line, the X10 one read from standard input.
#     examples_test.sh EXAMPLES_DIR PROGRAM...   (the program's command: an
#                                               emulator and its words may
#                                               come first)
set -uo pipefail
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
checks_done
