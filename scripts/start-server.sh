# Sourced by scripts that start a server that reports where it serves once it
# does (an X server, a session bus), and stop it with the rest of what they
# started; the end-to-end tests start theirs through it too.

# start_reporting WHAT COMMAND [ARGS...]: starts a server that writes one line,
# its WHAT (display number, address), to file descriptor 3 once it serves;
# sets `reported` to that line and `server_pid` to its pid. The pid also goes
# into the caller's pids array as it starts, so that a stop at any moment
# ends it. Fails with the server's own words when it does not report within
# 10 s, having ended it; the pid of a server that failed is taken out again,
# as it may soon name another process. The server's output is removed once it
# serves, unless SERVER_LOG_DIR names a folder to keep it in while it runs,
# as COMMAND.log; `server_log` names that file.
start_reporting() {
    local what=$1 report log pid deadline=$((SECONDS + 10)) status=0
    shift
    report=$(mktemp)
    if [ -n "${SERVER_LOG_DIR:-}" ]; then
        log=$SERVER_LOG_DIR/$(basename "$1").log
    else
        log=$(mktemp)
    fi
    "$@" 3>"$report" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # The line arrives whole; a running server has written all of it.
    until [ "$(wc -l <"$report")" -ge 1 ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$1 did not start:" >&2
            status=1
            break
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$1 reported no $what within 10 s:" >&2
            kill -KILL "$pid" 2>/dev/null
            status=1
            break
        fi
        sleep 0.1
    done
    if [ "$status" -eq 0 ]; then
        read -r reported <"$report"
        server_pid=$pid
        server_log=$log
        [ -n "${SERVER_LOG_DIR:-}" ] || rm -f "$log"
    else
        wait "$pid" 2>/dev/null
        unset 'pids[-1]'
        sed 's/^/  /' "$log" >&2
        rm -f "$log"
    fi
    rm -f "$report"
    return "$status"
}

# start_x_server SERVER [ARGS...]: an X server that reports its display number
# on -displayfd; exports DISPLAY.
start_x_server() {
    start_reporting display "$@" -displayfd 3 || return 1
    export DISPLAY=":$reported"
}

# start_xvfb [SCREEN]: Xvfb on a free display, not resetting when its last
# client leaves, which would refuse the next one.
start_xvfb() {
    start_x_server Xvfb -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp
}

# start_session_bus [ARGS...]: a D-Bus session bus of the caller's own, which
# ends with the rest; exports DBUS_SESSION_BUS_ADDRESS. Without one, D-Bus
# would launch a bus for the programs that outlives them.
start_session_bus() {
    start_reporting address dbus-daemon --session --nofork --print-address=3 "$@" || return 1
    export DBUS_SESSION_BUS_ADDRESS=$reported
}
