#!/usr/bin/env bash
# Checks the program as users get it: installs into a temporary DESTDIR and
# validates the desktop files there, builds the Debian package and checks its
# contents and dependencies, then starts the unpacked program for a smoke run.
# Usage: check_package.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

installed=(
    usr/bin/typed-list
    "usr/share/applications/$app_id.desktop"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/metainfo/$app_id.metainfo.xml"
)

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
for file in "${installed[@]}"; do
    [ -f "$work/root/$file" ] || fail "not installed: /$file"
done
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "$(appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml")"
echo "ok: the installed files stand where the conventions put them, and validate"

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
debs=("$work"/deb/typed-list_*.deb)
[ -f "${debs[0]}" ] || fail "no package built"
deb=${debs[0]}
contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || fail "not in the package: /$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
depended_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -Fxq "$package" <<<"$depended_names" || fail "Depends lacks $package: $depends"
done
echo "ok: $(basename "$deb") holds the files and depends on: $depends"

dpkg-deb -x "$deb" "$work/unpacked"
program="$work/unpacked/usr/bin/typed-list"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# smoke_run NAME: the program must still run after two seconds, having printed nothing.
smoke_run() {
    "$program" 2>"$work/stderr" &
    local pid=$!
    pids+=("$pid")
    if [ -n "${DISPLAY:-}" ]; then
        timeout 10 xdotool search --sync --pid "$pid" --name 'Задание 3' >/dev/null ||
            fail "$1: no window shown"
    fi
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "$1: the program ended: $(cat "$work/stderr")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [ ! -s "$work/stderr" ] || fail "$1: the program printed: $(cat "$work/stderr")"
    echo "ok: $1"
}

QT_QPA_PLATFORM=offscreen smoke_run "the unpacked program starts on the offscreen platform"

source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb
QT_QPA_PLATFORM=xcb smoke_run "the unpacked program shows its window in X"
