#!/usr/bin/env bash
# The manual page formats without a warning, and it and --help name the same
# options.
#     manual_test.sh MANUAL PROGRAM...   (the program's command: an emulator
#                                        and its words may come first)
set -euo pipefail
manual=$1
shift

warnings=$(groff -man -ww -z "$manual" 2>&1)
if [ -n "$warnings" ]; then
    echo "groff warns about $manual:"; echo "$warnings"; exit 1
fi

help_options=$("$@" --help | grep -oE -- '(^| )--[a-z]*' | tr -d ' ' | sort -u)
# Options stand as ".B \-\-name" at the start of the OPTIONS section's items.
manual_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | grep -E '^\.B \\-\\-' |
                 sed -e 's/^\.B //' -e 's/\\-/-/g' | sort -u)
if [ "$help_options" != "$manual_options" ]; then
    echo "--help names:"; echo "$help_options"
    echo "the manual names:"; echo "$manual_options"
    exit 1
fi
echo "1 passed, 0 failed: manual formats cleanly and names the options --help names"
