#!/usr/bin/env bash
# Builds every download into one folder, with a SHA256SUMS file that
# `sha256sum -c` accepts:
#
#   xbm2pbm-<version>.tar.gz                              the source release
#   xbm2pbm_<version>_amd64.deb, _arm64.deb, _armhf.deb   Debian, Ubuntu,
#                                                         Raspberry Pi OS
#   xbm2pbm-<version>-1.x86_64.rpm, -1.aarch64.rpm        Fedora, RHEL, openSUSE
#   xbm2pbm-<version>-linux-x86_64.tar.gz, -aarch64.tar.gz,
#     -armv6.tar.gz                                       any Linux: static
#   xbm2pbm-<version>-win32.zip, -win64.zip               Windows
#
#     packaging/release.sh [--reuse-builds] DIR
#
# The source release is the commit checked out (source_tarball.sh), so the
# tree must have no changes that are not committed.  Each other download
# comes from the build of a preset (release, aarch64, armhf, musl,
# aarch64-musl, armv6, windows, windows64), made here with the program
# alone in build/package/<preset>.  With --reuse-builds, the presets' own
# folders (build/<preset>, with their tests) are used as they stand, as CI
# does once it has built and tested them: the files are the same either
# way.
#
# Before it builds anything it checks that every tool it needs is here,
# and names what is missing and the Debian package that brings it.  DIR
# appears only complete: the files are gathered beside it and put in place
# at the end; on any failure DIR is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."

reuse=no
if [ "${1:-}" = --reuse-builds ]; then
    reuse=yes
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: packaging/release.sh [--reuse-builds] DIR" >&2
    exit 2
fi
dest=$(realpath -m "$1")

# Every tool, and where to get it.
missing=()
need() {
    local tool=$1
    shift
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool: apt-get install $*")
}
need cmake cmake
need ninja ninja-build
need g++ g++
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
need arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf
need arm-linux-gnueabi-g++ g++-arm-linux-gnueabi
need i686-w64-mingw32-g++-posix g++-mingw-w64-i686
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
need dpkg-shlibdeps dpkg-dev
need rpmbuild rpm
need gzip gzip
need git git
# Strips the static programs, whatever their processor.
need llvm-strip llvm
# Zig, for the static programs, comes from the npm registry.
need npm nodejs npm
# The arm64 and armhf Debian packages' dependencies are read off Debian's C
# library for each, installed beside the machine's own.
for arch in arm64 armhf; do
    if ! dpkg-query -W -f '${Status}' libc6:$arch 2>/dev/null | grep -q 'ok installed'; then
        missing+=("the $arch C library: dpkg --add-architecture $arch && apt-get update && apt-get install libc6:$arch")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "packaging/release.sh: cannot build every download; missing:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi

mkdir -p "$(dirname "$dest")"
gathered=$(mktemp -d "$(dirname "$dest")/.release.XXXXXX")
trap 'rm -rf "$gathered"' EXIT

# The source release first: it refuses a tree with changes not committed,
# before anything is built.
packaging/source_tarball.sh "$gathered" >/dev/null
cmake/zig/install.sh >/dev/null

# Builds a preset (or takes its build as it stands) and packages it with
# each generator given.
package() {
    local preset=$1
    shift
    local dir=build/package/$preset
    if [ $reuse = yes ]; then
        dir=build/$preset
    else
        cmake --preset "$preset" -B "$dir" -DBUILD_TESTING=OFF -DXBM2PBM_BENCH=OFF >/dev/null
    fi
    cmake --build "$dir" >/dev/null
    local generator
    for generator in "$@"; do
        (cd "$dir" && cpack -G "$generator" -B "$gathered/$preset-$generator" >/dev/null)
        # CPack leaves its work folder beside the package.
        find "$gathered/$preset-$generator" -maxdepth 1 -type f \
            \( -name '*.deb' -o -name '*.rpm' -o -name '*.tar.gz' -o -name '*.zip' \) \
            -exec mv {} "$gathered" \;
        rm -rf "$gathered/$preset-$generator"
    done
}
package release DEB RPM
package aarch64 DEB RPM
package armhf DEB
package musl TGZ
package aarch64-musl TGZ
package armv6 TGZ
package windows ZIP
package windows64 ZIP

(cd "$gathered" && sha256sum -- *.deb *.rpm *.tar.gz *.zip >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
count=$(wc -l <"$gathered/SHA256SUMS")
if [ "$count" -ne 11 ]; then
    echo "packaging/release.sh: $count downloads made, not 11" >&2
    exit 1
fi
chmod 755 "$gathered"
rm -rf "$dest"
mv "$gathered" "$dest"
trap - EXIT
echo "packaging/release.sh: 11 downloads and SHA256SUMS in $dest"
