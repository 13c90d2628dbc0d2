#!/usr/bin/env bash
# The packages are reproducible: the Debian package and the Windows zips,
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
        for bits in i686 x86_64; do
            cmake -S . -B build/zip-$bits "${options[@]}" \
                -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$bits.cmake >/dev/null
            cmake --build build/zip-$bits >/dev/null
            (cd build/zip-$bits && cpack -G ZIP >/dev/null)
        done
    )
}

first=$work/first
second=$work/elsewhere/a-second-tree
build_packages "$first"
sleep 2
build_packages "$second"

for package in build/deb/xbm2pbm_*.deb build/zip-i686/xbm2pbm-*-win32.zip \
    build/zip-x86_64/xbm2pbm-*-win64.zip; do
    name=$(cd "$first" && ls $package)
    check "$(basename "$name") built twice is the same" cmp "$first/$name" "$second/$name"
done
checks_done
