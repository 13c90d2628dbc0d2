#!/usr/bin/env bash
# Unpacks a static program's tarball (xbm2pbm-<version>-linux-<processor>
# .tar.gz) into a scratch folder, as a user would under a prefix, and tries
# it: the files it must hold, a static program for the tarball's processor,
# and the unpacked program run on every example against the glibc build's.
#     tarball_test.sh PACKAGE.tar.gz SOURCE_DIR GLIBC_PROGRAM [RUNNER]
set -euo pipefail
tarball=$(realpath "$1")
source_dir=$(realpath "$2")
glibc_program=$3
runner=${4:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
source "$(dirname "$0")/checks.sh"

name=$(basename "$tarball" .tar.gz)
folder=${name%-linux-*}
processor=${name##*-linux-}
check "holds exactly $folder/ with the program, manual page, LICENSE and README" \
    test "$(tar -tzf "$tarball" | grep -v '/$' | sort | tr '\n' ' ')" = \
    "$folder/LICENSE $folder/README $folder/bin/xbm2pbm $folder/share/man/man1/xbm2pbm.1 "
tar -xzf "$tarball" --strip-components=1 -C "$prefix"
program=$prefix/bin/xbm2pbm
case $processor in
    x86_64) machine='x86-64' ;;
    aarch64) machine='ARM aarch64' ;;
    armv6) machine='ARM, EABI5' ;;
    *) machine='unknown architecture' ;;
esac
check "a program for $processor" grep -q "$machine" <(file -b "$program")
# A static program asks for no loader and no library.
check "statically linked" test -z "$(readelf -lW "$program" | grep -F INTERP)"
check "needs no library" test -z "$(readelf -dW "$program" | grep -F NEEDED)"
check "version matches the tarball's name" \
    test "xbm2pbm-$($runner "$program" --version | cut -d' ' -f2)" = "$folder"
check "LICENSE is the licence" cmp "$prefix/LICENSE" "$source_dir/LICENSE"
check "README tells how to install this tarball" grep -qF "$name.tar.gz" "$prefix/README"
check "unpacked program converts every example as the glibc build does" \
    "$(dirname "$0")/compare_builds.sh" "$glibc_program" "$runner $program" \
    "$source_dir"/examples/*.xbm "$source_dir"/tests/fixtures/layouts/*.xbm
check "and reads standard input" \
    cmp <($runner "$program" <"$source_dir/examples/smiley-x10.xbm") "$source_dir/examples/smiley.pbm"
check "manual page renders" grep -q 'xbm2pbm - convert an X bitmap' \
    <(groff -man -Tutf8 -ww "$prefix/share/man/man1/xbm2pbm.1" 2>&1 | col -b)
checks_done
