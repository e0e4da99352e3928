#!/usr/bin/env bash
# Checks the program as users get it: installs the test build into a
# temporary DESTDIR under a tight umask and validates the files there; makes
# a source package in a littered checkout; builds the Debian source and
# binary packages twice with reprotest (scripts/build-package, as the README
# says), from a copy with no git, varying where, when and how, to show that
# the bytes do not change; then starts the unpacked program. The package
# stage (scripts/autopkgtest) checks what sbuild builds, with the tests run.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR APP_ID
set -euo pipefail
source_dir=$1
build=$2
app_id=$3

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
APP_ID=$app_id
source "$(dirname "$0")/installed-files.sh"
# A build without the package tells the project's own release (its
# CMakeLists.txt), which is the changelog's latest.
version=$(cd "$source_dir" && dpkg-parsechangelog --show-field Version)
release_date=$(date --utc +%F --date "@$(cd "$source_dir" && dpkg-parsechangelog --show-field Timestamp)")

# Whoever installs, with whatever umask, others can read and run what is installed.
(umask 0077 && DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null)
for file in "${installed[@]}" usr/share/man/man1/typed-list.1; do
    [ -f "$work/root/$file" ] || fail "not installed: /$file"
done
badly_moded=$(cd "$work/root" && find . \( \( -type d ! -perm 0755 \) -o \
    \( -type f ! -perm 0644 ! \( -path ./usr/bin/typed-list -perm 0755 \) \) \) -printf '%m %p\n')
[ -z "$badly_moded" ] || fail "installed under umask 0077 with the modes: $badly_moded"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
metainfo=$work/root/usr/share/metainfo/$app_id.metainfo.xml
# The project has no home page yet: AppStream 1.0 warns of the missing
# address, which is let pass where the validator knows that tag (0.16 does
# not, and asks for none).
validate=(appstreamcli validate --no-net)
if ! "${validate[@]}" "$metainfo" >/dev/null 2>&1; then
    validate+=(--override=url-homepage-missing=info)
fi
"${validate[@]}" "$metainfo" >/dev/null 2>&1 || fail "$("${validate[@]}" "$metainfo" 2>&1)"
grep -q "<release version=\"$version\" date=\"$release_date\"/>" "$metainfo" ||
    fail "the metainfo does not release $version on $release_date: $(grep '<release ' "$metainfo")"
manual=$work/root/usr/share/man/man1/typed-list.1
head -n 1 "$manual" | grep -qF "\"$release_date\" \"typed-list $version\"" ||
    fail "the manual page is not of $version, $release_date: $(head -n 1 "$manual")"
man_warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
echo "ok: the installed files stand where the conventions put them, readable by all, and validate"

# A maintainer's dpkg-source in a checkout leaves out what builds, Python and
# editors leave there.
littered=$work/littered/typed-list
"$source_dir/scripts/copy-project" "$littered"
mkdir -p "$littered/build/test" "$littered/obj-x86_64-linux-gnu" "$littered/tests/e2e/__pycache__"
touch "$littered/build/test/CMakeCache.txt" "$littered/obj-x86_64-linux-gnu/typed-list" \
    "$littered/tests/e2e/__pycache__/checks.cpython-311.pyc" "$littered/src/ui/#UFormMain.cpp#" \
    "$littered/src/ui/UFormMain.cpp~" "$littered/src/ui/.UFormMain.cpp.swp"
(cd "$work/littered" && dpkg-source --build typed-list >/dev/null 2>&1) || fail "dpkg-source in a checkout"
litter=$(tar --list --file "$work/littered/typed-list_$version.tar.xz" |
    grep -E '/(build|obj-[^/]*|__pycache__)/|[#~]$|\.swp$' || true)
[ -z "$litter" ] || fail "a source package made in a checkout holds: $litter"
echo "ok: a source package made in a checkout leaves out build output and editor files"

# The same commit built twice by Debian's reprotest, from a copy with no git,
# as a checkout under umask 0002 leaves it, and with nocheck, as Debian builds
# without tests, which must build no test: the second build, in another
# folder, time zone (across the date line from the first), locale, umask,
# home, PATH, CPU count and year, packs to the same bytes as the first. The
# variations left out need a second user, FUSE or another host name.
"$source_dir/scripts/copy-project" "$work/reprotest/typed-list"
chmod -R g+w "$work/reprotest/typed-list"
nocheck_build='DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck scripts/build-package out'
(cd "$work/reprotest" && reprotest --no-diffoscope --min-cpus="$(nproc)" --store-dir="$work/reprotest/store" \
    --vary=-user_group,-fileordering,-domain_host,-kernel --build-command="$nocheck_build" typed-list \
    'out/*.deb out/*.dsc out/*.tar.xz' >"$work/reprotest.log" 2>&1) ||
    fail "reprotest: $(tail -n 30 "$work/reprotest.log"; cat "$work/reprotest/store/"*.diff 2>/dev/null)"
! grep -q 'tst_' "$work/reprotest.log" || fail "with nocheck, the build built tests: $(grep -m 3 'tst_' "$work/reprotest.log")"
echo "ok: built by reprotest without git, with nocheck (no test built), and once more elsewhere, in another time zone, locale, umask, home, PATH and year, the source and binary packages are the same to the byte"


dpkg-deb -x "$work/reprotest/store/control/source-root/out/typed-list_${version#*:}_$(dpkg --print-architecture).deb" \
    "$work/unpacked"
program=$work/unpacked/usr/bin/typed-list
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
