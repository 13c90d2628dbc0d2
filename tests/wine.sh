#!/usr/bin/env bash
# Runs a Windows program under Wine as the suites and CI run every one: the
# Windows builds' emulator, and the runner the scripts are given.
#     wine.sh BUILD LOADER PROGRAM [ARGUMENT...]   (LOADER: wine, or /usr/lib/wine/wine64)
#     wine.sh BUILD LOADER --make                   (the build: makes the prefix)
#     wine.sh BUILD --stop                          (stops its server)
# BUILD is the build's folder; its Wine prefix, wineprefix there, is made
# once.  In it:
# - Wine's automatic debugger is off, so that a program that crashes ends
#   with its exception's code (an access violation with status 5).  The
#   debugger Wine starts by default ends the program itself, with the
#   exception's code or, when it has not yet seen the exception, with 0.
# - One Wine server, started by the first run, serves every run until
#   --stop (the suites' last test; CI).  Debian's server otherwise begins to
#   shut down whenever no program of its prefix runs, and the next program
#   waits seconds for a new one.
# - The first run of each server starts Wine's background programs with no
#   output of ours open: they live as long as the server, and a test whose
#   output they held would never seem to end.
# A lock beside the prefix makes runs that start together do each of these
# once; what Wine says meanwhile goes to wineprefix.log beside it.  WINEDEBUG
# is -all unless the caller sets it.
set -euo pipefail
if [ $# -lt 2 ] || { [ "$2" != --stop ] && [ $# -lt 3 ]; }; then
    echo "usage: wine.sh BUILD LOADER PROGRAM [ARGUMENT...] | BUILD LOADER --make" \
         "| BUILD --stop" >&2
    exit 2
fi
build=$1
[[ $build = /* ]] || build=$PWD/$build
prefix=$build/wineprefix
loader=$2
shift 2
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG--all}
log=$prefix.log
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
ready=$prefix/debugger-off

# Makes the prefix, its debugger off in the 64-bit and the 32-bit view of
# the registry; the registry is saved when its server stops.  Its output
# goes to the log.
make_prefix() {
    if [ -d "$prefix" ]; then
        wineserver -k || true
        rm -rf "$prefix"
    fi
    mkdir -p "$prefix" &&
        wineserver -p &&
        "$loader" wineboot.exe --init &&
        "$loader" reg.exe add "$aedebug" /v Debugger /d false /f /reg:64 &&
        "$loader" reg.exe add "$aedebug" /v Debugger /d false /f /reg:32 &&
        wineserver -k && wineserver -w &&
        # Both AeDebug keys of the saved registry name a debugger that is not there.
        awk '/^\[/ { key = index($0, "CurrentVersion\\\\AeDebug]") > 0 }
             key && $0 == "\"Debugger\"=\"false\"" { found++ }
             END { exit found != 2 }' "$prefix/system.reg" &&
        touch "$ready"
}

# Says why the run cannot go on, and ends it.
fail() {
    echo "wine.sh: $1; $log says why" >&2
    exit 1
}

[ -d "$build" ] || mkdir -p "$build"
exec 9>"$prefix.lock"
flock 9
if [ "$loader" = --stop ]; then
    if wineserver -k 9>&- 2>/dev/null; then
        wineserver -w 9>&-
    fi
    exit 0
fi
if [ ! -e "$ready" ] && ! make_prefix </dev/null >"$log" 2>&1 9>&-; then
    # No server of a prefix half made stays behind.
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    fail "could not make the Wine prefix $prefix"
fi
if [ "$1" = --make ]; then
    exit 0
fi
# Starts the server, unless one runs (status 2), and boots it.
status=0
wineserver -p </dev/null >>"$log" 2>&1 9>&- || status=$?
if [ "$status" = 0 ]; then
    "$loader" wineboot.exe --init </dev/null >>"$log" 2>&1 9>&- ||
        fail "could not start Wine in $prefix"
elif [ "$status" != 2 ]; then
    fail "could not start a Wine server for $prefix"
fi
exec 9>&-
exec "$loader" "$@"
