#!/usr/bin/env bash
# Unpacks a Windows download (32-bit: -win32.zip, 64-bit: -win64.zip) and
# tries it: the three files it must hold, a program for the zip's
# processor, Windows line ends in the texts, and the unpacked program run
# under Wine (RUNNER, by default wine) on a sample.
#     zip_test.sh PACKAGE.zip SOURCE_DIR [RUNNER]
set -euo pipefail
zip=$(realpath "$1")
source_dir=$2
read -r -a runner <<<"${3:-wine}"
case $zip in
*-win64.zip) bits=64 kind='PE32+ executable (console) x86-64' ;;
*) bits=32 kind='PE32 executable (console) Intel 80386' ;;
esac
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/checks.sh"
# Every line of a text ends in CR LF.
crlf_only() { test -s "$1" && ! grep -qv $'\r$' "$1"; }

(cd "$dir" && cmake -E tar xf "$zip")
check "holds exactly xbm2pbm.exe, LICENSE.txt, README.txt" \
    test "$(cd "$dir" && find . -type f | sort | tr '\n' ' ')" = "./LICENSE.txt ./README.txt ./xbm2pbm.exe "
check "a $bits-bit console program" grep -qF "$kind" <(file "$dir/xbm2pbm.exe")
check "README.txt says so" grep -q "a $bits-bit console program" "$dir/README.txt"
check "LICENSE.txt has Windows line ends" crlf_only "$dir/LICENSE.txt"
check "README.txt has Windows line ends" crlf_only "$dir/README.txt"
check "README.txt is plain ASCII text, no Markdown marks left" \
    bash -c '! tr -d "\r" <"$1" | LC_ALL=C grep -nE "[^ -~]|\`|\*\*|\]\(" ' _ "$dir/README.txt"
# (The sources' LICENSE has CR LF too in a checkout with Windows line ends.)
check "LICENSE.txt is the licence" cmp <(tr -d '\r' <"$dir/LICENSE.txt") <(tr -d '\r' <"$source_dir/LICENSE")
check "version matches the zip's name" \
    test "xbm2pbm-$("${runner[@]}" "$dir/xbm2pbm.exe" --version | tr -d '\r' | cut -d' ' -f2)-win$bits.zip" = "$(basename "$zip")"
check "unpacked program converts a sample" \
    cmp <("${runner[@]}" "$dir/xbm2pbm.exe" "$source_dir/examples/smiley.xbm") "$source_dir/examples/smiley.pbm"
check "and reads standard input" \
    cmp <("${runner[@]}" "$dir/xbm2pbm.exe" <"$source_dir/examples/smiley-x10.xbm") "$source_dir/examples/smiley.pbm"
checks_done
