# Sourced by the scripts that start processes. stop_on_signals FUNCTION: runs
# FUNCTION however the script ends: at its end, on exit, or on Ctrl+C, TERM
# or HUP, which end it with the status a shell they killed would have (130,
# 143, 129). Once begun, FUNCTION runs whole, whatever signals follow (a
# closed terminal sends HUP and then more); the script's status stays.
stop_on_signals() {
    trap "trap '' INT TERM HUP; $1" EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}
