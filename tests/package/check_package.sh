#!/usr/bin/env bash
# Checks the program as users get it: makes the release build as scripts/run
# does, installs it into a temporary DESTDIR and validates the desktop files
# there, builds the Debian package and checks its contents, fields, lintian's
# verdict and the binary's hardening, builds it again elsewhere to show that
# the bytes do not change, then starts the unpacked program for a smoke run.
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

# release_package SOURCE_DIR: the README's package build, into a build folder
# of its own (installing from build/release would overwrite the install
# manifest that a user's own install left there); prints the .deb.
release_package() {
    "$1/scripts/build-package" "$1/build/package" 2>"$work/build.log" ||
        fail "package build in $1: $(cat "$work/build.log")"
}

build=$source_dir/build/package
deb=$(umask 0022 && TZ=UTC LC_ALL=C.UTF-8 release_package "$source_dir")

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

contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}"; do
    grep -q " \./$file\$" <<<"$contents" || fail "not in the package: /$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
depended_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
# The Qt libraries' package names change between releases (libqt6core6t64).
qt_packages=()
for library in $(ldd "$build/src/app/typed-list" | awk '/libQt6(Core|Gui|Widgets)\.so/ { print $3 }'); do
    qt_packages+=("$(dpkg-query --search "$(readlink -f "$library")" | cut -d: -f1)")
done
[ ${#qt_packages[@]} -eq 3 ] || fail "the program links Qt libraries from: ${qt_packages[*]}"
for package in libc6 libstdc++6 "${qt_packages[@]}" qt6-qpa-plugins \
    "fonts-dejavu-core | fonts-liberation2 | fonts-noto-core | fonts-freefont-ttf"; do
    grep -Fxq "$package" <<<"$depended_names" || fail "Depends lacks $package: $depends"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
grep -qw qt6-translations-l10n <<<"$recommends" || fail "Recommends lacks qt6-translations-l10n: $recommends"
homepage=$(sed -n 's/^CMAKE_PROJECT_HOMEPAGE_URL:STATIC=//p' "$build/CMakeCache.txt")
[ "$(dpkg-deb --field "$deb" Homepage)" = "$homepage" ] || fail "Homepage is not $homepage"
binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$work/root/usr/share/metainfo/$app_id.metainfo.xml")
grep -q " \./usr/bin/$binary\$" <<<"$contents" || fail "the metainfo names a binary not in the package: $binary"
echo "ok: $(basename "$deb") holds the files, depends on: $depends; recommends: $recommends"

# The same commit built again from another path, in another time zone and
# locale and under another umask, packs to the same bytes. The copy takes
# git's folder along, where there is one, for the commit's time.
elsewhere=$work/elsewhere/typed-list
mkdir -p "$elsewhere"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard 2>/dev/null ||
    find . -path ./build -prune -o -type f -print0) |
    (cd "$source_dir" && tar --null --files-from - --create --file -) | tar --extract --file - --directory "$elsewhere"
[ -e "$source_dir/.git" ] && cp -a "$source_dir/.git" "$elsewhere/.git"
rebuilt=$(umask 0002 && TZ=Asia/Kathmandu LC_ALL=C release_package "$elsewhere")
[ "$(sha256sum <"$deb")" = "$(sha256sum <"$rebuilt")" ] ||
    fail "two builds of one source differ: $(diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "$rebuilt"); cmp "$deb" "$rebuilt")"
rm -rf "$work/elsewhere"
echo "ok: built again from another path, time zone, locale and umask, the package is the same to the byte"

# Not a tag at any level, pedantic and experimental included.
TMPDIR=$work lintian --info --display-experimental --pedantic "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
tags=$(grep -E '^[A-Z]: ' "$work/lintian" || true)
[ -z "$tags" ] || fail "lintian: $tags"
echo "ok: lintian at every level says nothing"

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

source "$(dirname "$0")/../../scripts/start-server.sh"
start_session_bus || fail "no session bus for the smoke runs"
QT_QPA_PLATFORM=offscreen smoke_run "the unpacked program starts on the offscreen platform"

start_xvfb
QT_QPA_PLATFORM=xcb smoke_run "the unpacked program shows its window in X"
