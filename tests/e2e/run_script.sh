#!/usr/bin/env bash
# scripts/run with stand-ins for the build and for serve-vnc: the program runs
# on the display named; only its word that it could not open one (status 69)
# makes the script serve the window over VNC, and any other status is passed
# on.
# Usage: run_script.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir "$fake/scripts"
cp "$source_dir/scripts/run" "$fake/scripts/run"
export RECORD=$fake/record
cat >"$fake/program" <<'EOF'
#!/bin/sh
echo "program on DISPLAY=${DISPLAY:-} WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}" >>"$RECORD"
exit "$STATUS"
EOF
printf '#!/bin/sh\necho %s\n' "$fake/program" >"$fake/scripts/build-release"
printf '#!/bin/sh\necho "serve-vnc $1" >>"$RECORD"\n' >"$fake/scripts/serve-vnc"
chmod +x "$fake/program" "$fake/scripts/"*
source "$(dirname "$0")/cases.sh"

# expect STATUS EXIT RECORD [VAR=VALUE...]: the program ends with STATUS, and
# scripts/run must end with EXIT, having done what RECORD lists.
expect() {
    local status=$1 exit=$2 record=$3 got
    shift 3
    rm -f "$RECORD"
    env -u DISPLAY -u WAYLAND_DISPLAY STATUS="$status" "$@" "$fake/scripts/run" >/dev/null
    got=$?
    if [ "$got" -eq "$exit" ] && [ "$(cat "$RECORD" 2>/dev/null)" = "$record" ]; then
        passed "$* with the program ending $status: $(tr '\n' ';' <"$RECORD")"
    else
        failed "$(printf '%s with the program ending %s\n  ended %s, did:\n%s\n  expected %s, and:\n%s' \
            "$*" "$status" "$got" "$(cat "$RECORD" 2>/dev/null)" "$exit" "$record")"
    fi
}

serve="serve-vnc $fake/program"
expect 0 0 "program on DISPLAY=:7 WAYLAND_DISPLAY=" DISPLAY=:7
expect 0 0 "program on DISPLAY= WAYLAND_DISPLAY=wayland-7" WAYLAND_DISPLAY=wayland-7
expect 1 1 "program on DISPLAY=:7 WAYLAND_DISPLAY=" DISPLAY=:7
expect 3 3 "program on DISPLAY=:7 WAYLAND_DISPLAY=wayland-7" DISPLAY=:7 WAYLAND_DISPLAY=wayland-7
expect 69 0 "program on DISPLAY=:7 WAYLAND_DISPLAY=
$serve" DISPLAY=:7
expect 0 0 "$serve"

finish
