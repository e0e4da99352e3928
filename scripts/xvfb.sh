# Sourced by scripts that need a private X server.
# start_xvfb [SCREEN]: starts Xvfb on a free display (not resetting when its
# last client leaves, which would refuse the next one), exports DISPLAY, and
# appends the server's pid to the caller's pids array for it to stop. Fails
# with the server's own words when it does not report a display within 10 s.
start_xvfb() {
    local report log pid display_number="" deadline=$((SECONDS + 10)) status=0
    report=$(mktemp)
    log=$(mktemp)
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp \
        3>"$report" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # The number arrives as one line; a running server has written all of it.
    until [ "$(wc -l <"$report")" -ge 1 ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            status=1
            break
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "Xvfb reported no display within 10 s:" >&2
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
