#!/usr/bin/env bash
# Runs two builds of the program (say the Linux one and the Windows one
# under Wine) on every fixture and checks that they agree: the same exit
# status and the same standard output, byte for byte, and the same message,
# except that where one build runs out of address space (a 32-bit program
# with a header that claims close to 2 GiB) the other may get further.
#     compare_builds.sh "REFERENCE COMMAND" "OTHER COMMAND" FIXTURE...
set -uo pipefail
read -r -a reference <<<"$1"
read -r -a other <<<"$2"
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for fixture in "$@"; do
    "${reference[@]}" "$fixture" >"$work/out1" 2>"$work/err1"; status1=$?
    "${other[@]}" "$fixture" >"$work/out2" 2>"$work/err2"; status2=$?
    same=yes
    [ "$status1" = "$status2" ] || same=no
    cmp -s "$work/out1" "$work/out2" || same=no
    if ! cmp -s "$work/err1" "$work/err2" &&
        ! grep -q "out of memory" "$work/err1" "$work/err2"; then
        same=no
    fi
    if [ "$same" = yes ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "DIFFERS: $fixture (status $status1 / $status2)"
        echo "  reference: $(head -c 200 "$work/err1")"
        echo "  other:     $(head -c 200 "$work/err2")"
    fi
done
echo "$passed passed, $failed failed"
test "$failed" -eq 0
