#!/usr/bin/env bash
# Makes the source release of the commit checked out, in DIR: the tracked
# tree under one folder, the same bytes from any clone of that commit,
# whatever its settings and the attributes files outside the tree (git
# archive: files in the tree's order, owned by root, dated at the commit;
# gzip -n: no name or time of its own).  The commit tagged v<version> is
# that version's release, xbm2pbm-<version>.tar.gz; any other commit is a
# snapshot, named after its day and hash as well
# (xbm2pbm-<version>-git<yyyymmdd>-<12 hex digits>.tar.gz), so that two
# different tarballs never share a name.  A tree with changes not
# committed is refused: the release is a commit.  The tarball appears
# only complete; its path is printed.
#     packaging/source_tarball.sh DIR
#     packaging/source_tarball.sh --name     (prints the file name alone)
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: packaging/source_tarball.sh DIR | --name" >&2
    exit 2
fi
[ "$1" = --name ] || dest=$(realpath -m "$1")
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(xbm2pbm VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "packaging/source_tarball.sh: no version in CMakeLists.txt" >&2
    exit 1
fi
name=xbm2pbm-$version
if ! git describe --exact-match --tags --match "v$version" HEAD >/dev/null 2>&1; then
    day=$(TZ=UTC0 git log -1 --format=%cd --date=format-local:%Y%m%d HEAD)
    name=$name-git$day-$(git rev-parse --short=12 HEAD)
fi
if [ "$1" = --name ]; then
    echo "$name.tar.gz"
    exit 0
fi

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "packaging/source_tarball.sh: the tree has changes not committed" >&2
    exit 1
fi
commit=$(git rev-parse --verify HEAD^{commit})
objects=$(cd "$(git rev-parse --git-common-dir)/objects" && pwd)
mkdir -p "$dest"
scratch=$(mktemp -d)
partial=""
trap 'rm -rf "$scratch"; [ -z "$partial" ] || rm -f "$partial"' EXIT
partial=$(mktemp "$dest/.$name.XXXXXX")
# The clone's own settings must not change the bytes: no line-end
# conversion, git's default modes, and no attributes but the tree's own.
# The user's and the system's are turned off; the clone's info/attributes
# the archive never sees, made as it is in a scratch repository that has
# none and borrows the clone's objects.
export GIT_ATTR_NOSYSTEM=1
git init -q --bare --template= "$scratch/repository.git"
echo "$objects" >"$scratch/repository.git/objects/info/alternates"
git --git-dir="$scratch/repository.git" -c core.autocrlf=false -c core.eol=lf \
    -c core.attributesFile=/dev/null -c tar.umask=0002 \
    archive --format=tar --prefix="$name/" "$commit" | gzip -9 -n >"$partial"
chmod 644 "$partial"
mv "$partial" "$dest/$name.tar.gz"
partial=""
echo "$dest/$name.tar.gz"
