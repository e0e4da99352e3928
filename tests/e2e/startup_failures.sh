#!/usr/bin/env bash
# Starts the program where no window can be opened: each case must end with
# status 1 and exactly the one line given, never with Qt's abort.
# Usage: startup_failures.sh PROGRAM
set -uo pipefail
program=$1
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
failures=0

# expect LINE [VAR=VALUE...] -- [ARGS...]: runs the program in a clean
# environment with the variables given.
expect() {
    local line=$1 variables=() out status
    shift
    while [ "$1" != -- ]; do variables+=("$1"); shift; done
    shift
    out=$(env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" "${variables[@]}" \
        timeout 20 "$program" "$@" 2>&1 </dev/null)
    status=$?
    if [ "$status" -eq 1 ] && [ "$out" = "$line" ]; then
        echo "ok: ${variables[*]} $*"
    else
        printf 'FAIL: %s %s\n  status %s, printed:\n%s\n  expected status 1 and:\n%s\n' \
            "${variables[*]}" "$*" "$status" "$out" "$line"
        failures=$((failures + 1))
    fi
}

none="typed-list: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
expect "$none" --
expect "$none" DISPLAY= WAYLAND_DISPLAY= --
expect "$none" QT_QPA_PLATFORM=xcb --
expect "$none" DISPLAY= -- -platform xcb
expect 'typed-list: cannot open the X11 display ":4242": could not connect to display :4242' \
    DISPLAY=:4242 --
expect 'typed-list: cannot open the X11 display "garbage": could not connect to display garbage' \
    DISPLAY=garbage --
expect 'typed-list: cannot open the X11 display ":4243": could not connect to display :4243' \
    DISPLAY=:4242 -- --display :4243
expect 'typed-list: cannot open the Wayland display "gone": Failed to create wl_display (No such file or directory)' \
    WAYLAND_DISPLAY=gone QT_QPA_PLATFORM=wayland --
expect 'typed-list: cannot start the window system: Could not find the Qt platform plugin "none" in ""' \
    -- -platform none

[ "$failures" -eq 0 ]
