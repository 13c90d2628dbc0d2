#!/usr/bin/env bash
# Unpacks the Windows download and tries it: the three files it must hold,
# Windows line ends in the texts, and the unpacked program run under Wine on
# a sample.
#     zip_test.sh PACKAGE.zip SOURCE_DIR
set -euo pipefail
zip=$(realpath "$1")
source_dir=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/checks.sh"
# Every line of a text ends in CR LF.
crlf_only() { test -s "$1" && ! grep -qv $'\r$' "$1"; }

(cd "$dir" && cmake -E tar xf "$zip")
check "holds exactly xbm2pbm.exe, LICENSE.txt, README.txt" \
    test "$(cd "$dir" && find . -type f | sort | tr '\n' ' ')" = "./LICENSE.txt ./README.txt ./xbm2pbm.exe "
check "a 32-bit console program" grep -q 'PE32 executable (console) Intel 80386' <(file "$dir/xbm2pbm.exe")
check "LICENSE.txt has Windows line ends" crlf_only "$dir/LICENSE.txt"
check "README.txt has Windows line ends" crlf_only "$dir/README.txt"
check "LICENSE.txt is the licence" cmp <(tr -d '\r' <"$dir/LICENSE.txt") "$source_dir/LICENSE"
check "version matches the zip's name" \
    test "xbm2pbm-$(wine "$dir/xbm2pbm.exe" --version | tr -d '\r' | cut -d' ' -f2)-win32.zip" = "$(basename "$zip")"
check "unpacked program converts a sample" \
    cmp <(wine "$dir/xbm2pbm.exe" "$source_dir/examples/smiley.xbm") "$source_dir/examples/smiley.pbm"
check "and reads standard input" \
    cmp <(wine "$dir/xbm2pbm.exe" <"$source_dir/examples/smiley-x10.xbm") "$source_dir/examples/smiley.pbm"
checks_done
