#!/usr/bin/env bash
# The packages are reproducible: the Debian package and the Windows zip,
# built twice from the source tree's current commit, in two folders of
# different names and depths and at different times, are the same to the
# byte.
#     reproducible_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

# Builds the packages from a fresh clone in folder $1.
build_packages() {
    local tree=$1
    git clone -q "$source_dir" "$tree"
    (
        cd "$tree"
        local options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DXBM2PBM_TESTS=OFF -DXBM2PBM_BENCH=OFF)
        cmake -S . -B build/deb "${options[@]}" >/dev/null
        cmake --build build/deb >/dev/null
        (cd build/deb && cpack -G DEB >/dev/null)
        cmake -S . -B build/zip "${options[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
        cmake --build build/zip >/dev/null
        (cd build/zip && cpack -G ZIP >/dev/null)
    )
}

first=$work/first
second=$work/elsewhere/a-second-tree
build_packages "$first"
sleep 2
build_packages "$second"

for package in build/deb/xbm2pbm_*.deb build/zip/xbm2pbm-*-win32.zip; do
    name=$(cd "$first" && ls $package)
    check "$(basename "$name") built twice is the same" cmp "$first/$name" "$second/$name"
done
checks_done
