#!/usr/bin/env bash
# under-xvfb.sh PROJECT COMMAND [ARG...]: runs COMMAND with DISPLAY on an Xvfb
# of its own, for what reads its settings from a display (GTK), and ends the
# server with it, however the run ends.
set -uo pipefail
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
source "$1/scripts/start-server.sh"
shift
start_xvfb || exit 1
"$@" &
pids+=("$!")
wait "$!"
