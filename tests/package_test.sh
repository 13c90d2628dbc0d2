#!/usr/bin/env bash
# Installs the Debian package into a scratch root, checks its metadata, runs
# the installed program on a fixture and renders its manual page.
#     package_test.sh PACKAGE.deb SOURCE_DIR [RUNNER]
# RUNNER (an emulator and its words) runs a package for another processor.
set -euo pipefail
deb=$1
source_dir=$2
read -r -a runner <<<"${3:-}"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"

dpkg-deb -x "$deb" "$root"
check "package name" test "$(dpkg-deb -f "$deb" Package)" = xbm2pbm
check "version matches the program" test "$(dpkg-deb -f "$deb" Version)" = \
    "$("${runner[@]}" "$root/usr/bin/xbm2pbm" --version | cut -d' ' -f2)"
check "dependencies computed" grep -q 'libc6 (>=' <(dpkg-deb -f "$deb" Depends)
# Loading the C++ runtime library would cost more than converting an icon.
check "needs the C library alone" test -z "$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -v libc6)"
# The package's architecture is the one its program is built for.
case "$(dpkg-deb -f "$deb" Architecture)" in
    amd64) machine='x86-64' ;;
    arm64) machine='ARM aarch64' ;;
    armhf) machine='ARM, EABI5' ;;
    s390x) machine='IBM S/390' ;;
    *) machine='unknown architecture' ;;
esac
check "architecture is the program's" grep -q "$machine" <(file -b "$root/usr/bin/xbm2pbm")
check "description" test -n "$(dpkg-deb -f "$deb" Description)"
check "installed program converts a fixture" \
    cmp <("${runner[@]}" "$root/usr/bin/xbm2pbm" "$source_dir/examples/smiley.xbm") "$source_dir/examples/smiley.pbm"
check "manual page installed" test -f "$root/usr/share/man/man1/xbm2pbm.1.gz"
check "manual page renders" grep -q 'xbm2pbm - convert an X bitmap' \
    <(zcat "$root/usr/share/man/man1/xbm2pbm.1.gz" | groff -man -Tutf8 -ww 2>&1 | col -b)
check "copyright file is machine-readable" \
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/xbm2pbm/copyright"
check "changelog names the package's version" \
    grep -q "^xbm2pbm ($(dpkg-deb -f "$deb" Version))" <(zcat "$root/usr/share/doc/xbm2pbm/changelog.gz")
check "lintian finds no error or warning" \
    lintian --allow-root --fail-on error,warning "$deb"
check "lintian notes no hardening gap and no unneeded section" \
    test -z "$(lintian -I --allow-root "$deb" | grep -E 'hardening-|binary-has-unneeded-section')"
check "packaged program is hardened" "$(dirname "$0")/hardening_test.sh" "$root/usr/bin/xbm2pbm"
checks_done
