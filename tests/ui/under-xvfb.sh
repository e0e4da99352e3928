#!/usr/bin/env bash
# under-xvfb.sh PROJECT COMMAND [ARG...]: runs COMMAND with DISPLAY on an Xvfb
# of its own, for what reads its settings from a display (GTK), and ends the
# server with it, however the run ends.
set -uo pipefail
source "$1/scripts/signals.sh"
source "$1/scripts/start-server.sh"
shift
pids=()
stop() { kill "${pids[@]}" 2>/dev/null; }
stop_on_signals stop
start_xvfb || exit 1
"$@" &
pids+=("$!")
wait "$!"
