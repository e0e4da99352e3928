#!/usr/bin/env bash
# Checks the program as users get it: makes the release build as scripts/run
# does, installs it into a temporary DESTDIR and validates the desktop files
# there, builds the Debian package and checks its contents, dependencies,
# lintian's verdict and the binary's hardening, then starts the unpacked
# program for a smoke run.
# Usage: check_package.sh SOURCE_DIR APP_ID
set -euo pipefail
source_dir=$1
app_id=$2

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A build folder of its own: installing from build/release would overwrite the
# install manifest that a user's own install left there.
build=$source_dir/build/package
"$source_dir/scripts/build-release" "$build" >"$work/build.log" 2>&1 ||
    fail "release build: $(cat "$work/build.log")"

installed=(
    usr/bin/typed-list
    "usr/share/applications/$app_id.desktop"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/metainfo/$app_id.metainfo.xml"
    usr/share/man/man1/typed-list.1.gz
    usr/share/doc/typed-list/copyright
    usr/share/doc/typed-list/changelog.gz
)
for size in 16 24 32 48; do
    installed+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
for file in "${installed[@]}"; do
    [ -f "$work/root/$file" ] || fail "not installed: /$file"
done
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "$(appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" \
    "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not release $version"
zcat "$work/root/usr/share/doc/typed-list/changelog.gz" | head -n 1 | grep -qF "typed-list ($version)" ||
    fail "the changelog does not start at $version"
man_warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$work/root/usr/share/man/man1/typed-list.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
echo "ok: the installed files stand where the conventions put them, and validate"

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/deb/typed-list_*.deb)
[ -f "${debs[0]}" ] || fail "no package built"
deb=${debs[0]}
contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || fail "not in the package: /$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
depended_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
# The Qt libraries' package names change between releases (libqt6core6t64).
qt_packages=()
for library in $(ldd "$build/src/ui/typed-list" | awk '/libQt6(Core|Gui|Widgets)\.so/ { print $3 }'); do
    qt_packages+=("$(dpkg-query --search "$(readlink -f "$library")" | cut -d: -f1)")
done
[ ${#qt_packages[@]} -eq 3 ] || fail "the program links Qt libraries from: ${qt_packages[*]}"
for package in libc6 libstdc++6 "${qt_packages[@]}" qt6-qpa-plugins \
    "fonts-dejavu-core | fonts-liberation2 | fonts-noto-core | fonts-freefont-ttf"; do
    grep -Fxq "$package" <<<"$depended_names" || fail "Depends lacks $package: $depends"
done
echo "ok: $(basename "$deb") holds the files and depends on: $depends"

# No error or warning. Of the informational tags, binary-has-unneeded-section
# (.comment) remains: CPack strips with plain strip, which keeps the
# compiler's identification section.
TMPDIR=$work lintian --info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
unexpected=$(grep -E '^[EWI]:' "$work/lintian" | grep -v 'binary-has-unneeded-section .comment' || true)
[ -z "$unexpected" ] || fail "lintian has new tags: $unexpected"
echo "ok: lintian finds no error, warning or unexplained tag"

dpkg-deb -x "$deb" "$work/unpacked"
program="$work/unpacked/usr/bin/typed-list"

# Built as Debian builds binaries: dpkg-buildflags' hardening, no run path.
dynamic=$(readelf --dynamic "$program")
! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "the binary has a run path: $(grep -E 'RPATH|RUNPATH' <<<"$dynamic")"
grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" || fail "the binary is not position independent"
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "the binary is not linked with -z now"
readelf --program-headers "$program" | grep -q GNU_RELRO || fail "the binary is not linked with -z relro"
symbols=$(readelf --dyn-syms --wide "$program")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the binary has no stack protector"
grep -E '__[a-z]+_chk' <<<"$symbols" | grep -qv '__stack_chk' || fail "the binary has no fortified calls"
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
for flag in -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security -fstack-protector-strong; do
    grep -qF -- "$flag" <<<"$flags" || fail "the release build lacks $flag: $flags"
done
echo "ok: the packaged binary is hardened (PIE, relro, now, stack protector, fortify) and has no run path"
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
