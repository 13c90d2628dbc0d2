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
# anything after a run that fails; so it does under each of a table of
# the user's and the system's git settings (for new repositories among
# them), and so does a partial clone (blobless and sparse, or without
# trees and sparse with the script alone), while one whose remote is gone
# is refused in a line, leaving nothing; so is each of a table of
# folders that cannot take the tarball; a repository of sha256 objects
# with the same history makes the same tarball but for the commit's id.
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
# Makes the tarball in clone $1 into folder $2, in the environment $3...;
# passes if it is the tarball, alone in its folder.
same_tarball() {
    (cd "$1" && env "${@:3}" bash packaging/source_tarball.sh "$2" >/dev/null) &&
        cmp "$2/$(basename "$tarball")" "$tarball" && test "$(ls -A "$2")" = "$(basename "$tarball")"
}
# Makes the tarball in clone $1 into $2, under $dests, the command $4...
# (if any) running the script; passes if the run is refused: status 1, a
# line of its own that says $3, and nothing under $dests changed.
dests=$work/destinations
mkdir "$dests"
dests_listing() { find "$dests" -printf '%p %y %m %s %T@\n' | sort; }
refused() {
    local status=0 before
    before=$(dests_listing)
    (cd "$1" && "${@:4}" bash packaging/source_tarball.sh "$2" >/dev/null 2>"$work/message") ||
        status=$?
    test "$status" -eq 1 && test "$(wc -l <"$work/message")" -eq 1 &&
        grep -q "^packaging/source_tarball\.sh: .*$3" "$work/message" &&
        test "$(dests_listing)" = "$before"
}
check "and it makes the same tarball, its info/attributes ignored, alone in its folder" \
    same_tarball "$clone" "$work/again"
mkdir "$work/failing"
printf '#!/bin/sh\ncat >/dev/null\nexit 1\n' >"$work/failing/gzip"
chmod +x "$work/failing/gzip"
check "a run whose compression fails leaves nothing in its folder" \
    bash -c 'cd "$1" && ! PATH="$2:$PATH" bash packaging/source_tarball.sh "$3" >/dev/null 2>&1 &&
             test -z "$(ls -A "$3")"' _ "$clone" "$work/failing" "$work/failed"

# The user's and the system's git settings, each case alone, must not
# change the bytes, those for new repositories above all (the archive is
# made in a scratch repository).  A case is a list of NAME=VALUE: an
# environment variable, or (in lower case) a setting in the user's git
# configuration file.  The hostile template, attributes and system file
# would leave every file out, convert line ends or change modes.
hostile=$work/hostile
mkdir -p "$hostile/template/info" "$hostile/xdg/git"
echo '* export-ignore' >"$hostile/export-nothing"
cp "$hostile/export-nothing" "$hostile/template/info/attributes"
cp "$hostile/export-nothing" "$hostile/xdg/git/attributes"
printf '[core]\n\tautocrlf = true\n[tar]\n\tumask = 0077\n' >"$hostile/template/config"
printf '[init]\n\tdefaultBranch = no..branch\n[tar]\n\tumask = 0077\n' >"$hostile/system.gitconfig"
settings=(
    "GIT_DEFAULT_HASH=sha256"
    "init.defaultObjectFormat=sha256"
    "init.defaultBranch=no..branch"
    "init.templateDir=$hostile/template"
    "GIT_TEMPLATE_DIR=$hostile/template"
    "core.attributesFile=$hostile/export-nothing"
    "XDG_CONFIG_HOME=$hostile/xdg"
    "core.autocrlf=true core.eol=crlf tar.umask=0077"
    "GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=init.defaultBranch GIT_CONFIG_VALUE_0=no..branch"
    "GIT_CONFIG_SYSTEM=$hostile/system.gitconfig"
)
case_number=0
for setting in "${settings[@]}"; do
    case_number=$((case_number + 1))
    config=$work/settings-$case_number.gitconfig
    : >"$config"
    environment=(GIT_CONFIG_GLOBAL="$config")
    for word in $setting; do
        case $word in
        [A-Z]*) environment+=("$word") ;;
        *) git config -f "$config" "${word%%=*}" "${word#*=}" ;;
        esac
    done
    check "with ${setting//$work/\$work}: the same tarball, alone in its folder" \
        same_tarball "$clone" "$work/settings-$case_number" "${environment[@]}"
done

# Folders that cannot take the tarball, each with what its refusal says,
# run as a user the permissions bind (root runs them as nobody, whom the
# clone's owner does not stop).
touch "$dests/file"
mkdir -p "$dests/taken/$(basename "$tarball")" "$dests/read-only"
chmod 555 "$dests/read-only"
bound=()
if [ "$(id -u)" -eq 0 ]; then
    chmod go+x "$work"
    chmod -R go+rX "$clone" "$dests"
    bound=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent
           GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0='*')
fi
destinations=(
    "a file|$dests/file|is not a folder"
    "a path under a file|$dests/file/new/folder|is under $dests/file, which is not a folder"
    "a folder without write permission|$dests/read-only|no permission to write in $dests/read-only"
    "a new folder in it|$dests/read-only/new|no permission to write in $dests/read-only"
    "a folder holding a folder of the tarball's name|$dests/taken|holds a folder named"
    "an empty name||the folder's name is empty"
)
for destination in "${destinations[@]}"; do
    IFS='|' read -r what folder says <<<"$destination"
    check "$what as DIR: refused in a line, leaving everything as it was" \
        refused "$clone" "$folder" "$says" "${bound[@]}"
done

# Partial clones of the commit, each lacking files, which the scratch
# repository could not fetch, so the script fetches them first; where the
# remote is gone, it refuses.  Each row: the filter, then what
# sparse-checkout sets (a local git serves a filter only when asked).
# Without trees, sparse with the script alone, the checkout lacks
# CMakeLists.txt too.
partial_clones=(
    "--filter=blob:none packaging"
    "--filter=tree:0 --no-cone /packaging/source_tarball.sh"
)
partial_clone() {
    local upload_pack="git -c uploadpack.allowFilter=true upload-pack"
    git clone -q --no-checkout "$2" -u "$upload_pack" "file://$(cd "$here/.." && pwd)" "$1" &&
        git -C "$1" config remote.origin.uploadpack "$upload_pack" &&
        git -C "$1" sparse-checkout set "${@:3}" && git -C "$1" checkout -q "$commit" &&
        git -C "$1" rev-list --objects --no-walk --missing=print "$commit" | grep '^?' >/dev/null
}
partial_same_tarball() {
    partial_clone "$@" &&
        test "$(cd "$1" && bash packaging/source_tarball.sh --name)" = "$(basename "$tarball")" &&
        same_tarball "$1" "$1.out"
}
partial_remote_gone_refused() {
    partial_clone "$@" && git -C "$1" remote set-url origin "$1.gone" &&
        refused "$1" "$dests/$(basename "$1")" ""
}
case_number=0
for partial in "${partial_clones[@]}"; do
    case_number=$((case_number + 1))
    check "a partial clone ($partial), lacking files, names and makes the same tarball" \
        partial_same_tarball "$work/partial-$case_number" $partial
    check "the same whose remote is gone is refused in a line, leaving nothing" \
        partial_remote_gone_refused "$work/partial-gone-$case_number" $partial
done

# A repository of sha256 objects, the same history imported: the scratch
# repository must be of its format.  Tagged as the release, the tarball
# is the one the clone above makes, tagged too, but for the commit's id
# in its first header (1024 bytes).
sha256=$work/sha256
version=$(basename "$tarball" .tar.gz)
version=${version#xbm2pbm-}
version=${version%%-*}
git init -q --object-format=sha256 "$sha256"
git -C "$clone" branch -q -f release "$commit"
git -C "$clone" fast-export --signed-tags=strip refs/heads/release | git -C "$sha256" fast-import --quiet
git -C "$sha256" checkout -q release
git -C "$sha256" tag "v$version"
git -C "$clone" tag -f "v$version" "$commit" >/dev/null
# Makes the tarball in repository $1 into folder $2 and in clone $3 into
# folder $4; passes if they differ in the commit's id alone.
same_but_commit_id() {
    local name=xbm2pbm-$version.tar.gz
    (cd "$1" && bash packaging/source_tarball.sh "$2" >/dev/null) &&
        (cd "$3" && bash packaging/source_tarball.sh "$4" >/dev/null) &&
        cmp --ignore-initial=1024 <(gzip -dc "$2/$name") <(gzip -dc "$4/$name") &&
        test "$(git get-tar-commit-id < <(gzip -dc "$2/$name"))" = "$(git -C "$1" rev-parse HEAD)"
}
check "a sha256 repository makes the same tarball, but for its commit's id" \
    same_but_commit_id "$sha256" "$work/sha256-out" "$clone" "$work/tagged"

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
