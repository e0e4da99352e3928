#!/usr/bin/env bash
# Starts the program where no window can be opened: each case must end with
# status 69 and the one line given as the last on standard error, never with
# Qt's abort. Other libraries may speak first where the bare environment
# provokes them (fontconfig with no writable cache, say), but no other line
# may be the program's own or Qt's. Where the
# window does open, what Qt said while starting still reaches standard error.
# Usage: startup_failures.sh PROGRAM
set -uo pipefail
program=$1
runtime=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$runtime"' EXIT
source "$(dirname "$0")/cases.sh"

# expect LINE [VAR=VALUE...] -- [ARGS...]: runs the program in a clean
# environment with the variables given; the line goes to standard error, and
# nothing to standard output.
expect() {
    local line=$1 variables=() out err status
    shift
    while [ "$1" != -- ]; do variables+=("$1"); shift; done
    shift
    out=$(env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" "${variables[@]}" \
        timeout 20 "$program" "$@" 2>"$runtime/stderr" </dev/null)
    status=$?
    err=$(cat "$runtime/stderr")
    if [ "$status" -eq 69 ] && [ "$(tail -n 1 <<<"$err")" = "$line" ] && [ -z "$out" ] &&
        ! head -n -1 <<<"$err" | grep -qE '^(typed-list|qt\.|This application)|Qt platform plugin'; then
        passed "${variables[*]} $*"
    else
        failed "$(printf '%s %s\n  status %s, printed on standard error:\n%s\n  on standard output:\n%s\n  expected status 69 and on standard error, last and alone of the program'"'"'s and Qt'"'"'s lines:\n%s' \
            "${variables[*]}" "$*" "$status" "$err" "$out" "$line")"
    fi
}

# expect_running_with MESSAGE [VAR=VALUE...] -- [ARGS...]: the program starts
# on the offscreen platform, what Qt said while starting reaches standard
# error (within 20 s, however busy the machine), and the program is still
# running two seconds after.
expect_running_with() {
    local message=$1 variables=() pid said=no running=no
    shift
    while [ "$1" != -- ]; do variables+=("$1"); shift; done
    shift
    env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen "${variables[@]}" \
        "$program" "$@" 2>"$runtime/stderr" </dev/null &
    pid=$!
    pids+=("$pid")
    for _ in $(seq 200); do
        grep -qF -- "$message" "$runtime/stderr" && { said=yes; break; }
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$said" = yes ]; then
        sleep 2
        kill -0 "$pid" 2>/dev/null && running=yes
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ "$said" = yes ] && [ "$running" = yes ]; then
        passed "started with ${variables[*]} $*, and Qt's message reached standard error"
    else
        failed "$(printf '%s %s\n  message seen %s, still running %s, printed:\n%s\n  expected among it:\n%s' \
            "${variables[*]}" "$*" "$said" "$running" "$(cat "$runtime/stderr")" "$message")"
    fi
}

none="typed-list: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
expect "$none" --
expect "$none" DISPLAY= WAYLAND_DISPLAY= --
expect "$none" QT_QPA_PLATFORM=xcb --
expect "$none" QT_QPA_PLATFORM=xcb:nograb --
expect "$none" DISPLAY= -- -platform xcb
expect 'typed-list: cannot open the X11 display ":4242": could not connect to display :4242' \
    DISPLAY=:4242 --
expect 'typed-list: cannot open the X11 display "garbage": could not connect to display garbage' \
    DISPLAY=garbage --
expect 'typed-list: cannot open the X11 display ":4243": could not connect to display :4243' \
    DISPLAY=:4242 -- --display :4243
expect 'typed-list: cannot open the Wayland display "gone": Failed to create wl_display (No such file or directory)' \
    WAYLAND_DISPLAY=gone QT_QPA_PLATFORM=wayland --
expect 'typed-list: cannot open the Wayland display "wayland-0": Failed to create wl_display (No such file or directory)' \
    QT_QPA_PLATFORM=wayland --
expect 'typed-list: cannot start the window system: Could not find the Qt platform plugin "none" in ""' \
    -- -platform none

expect_running_with "invalid style override 'nosuchstyle'" -- -style nosuchstyle
expect_running_with "qt.qpa" QT_LOGGING_RULES='qt.qpa.*=true' --

# A display lost while the window is up is not a failure to start: it must
# not give the status on which scripts/run serves the window over VNC.
source "$(dirname "$0")/../../scripts/start-server.sh"
start_xvfb
xvfb_pid=$server_pid
start_session_bus
env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" timeout 20 "$program" 2>/dev/null </dev/null &
program_pid=$!
# Lost once the window is up, however long the program took to get there.
timeout 15 xdotool search --sync --onlyvisible --class typed-list >/dev/null ||
    failed "the window did not come up"
kill "$xvfb_pid"
wait "$program_pid"
status=$?
if [ "$status" -ne 69 ] && [ "$status" -ne 124 ] && [ "$status" -ne 0 ]; then
    passed "a display lost later ends the program with status $status"
else
    failed "a display lost later ended the program with status $status"
fi

finish
