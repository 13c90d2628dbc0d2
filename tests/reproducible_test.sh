#!/usr/bin/env bash
# The downloads are reproducible: packaging/release.sh, run in a fresh clone
# of the source tree's current commit, in a folder of another name and
# depth and at another time, makes every file of RELEASE_DIR (the release
# folder made from the source tree) again, byte for byte, SHA256SUMS
# included.  The clone builds each preset with the program alone, so where
# the source tree's folder was made from the presets' tested builds
# (--reuse-builds), this also shows that those give the same files.
#     reproducible_test.sh SOURCE_DIR RELEASE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
release=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

tree=$work/elsewhere/a-second-tree
git clone -q "$source_dir" "$tree"
# Zig keeps what it builds for each target (the C library, libc++) under the
# path it is installed at: the clone takes the source tree's installation,
# so that they are not built again, minutes each.
if [ -d "$source_dir/build/zig" ]; then
    mkdir -p "$tree/build"
    ln -s "$source_dir/build/zig" "$tree/build/zig"
fi
"$tree/packaging/release.sh" "$work/again"

check "the same downloads" test "$(cd "$release" && ls)" = "$(cd "$work/again" && ls)"
for file in "$release"/*; do
    name=$(basename "$file")
    check "$name made again is the same" cmp "$file" "$work/again/$name"
done
checks_done
