#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: run-under-wine.sh PREFIX PROGRAM.exe [ARG ...]
# Runs a Windows program under Wine in its own prefix, quietly: no debug
# notices on standard error, and the prefix, the server and Wine's helper
# processes set up before the program runs, with no pipes of the caller's.
# (Helpers that a run started itself would hold that run's pipes open for as
# long as the server lives, so a captured run would not end with its
# program.) The server lingers 60 s after its last client;
# `run-under-wine.sh PREFIX --start` starts one that stays until
# `run-under-wine.sh PREFIX --stop` ends it, so that a test run with long
# pauses between its Windows programs (nested builds on a loaded machine)
# never starts a program while its server is going away.
set -eu
export WINEPREFIX="$1"
export WINEDEBUG=-all
shift
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

if [ "${1-}" = --stop ]; then
    if [ -d "$WINEPREFIX" ]; then
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    fi
    exit 0
fi

# Wine's own steps before the program: one that fails says so and ends the
# run with status 125, so that a run Wine could not start is never taken for
# the program's failure. (Wine's loader reports its own errors, "wine: ...",
# whatever WINEDEBUG says.)
step() {
    "$@" </dev/null >/dev/null 2>&1 9>&- || {
        status=$?
        echo "run-under-wine.sh: Wine could not start: \"$*\" failed with status $status" >&2
        exit 125
    }
}

mkdir -p "$WINEPREFIX"
if [ "${1-}" = --start ]; then
    (
        flock 9
        # A server left by an earlier run, the build's test discovery among
        # them, ends first: it would go away 60 s after its last client.
        "$wineserver" -k </dev/null >/dev/null 2>&1 9>&- || true
        "$wineserver" -w </dev/null >/dev/null 2>&1 9>&- || true
        step "$wineserver" -p
        step "$wine" wineboot
    ) 9>"$WINEPREFIX/.lock"
    exit 0
fi
(
    flock 9
    # 0: a new server, whose helpers start now; 2: one is running already.
    status=0
    "$wineserver" -p60 </dev/null >/dev/null 2>&1 9>&- || status=$?
    case $status in
        0) step "$wine" wineboot ;;
        2) ;;
        *) echo "run-under-wine.sh: Wine could not start: \"$wineserver -p60\" failed with status $status" >&2
           exit 125 ;;
    esac
) 9>"$WINEPREFIX/.lock"
status=0
"$wine" "$@" || status=$?
# A server that goes away while its program runs ends the program at once,
# by SIGQUIT or with status 1 and no word of its own. Where no server is
# left soon after a failed run, say so; the one started to find out is set
# up for the next program.
if [ "$status" -ne 0 ]; then
    for wait in 0 0.1 0.2 0.4; do
        sleep $wait
        if "$wineserver" -p60 </dev/null >/dev/null 2>&1; then
            "$wine" wineboot </dev/null >/dev/null 2>&1 || true
            echo "run-under-wine.sh: Wine's server went away while \"$1\" ran, which ended with status $status" >&2
            break
        fi
    done
fi
exit "$status"
