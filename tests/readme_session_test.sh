#!/usr/bin/env bash
# The README's example session runs as it is written.  Its commands (the
# lines that start with "$ ") run in order in one shell, at the top of a
# scratch tree laid out as the build leaves the sources (a copy of the
# examples, and the program under test as build/release/converter/xbm2pbm);
# the lines after each command are its output and messages, merged.  Any
# line that differs fails the test, shown as a diff.
#     readme_session_test.sh README.md EXAMPLES_DIR PROGRAM
set -uo pipefail
readme=$1
examples=$(realpath "$2")
program=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The session: the indented lines of its section, less the indent (and
# less the CR of a checkout with Windows line ends).
awk '{ sub(/\r$/, "") }
     /^## / { on = ($0 == "## Example session") }
     on && /^    / { sub(/^    /, ""); print }' "$readme" >"$work/expected"
if ! grep -q '^\$ ' "$work/expected"; then
    echo "$readme has no command in its \"## Example session\""
    exit 1
fi
# The script that replays it: each command echoed as the README shows it,
# then run.
while IFS= read -r line; do
    case $line in
    '$ '*) printf 'printf "%%s\\n" %q\n%s\n' "$line" "${line#\$ }" ;;
    esac
done <"$work/expected" >"$work/session.sh"

tree=$work/tree
mkdir -p "$tree/build/release/converter"
cp -R "$examples" "$tree/examples"
ln -s "$program" "$tree/build/release/converter/xbm2pbm"
(cd "$tree" && env -u BASH_ENV LC_ALL=C bash "$work/session.sh" </dev/null >"$work/actual" 2>&1)

if diff -u --label "$readme" --label "the session as run" "$work/expected" "$work/actual"; then
    echo "1 passed, 0 failed: the README's example session runs as written"
else
    echo "0 passed, 1 failed: the README's example session runs otherwise (above)"
    exit 1
fi
