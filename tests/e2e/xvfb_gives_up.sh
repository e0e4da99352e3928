#!/usr/bin/env bash
# start_xvfb gives up, and says so, on an X server that never reports its
# display: a stand-in Xvfb that only waits.
# Usage: xvfb_gives_up.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$fake"' EXIT
printf '#!/bin/sh\nexec sleep 60\n' >"$fake/Xvfb"
chmod +x "$fake/Xvfb"

source "$source_dir/scripts/xvfb.sh"
started=$SECONDS
PATH="$fake:$PATH" start_xvfb 2>"$fake/said"
status=$?
took=$((SECONDS - started))
if [ "$status" -ne 0 ] && [ "$took" -le 12 ] && grep -q "reported no display within 10 s" "$fake/said"; then
    echo "ok: start_xvfb gave up after $took s: $(head -n 1 "$fake/said")"
else
    echo "FAIL: start_xvfb returned $status after $took s, saying: $(cat "$fake/said")"
    exit 1
fi
