#!/usr/bin/env bash
# Installs an RPM package into a scratch root with a database of its own,
# checks its metadata and rpmlint's verdict, runs the installed program on
# every example against the build's own and renders its manual page.
#     rpm_test.sh PACKAGE.rpm SOURCE_DIR BUILD_PROGRAM [RUNNER]
# RUNNER (an emulator and its words) runs a package for another processor.
set -euo pipefail
package=$(realpath "$1")
source_dir=$(realpath "$2")
build_program=$3
runner=${4:-}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
source "$(dirname "$0")/checks.sh"
query() { rpm -qp --queryformat "$1" "$package" 2>/dev/null; }

check "package name" test "$(query '%{NAME}')" = xbm2pbm
check "file name" test "$(basename "$package")" = "$(query '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm')"
# Found by rpmbuild in the program: the C library and rpm's own features.
check "needs the C library alone" \
    test -z "$(rpm -qpR "$package" 2>/dev/null | grep -vE '^(libc\.so\.6|ld-linux-aarch64\.so\.1|rtld|rpmlib)\(')"
check "licence marked as the licence" \
    test "$(rpm -qpL "$package" 2>/dev/null)" = /usr/share/licenses/xbm2pbm/LICENSE
check "changelog names the package's version" \
    grep -q -- "- $(query '%{VERSION}-%{RELEASE}')\$" <(rpm -qp --changelog "$package" 2>/dev/null)

rpm --root "$root" --initdb
# The scratch root has no C library to satisfy the dependency, nor need a
# package for another processor be refused here.
check "installs with rpm" rpm --root "$root" --install --nodeps --ignorearch "$package"
check "rpm knows it installed" rpm --root "$root" --query --quiet xbm2pbm
check "holds the program, its manual page and the licence" \
    test "$(cd "$root" && find usr -type f | sort | tr '\n' ' ')" = \
    "usr/bin/xbm2pbm usr/share/licenses/xbm2pbm/LICENSE usr/share/man/man1/xbm2pbm.1.gz "
case "$(query '%{ARCH}')" in
    x86_64) machine='x86-64' ;;
    aarch64) machine='ARM aarch64' ;;
    *) machine='unknown architecture' ;;
esac
check "architecture is the program's" grep -q "$machine" <(file -b "$root/usr/bin/xbm2pbm")
check "version matches the program" \
    test "$(query '%{VERSION}')" = "$($runner "$root/usr/bin/xbm2pbm" --version | cut -d' ' -f2)"
check "installed program converts every example as the build does" \
    "$(dirname "$0")/compare_builds.sh" "$build_program" "$runner $root/usr/bin/xbm2pbm" \
    "$source_dir"/examples/*.xbm "$source_dir"/tests/fixtures/layouts/*.xbm
check "manual page renders" grep -q 'xbm2pbm - convert an X bitmap' \
    <(zcat "$root/usr/share/man/man1/xbm2pbm.1.gz" | groff -man -Tutf8 -ww 2>&1 | col -b)
check "rpmlint finds no error or warning" grep -q ' 0 errors, 0 warnings' \
    <(rpmlint -c "$source_dir/packaging/rpm/rpmlint.toml" "$package" 2>&1)
check "packaged program is hardened" "$(dirname "$0")/hardening_test.sh" "$root/usr/bin/xbm2pbm"
checks_done
