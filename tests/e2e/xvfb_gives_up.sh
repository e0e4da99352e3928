#!/usr/bin/env bash
# start_xvfb gives up, and says so, on an X server that never reports its
# display (a stand-in Xvfb that only waits) after its 10 s, and on one that
# dies at once as soon as it has died, not after the whole wait.
# Usage: xvfb_gives_up.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$fake"' EXIT
source "$source_dir/scripts/xvfb.sh"
failures=0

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
        echo "ok: start_xvfb gave up after $took ms: $(head -n 1 "$fake/said")"
    else
        echo "FAIL: start_xvfb returned $status after $took ms (at most $2), saying: $(cat "$fake/said")"
        failures=$((failures + 1))
    fi
}

expect 'exec sleep 60' 12000 "reported no display within 10 s"
expect 'echo "no screens found" >&2; exit 1' 3000 "did not start"
grep -q "no screens found" "$fake/said" || { echo "FAIL: the server's own words were not passed on"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
