# Sourced by scripts that need a private X server.

# start_x_server SERVER [ARGS...]: starts an X server that reports its display
# number on -displayfd, exports DISPLAY, and appends the server's pid to the
# caller's pids array for it to stop. Fails with the server's own words when
# it does not report a display within 10 s.
start_x_server() {
    local report log pid display_number="" deadline=$((SECONDS + 10)) status=0
    report=$(mktemp)
    log=$(mktemp)
    "$@" -displayfd 3 3>"$report" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # The number arrives as one line; a running server has written all of it.
    until [ "$(wc -l <"$report")" -ge 1 ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$1 did not start:" >&2
            status=1
            break
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$1 reported no display within 10 s:" >&2
            status=1
            break
        fi
        sleep 0.1
    done
    [ "$status" -eq 0 ] && read -r display_number <"$report"
    [ "$status" -eq 0 ] || sed 's/^/  /' "$log" >&2
    rm -f "$report" "$log"
    [ "$status" -eq 0 ] || return 1
    export DISPLAY=":$display_number"
}

# start_xvfb [SCREEN]: Xvfb on a free display, not resetting when its last
# client leaves, which would refuse the next one.
start_xvfb() {
    start_x_server Xvfb -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp
}
