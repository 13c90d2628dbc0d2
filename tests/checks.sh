# Sourced by the shell tests: check DESCRIPTION COMMAND... runs the command
# and counts it as passed or failed; checks_done prints the tally and fails
# if any check did.
passed=0
failed=0
check() {
    local what=$1; shift
    if "$@"; then
        echo "ok: $what"; passed=$((passed + 1))
    else
        echo "FAILED: $what"; failed=$((failed + 1))
    fi
}
checks_done() {
    echo "$passed passed, $failed failed"
    test "$failed" -eq 0
}
