#!/usr/bin/env bash
# Builds the source release as a distribution's packager would, from the
# tarball alone, in a folder that is no git checkout, with CMake's default
# generator (Makefiles):
#   1. build type None and the flags of dpkg-buildflags (CPPFLAGS folded
#      into CXXFLAGS, as debhelper does), the tests on: no warning, and the
#      whole suite passes (the hardening check among it);
#   2. GoogleTest out of reach, the tests as they are by default: its
#      suites left out, with a word, and no warning; the tests that need
#      no framework pass under ctest; an install into DESTDIR gives exactly
#      the program, its manual page and its documents; the installed
#      program converts every example and layout fixture exactly, and its
#      manual page renders;
#   3. configuring alone: GoogleTest in reach only after a first
#      configure, the next one adds its suites; the GoogleTest suites asked
#      for without GoogleTest, the configure stops and names the package;
#      a Linux cross build for a processor whose Debian name is not known
#      goes on, with a word; MSVC's dialect (clang-cl) is refused at once.
# Before all, in the git checkout the test runs from: the tarball's
# packaging/commit_time and its name are checked against its commit; and a
# clone of that commit made with core.autocrlf=true (Git for Windows'
# default), whose .git/info/attributes would leave the READMEs out, has
# every script with LF, gives CI the README's same two commands, and makes
# the same tarball, byte for byte, with nothing else in its folder, nor
# anything after a run that fails.
#     source_release_test.sh TARBALL
set -euo pipefail
tarball=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/checks.sh"

tar -xzf "$tarball" -C "$work"
tree=$work/$(basename "$tarball" .tar.gz)
check "unpacked into a folder that is no git checkout" \
    bash -c '! git -C "$1" rev-parse --git-dir >/dev/null 2>&1' _ "$tree"
# git archive records its commit; the packages' timestamps come from
# packaging/commit_time, which it must have filled in with that commit's time.
commit=$(git get-tar-commit-id < <(gzip -dc "$tarball"))
check "packaging/commit_time is the time of the tarball's commit" \
    test "$(cat "$tree/packaging/commit_time")" = \
         "$(git -C "$here" show -s --format=%ct "$commit")"
check "the tarball is named as packaging/source_tarball.sh names the commit checked out" \
    test "$(basename "$tarball")" = "$("$here/../packaging/source_tarball.sh" --name)"

# The tarball made again in a clone of its commit with Windows' line ends,
# and local attributes that git archive would otherwise follow.
clone=$work/autocrlf-clone
git clone -q -c core.autocrlf=true "$here/.." "$clone"
git -C "$clone" checkout -q "$commit"
mkdir -p "$clone/.git/info"
echo 'README.md export-ignore' >>"$clone/.git/info/attributes"
# Names each script (*.sh, or a file that starts with #!) of the checkout
# that has a CR; fails if there is one.
scripts_with_lf() {
    local file crlf=0
    while IFS= read -r -d '' file; do
        if [[ $file == *.sh ]] || cmp -s <(head -c 2 "$1/$file") <(printf '#!'); then
            if grep -q $'\r' "$1/$file"; then
                echo "CR LF in $file"
                crlf=1
            fi
        fi
    done < <(git -C "$1" ls-files -z)
    return "$crlf"
}
check "a clone made with core.autocrlf=true has every script with LF" scripts_with_lf "$clone"
# The README's two commands as CI reads them in a tree (.ci/functions.sh).
readme_commands_of() {
    (cd "$1" && source .ci/functions.sh && readme_commands && printf '%s\n' "${readme[@]}")
}
same_readme_commands() {
    local lf
    lf=$(readme_commands_of "$tree") && test "$(readme_commands_of "$clone")" = "$lf"
}
check "there, CI reads the same two commands from the README as in the tarball's LF tree" \
    same_readme_commands
check "there, bash packaging/source_tarball.sh --name names the tarball" \
    test "$(cd "$clone" && bash packaging/source_tarball.sh --name)" = "$(basename "$tarball")"
check "and it makes the same tarball, its info/attributes ignored, alone in its folder" \
    bash -c 'cd "$1" && bash packaging/source_tarball.sh "$2" >/dev/null &&
             cmp "$2/$(basename "$3")" "$3" && test "$(ls -A "$2")" = "$(basename "$3")"' \
    _ "$clone" "$work/again" "$tarball"
mkdir "$work/failing"
printf '#!/bin/sh\ncat >/dev/null\nexit 1\n' >"$work/failing/gzip"
chmod +x "$work/failing/gzip"
check "a run whose compression fails leaves nothing in its folder" \
    bash -c 'cd "$1" && ! PATH="$2:$PATH" bash packaging/source_tarball.sh "$3" >/dev/null 2>&1 &&
             test -z "$(ls -A "$3")"' _ "$clone" "$work/failing" "$work/failed"

cd "$tree"
# GoogleTest, neither installed nor as sources.
no_googletest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DXBM2PBM_GTEST_SOURCE_DIR="$work/none")
no_warning() { ! grep -iE '\bwarning\b' "$1"; }

# 1. As debhelper builds, the tests on.
(
    export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
    cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON
    cmake --build build-tests -j 2
) >"$work/tests.log" 2>&1 || { cat "$work/tests.log"; exit 1; }
check "built with the distribution's flags, tests on: Makefiles" test -f build-tests/Makefile
check "no warning" no_warning "$work/tests.log"
check "the whole suite passes" bash -c 'cd build-tests && ctest -j 2 --output-on-failure'

# 2. Without GoogleTest, the tests as they are by default; installed into
#    DESTDIR.
(
    cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr "${no_googletest[@]}"
    cmake --build build -j 2
    DESTDIR="$work/root" cmake --install build
) >"$work/program.log" 2>&1 || { cat "$work/program.log"; exit 1; }
check "built without GoogleTest: no warning" no_warning "$work/program.log"
check "its suites left out, with a word" \
    grep -q 'GoogleTest not found: the GoogleTest suites are left out' "$work/program.log"
check "the tests on, and that left uncached, to be looked for again" \
    bash -c '! grep -q "^XBM2PBM_GOOGLETEST:" "$1" && grep -qx "BUILD_TESTING:BOOL=ON" "$1"' \
    _ build/CMakeCache.txt
check "no GoogleTest program built" test -z "$(find build -name 'unit_tests*' -o -name 'cli_tests*')"
framework_free="documents_hold examples_convert fuzz_convert_regressions fuzz_read_regressions"
framework_free+=" manual_matches_help readme_session stream_checks"
check "ctest has the tests that need no framework: $framework_free" \
    test -z "$(comm -23 <(tr ' ' '\n' <<<"$framework_free") \
                        <(cd build && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort))"
check "and they pass" bash -c 'cd build && ctest -j 2 --output-on-failure'
check "installs exactly the program, its manual page and its documents" \
    test "$(cd "$work/root" && find . -type f | sort | tr '\n' ' ')" = \
    "./usr/bin/xbm2pbm ./usr/share/doc/xbm2pbm/changelog.gz ./usr/share/doc/xbm2pbm/copyright ./usr/share/licenses/xbm2pbm/LICENSE ./usr/share/man/man1/xbm2pbm.1.gz "
program=$work/root/usr/bin/xbm2pbm
for example in examples/smiley.xbm examples/smiley-x10.xbm; do
    check "installed program converts $example" cmp <("$program" "$example") examples/smiley.pbm
done
for layout in tests/fixtures/layouts/*.xbm; do
    check "installed program converts $layout" \
        cmp <("$program" "$layout") tests/fixtures/layouts/expected.pbm
done
check "installed manual page renders" grep -q 'xbm2pbm - convert an X bitmap' \
    <(zcat "$work/root/usr/share/man/man1/xbm2pbm.1.gz" | groff -man -Tutf8 -ww 2>&1 | col -b)

# 3. Configuring alone.
check "GoogleTest in reach after a configure without it: the next configure adds its suites" \
    bash -c 'cmake -S . -B "$1" "${@:2}" >/dev/null 2>&1 &&
             test ! -d "$1/tests/CMakeFiles/unit_tests.dir" &&
             cmake -S . -B "$1" -UCMAKE_DISABLE_FIND_PACKAGE_GTest -UXBM2PBM_GTEST_SOURCE_DIR \
                 >/dev/null 2>&1 &&
             test -d "$1/tests/CMakeFiles/unit_tests.dir"' _ "$work/later" "${no_googletest[@]}"
check "the GoogleTest suites asked for without GoogleTest: the configure stops and names the package" \
    bash -c '! cmake -S . -B "$1" -DXBM2PBM_GOOGLETEST=ON "${@:2}" >"$1.log" 2>&1 &&
             grep -q "libgtest-dev" "$1.log"' _ "$work/asked" "${no_googletest[@]}"
cat >"$work/clang-cl.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER clang-cl-14)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
TOOLCHAIN
# A cross build for a processor whose Debian name the build does not know
# (the machine's compiler stands in for its cross compiler).
cat >"$work/other-processor.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR loongarch64)
set(CMAKE_CXX_COMPILER g++)
TOOLCHAIN
check "a Linux cross build for a processor not known configures, with a word" \
    bash -c 'cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$2" "${@:3}" >"$1.log" 2>&1 &&
             grep -q "no Debian architecture known for the processor loongarch64" "$1.log"' \
    _ "$work/other" "$work/other-processor.cmake" "${no_googletest[@]}"
check "MSVC's dialect (clang-cl) is refused at once, naming MinGW-w64" \
    bash -c '! cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="$2" >"$1.log" 2>&1 &&
             grep -q "MinGW-w64" "$1.log"' _ "$work/msvc" "$work/clang-cl.cmake"
checks_done
