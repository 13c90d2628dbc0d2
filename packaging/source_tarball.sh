#!/usr/bin/env bash
# Makes the source release of the commit checked out, in DIR: the tracked
# tree under one folder, the same bytes from any clone of that commit,
# whatever its settings, the user's and the system's git settings (for new
# repositories too), and the attributes files outside the tree (git
# archive: files in the tree's order, owned by root, dated at the commit;
# gzip -n: no name or time of its own).  A partial clone first fetches the
# files of the commit it lacks from its promisor remote, as git would on
# demand.  The commit tagged v<version> is that version's release,
# xbm2pbm-<version>.tar.gz; any other commit is a snapshot, named after its
# day and hash as well (xbm2pbm-<version>-git<yyyymmdd>-<12 hex
# digits>.tar.gz), so that two different tarballs never share a name.  A
# tree with changes not committed is refused: the release is a commit; so
# is a clone that lacks files of the commit and cannot fetch them, and a
# DIR that cannot take the tarball.  What the name needs is read from the
# commit, not the checkout, which may be sparse.  A refusal is one line and
# status 1, before anything is written.  The tarball appears only complete;
# its path is printed.
#     packaging/source_tarball.sh DIR
#     packaging/source_tarball.sh --name     (prints the file name alone)
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: packaging/source_tarball.sh DIR | --name" >&2
    exit 2
fi
refuse() {
    echo "packaging/source_tarball.sh: $1" >&2
    exit 1
}
if [ "$1" != --name ]; then
    [ -n "$1" ] || refuse "the folder's name is empty"
    dest=$(realpath -m -- "$1")
fi
cd "$(dirname "$0")/.."

commit=$(git rev-parse -q --verify 'HEAD^{commit}' 2>/dev/null) ||
    refuse "no commit checked out: the source release is made in a git clone"
# The version, from the commit's CMakeLists.txt as git stores it (cat-file
# applies no filter or setting); a partial clone fetches it if it lacks it.
if ! why=$(git cat-file -e "$commit:CMakeLists.txt" 2>&1); then
    refuse "cannot read CMakeLists.txt from the commit: $(sed 's/^fatal: //' <<<"$why" | tail -n 1)"
fi
cmakelists=$(git cat-file blob "$commit:CMakeLists.txt")
version=$(sed -n 's/^project(xbm2pbm VERSION \([0-9.]*\) .*/\1/p' <<<"$cmakelists")
[ -n "$version" ] || refuse "no version in CMakeLists.txt"
name=xbm2pbm-$version
if ! git describe --exact-match --tags --match "v$version" "$commit" >/dev/null 2>&1; then
    day=$(TZ=UTC0 git log -1 --no-show-signature --format=%cd --date=format-local:%Y%m%d "$commit")
    name=$name-git$day-$(git rev-parse --short=12 "$commit")
fi
if [ "$1" = --name ]; then
    echo "$name.tar.gz"
    exit 0
fi

# DIR must be a folder this user can write in, or one that mkdir -p can
# make: the nearest path above it that exists (or is a link) is a folder
# this user can write in.  A folder of the tarball's name would take it in.
above=$dest
while [ ! -e "$above" ] && [ ! -L "$above" ]; do
    above=$(dirname "$above")
done
if [ ! -d "$above" ]; then
    [ "$above" = "$dest" ] || refuse "$1 is under $above, which is not a folder"
    refuse "$1 is not a folder"
fi
[ ! -d "$dest/$name.tar.gz" ] || refuse "$1 holds a folder named $name.tar.gz"
[ -w "$above" ] && [ -x "$above" ] || refuse "no permission to write in $above"

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    refuse "the tree has changes not committed"
fi

# A partial clone may lack objects of the commit (the files outside a
# sparse checkout), which the scratch repository below could not fetch:
# they are fetched here, all at once, with the command git runs to fetch
# them on demand from the clone's promisor remote.
missing_objects() {
    git rev-list --objects --no-walk --missing=print "$commit" | sed -n 's/^?//p'
}
promisor_remote() {
    git config --get extensions.partialClone ||
        { git config --type=bool --get-regexp '^remote\..*\.promisor$' || true; } |
            sed -n 's/^remote\.\(.*\)\.promisor true$/\1/p' | head -n 1
}
missing=$(missing_objects)
if [ -n "$missing" ]; then
    count=$(wc -l <<<"$missing")
    remote=$(promisor_remote)
    if [ -z "$remote" ]; then
        refuse "the clone lacks $count objects of the commit and has no promisor remote: make the tarball in a complete clone"
    fi
    git -c fetch.negotiationAlgorithm=noop fetch -q "$remote" --no-tags --no-write-fetch-head \
        --recurse-submodules=no --filter=blob:none --stdin <<<"$missing" >/dev/null 2>&1 || true
    if [ -n "$(missing_objects)" ]; then
        refuse "this partial clone lacks $count objects of the commit and cannot fetch them from $remote: run again where it can be reached, or in a complete clone"
    fi
fi

objects=$(cd "$(git rev-parse --git-path objects)" && pwd)
format=$(git rev-parse --show-object-format)
mkdir -p "$dest"
scratch=$(mktemp -d)
partial=""
trap 'rm -rf "$scratch"; [ -z "$partial" ] || rm -f "$partial"' EXIT
partial=$(mktemp "$dest/.$name.XXXXXX")
# The clone's own settings must not change the bytes: no line-end
# conversion, git's default modes, and no attributes but the tree's own.
# The archive is made in a scratch repository that borrows the clone's
# objects (so the clone's info/attributes goes unread), of the clone's
# object format, and which none of the user's or the system's settings
# reach: no configuration file or setting in the environment, no
# template, no attributes file (GIT_ATTR_NOSYSTEM, and core.attributesFile,
# which would default to the user's), whatever they say for new
# repositories.
scratch_git() {
    env -u GIT_DEFAULT_HASH -u GIT_TEMPLATE_DIR -u GIT_CONFIG_PARAMETERS -u GIT_CONFIG_COUNT \
        -u GIT_OBJECT_DIRECTORY \
        GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_ATTR_NOSYSTEM=1 \
        git -c core.autocrlf=false -c core.eol=lf -c core.attributesFile=/dev/null \
        -c tar.umask=0002 "$@"
}
scratch_git init -q --bare --template= --object-format="$format" "$scratch/repository.git"
echo "$objects" >"$scratch/repository.git/objects/info/alternates"
scratch_git --git-dir="$scratch/repository.git" \
    archive --format=tar --prefix="$name/" "$commit" | gzip -9 -n >"$partial"
chmod 644 "$partial"
mv "$partial" "$dest/$name.tar.gz"
partial=""
echo "$dest/$name.tar.gz"
