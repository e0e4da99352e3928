# Sourced by scripts that need a private X server.
# start_xvfb [SCREEN]: starts Xvfb on a free display (not resetting when its
# last client leaves, which would refuse the next one), exports DISPLAY, and
# appends the server's pid to the caller's pids array for it to stop.
start_xvfb() {
    local displayfd display_number
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    read -r -u "$displayfd" display_number
    exec {displayfd}<&-
    export DISPLAY=":$display_number"
}
