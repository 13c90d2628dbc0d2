#!/usr/bin/env bash
# Makes the source release, xbm2pbm-<version>.tar.gz in DIR: the tracked
# tree of the commit checked out, under xbm2pbm-<version>/, the same bytes
# from any clone of that commit (git archive: files in the tree's order,
# owned by root, dated at the commit; gzip -n: no name or time of its own).
# A tree with changes not committed is refused: the release is a commit.
#     packaging/source_tarball.sh DIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: packaging/source_tarball.sh DIR" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "packaging/source_tarball.sh: the tree has changes not committed" >&2
    exit 1
fi
version=$(sed -n 's/^project(xbm2pbm VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "packaging/source_tarball.sh: no version in CMakeLists.txt" >&2
    exit 1
fi
mkdir -p "$1"
git archive --format=tar --prefix="xbm2pbm-$version/" HEAD | gzip -9 -n >"$1/xbm2pbm-$version.tar.gz"
echo "$1/xbm2pbm-$version.tar.gz"
