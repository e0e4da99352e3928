#!/usr/bin/env bash
# start_xvfb gives up, and says so, on an X server that never reports its
# display (a stand-in Xvfb that only waits) after its 10 s, having ended it,
# and on one that dies at once as soon as it has died, not after the whole
# wait; neither is left for the caller to stop.
# Usage: xvfb_gives_up.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$fake"' EXIT
source "$source_dir/scripts/start-server.sh"
source "$(dirname "$0")/cases.sh"

# expect STAND_IN MOST_MS SAID: start_xvfb, with STAND_IN as Xvfb's script,
# must fail within MOST_MS milliseconds and say SAID.
expect() {
    local started status took
    printf '#!/bin/sh\n%s\n' "$1" >"$fake/Xvfb"
    chmod +x "$fake/Xvfb"
    started=$(date +%s%N)
    PATH="$fake:$PATH" start_xvfb 2>"$fake/said"
    status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -ne 0 ] && [ "$took" -le "$2" ] && grep -q "$3" "$fake/said"; then
        passed "start_xvfb gave up after $took ms: $(head -n 1 "$fake/said")"
    else
        failed "start_xvfb returned $status after $took ms (at most $2), saying: $(cat "$fake/said")"
    fi
    if [ -s "$fake/pid" ] && kill -0 "$(cat "$fake/pid")" 2>/dev/null; then
        failed "the server start_xvfb gave up on still runs"
    fi
    if [ "${#pids[@]}" -ne 0 ]; then
        failed "the server start_xvfb gave up on is left to stop: ${pids[*]}"
    fi
}

expect 'echo $$ >"'"$fake"'/pid"; exec sleep 60' 12000 "reported no display within 10 s"
expect 'echo "no screens found" >&2; exit 1' 3000 "did not start"
grep -q "no screens found" "$fake/said" || failed "the server's own words were not passed on"

# Stopped while it waits for a server that reports late, a script ends the
# server too: it is in pids from its start.
rm -f "$fake/pid"
printf '#!/bin/sh\necho $$ >"%s/pid"\nexec sleep 60\n' "$fake" >"$fake/Xvfb"
(
    pids=()
    trap 'kill "${pids[@]}" 2>/dev/null; exit 1' TERM
    PATH="$fake:$PATH" start_xvfb 2>/dev/null
) &
waiting=$!
until [ -s "$fake/pid" ]; do sleep 0.05; done
kill -TERM "$waiting"
wait "$waiting"
server=$(cat "$fake/pid")
for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$server" 2>/dev/null; then
    failed "stopped while it waited, the script left its server running"
else
    passed "stopped while it waited, the script ended its server"
fi

finish
