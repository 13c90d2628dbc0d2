# Sourced by .ci/run and the CI scripts beside it, from the top of the tree.

# The commands of a document's section (its indented lines), one a line
# (less the CR of a checkout with Windows line ends):
#     section_commands FILE TITLE
section_commands() {
    awk -v title="## $2" '{ sub(/\r$/, "") }
        /^## / { on = ($0 == title) }
        on && /^    [^ ]/ { sub(/^    /, ""); print }' "$1"
}

# The README's two commands, from its "Building and testing", into the
# array readme; any other number of commands is an error.
readme_commands() {
    mapfile -t readme < <(section_commands README.md "Building and testing")
    if [ ${#readme[@]} -ne 2 ]; then
        echo "the README's Building and testing has ${#readme[@]} commands, not 2" >&2
        return 1
    fi
}

# A command as root types it where there is no sudo (the README's word for
# root): its sudos dropped.
as_root() { printf '%s\n' "${1//sudo /}"; }

# The mirror this machine takes Debian 12 from, as its apt sources name it.
debian_mirror() {
    local mirror
    mirror=$(awk '/^URIs:/ { uri = $2 } /^Suites:.*bookworm( |$)/ { print uri; exit }' \
                 /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
                                    /etc/apt/sources.list 2>/dev/null || true)
    if [ -z "$mirror" ]; then
        echo "no Debian 12 (bookworm) mirror in this machine's apt sources" >&2
        return 1
    fi
    printf '%s\n' "$mirror"
}
