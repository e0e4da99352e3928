#!/usr/bin/env bash
# Checks the program as users get it: installs the test build into a
# temporary DESTDIR under a tight umask and validates the files there; builds
# the Debian source and binary packages as the README says (dpkg-buildpackage)
# and checks their contents, fields, debug symbols, lintian's verdict on the
# whole upload and the binary's hardening; builds them twice more with
# reprotest, from a copy with no git, varying where, when and how, to show
# that the bytes do not change; then starts the unpacked program.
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

installed=(
    usr/bin/typed-list
    "usr/share/applications/$app_id.desktop"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/metainfo/$app_id.metainfo.xml"
)
for size in 16 24 32 48; do
    installed+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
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
homepage_warned=""
if ! "${validate[@]}" "$metainfo" >/dev/null 2>&1; then
    validate+=(--override=url-homepage-missing=info)
    homepage_warned=yes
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

# build_packages OUT_DIR SOURCE_DIR: the README's package build; prints what it made.
build_packages() {
    "$2/scripts/build-package" "$1" 2>"$work/build.log" || fail "package build in $2: $(cat "$work/build.log")"
}
made=$(umask 0022 && TZ=UTC LC_ALL=C.UTF-8 build_packages "$work/first" "$source_dir")
grep -q 'tst_formstates' "$work/build.log" || fail "the package build built no test"
deb=$work/first/typed-list_${version}_amd64.deb
dbgsym=$work/first/typed-list-dbgsym_${version}_amd64.deb
changes=$work/first/typed-list_${version}_amd64.changes
for file in "$deb" "$dbgsym" "$changes" "$work/first/typed-list_$version.dsc" "$work/first/typed-list_$version.tar.xz"; do
    grep -qxF "$file" <<<"$made" || fail "the package build did not print $file: $made"
done
grep -q '^Format: 3.0 (native)$' "$work/first/typed-list_$version.dsc" || fail "the source is not 3.0 (native)"
sources=$(tar --list --file "$work/first/typed-list_$version.tar.xz")
! grep -qE '^typed-list/(build|obj-|\.git/)' <<<"$sources" ||
    fail "the source package holds build or git files: $(grep -E '^typed-list/(build|obj-|\.git/)' <<<"$sources" | head -n 3)"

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

contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}" usr/share/man/man1/typed-list.1.gz usr/share/doc/typed-list/copyright \
    usr/share/doc/typed-list/changelog.gz; do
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
# No home page yet: no placeholder address for a user or a software centre to follow.
[ -z "$(dpkg-deb --field "$deb" Homepage)" ] || fail "Homepage: $(dpkg-deb --field "$deb" Homepage)"
! grep -q '<url type="homepage">' "$metainfo" || fail "the metainfo names a home page"
binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$metainfo")
grep -q " \./usr/bin/$binary\$" <<<"$contents" || fail "the metainfo names a binary not in the package: $binary"
zcat <(dpkg-deb --fsys-tarfile "$deb" | tar --extract --to-stdout ./usr/share/doc/typed-list/changelog.gz) |
    head -n 1 | grep -qF "typed-list ($version)" || fail "the packaged changelog does not start at $version"
echo "ok: $(basename "$deb") holds the files, depends on: $depends; recommends: $recommends"

dpkg-deb -x "$deb" "$work/unpacked"
dpkg-deb -x "$dbgsym" "$work/unpacked-dbgsym"
program="$work/unpacked/usr/bin/typed-list"
build_id=$(readelf --notes "$program" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
symbols_file=$work/unpacked-dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -n "$build_id" ] && [ -f "$symbols_file" ] || fail "the dbgsym package has no symbols for build id '$build_id'"
readelf --sections "$symbols_file" | grep -q '\.debug_info' || fail "the dbgsym file holds no debug information"
! readelf --sections "$program" | grep -qE '\.debug_|\.comment' || fail "the packaged binary is not stripped"
echo "ok: $(basename "$dbgsym") holds the debug symbols of the stripped binary (build id $build_id)"

# The same commit built twice more by Debian's reprotest, from a copy with
# no git, as a checkout under umask 0002 leaves it, and with nocheck, as
# Debian builds without tests, which must build no test: the second build, in
# another folder, time zone (across the date line from the first), locale,
# umask, home, PATH, CPU count and year, packs to the same bytes as the first,
# and the first to those built above, from git and with the tests. The
# variations left out need a second user, FUSE or another host name.
"$source_dir/scripts/copy-project" "$work/reprotest/typed-list"
chmod -R g+w "$work/reprotest/typed-list"
nocheck_build='DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck scripts/build-package out'
(cd "$work/reprotest" && reprotest --no-diffoscope --min-cpus="$(nproc)" --store-dir="$work/reprotest/store" \
    --vary=-user_group,-fileordering,-domain_host,-kernel --build-command="$nocheck_build" typed-list \
    'out/*.deb out/*.dsc out/*.tar.xz' >"$work/reprotest.log" 2>&1) ||
    fail "reprotest: $(tail -n 30 "$work/reprotest.log"; cat "$work/reprotest/store/"*.diff 2>/dev/null)"
! grep -q 'tst_' "$work/reprotest.log" || fail "with nocheck, the build built tests: $(grep -m 3 'tst_' "$work/reprotest.log")"
for file in "$deb" "$dbgsym" "$work/first/typed-list_$version.dsc" "$work/first/typed-list_$version.tar.xz"; do
    again=$work/reprotest/store/control/source-root/out/$(basename "$file")
    cmp --quiet "$file" "$again" || fail "built from git and without, with tests and without, $(basename "$file") differs:" \
        "$(diff <(dpkg-deb --contents "$file" 2>/dev/null) <(dpkg-deb --contents "$again" 2>/dev/null))"
done
echo "ok: built again by reprotest without git, with nocheck (no test built), and once more elsewhere, in another time zone, locale, umask, home, PATH and year, the source and binary packages are the same to the byte"

# Not a tag at any level, pedantic and experimental included, on the whole
# upload, but for a few that arise only because the package builds on Debian
# 12 as well, each raised only by a lintian for which that holds:
# newer-standards-version by one older than the policy followed (Debian 12's
# knows none after 4.6.2), and by a newer one redundant-priority-optional-field
# and redundant-rules-requires-root-no-field, for fields Debian 12 needs (its
# lintian warns where Priority is missing, its dpkg builds as root without
# Rules-Requires-Root: no). They are let pass where this lintian knows them:
# one it does not know stops it.
passed=()
for tag in newer-standards-version redundant-priority-optional-field \
    redundant-rules-requires-root-no-field; do
    if lintian-explain-tags "$tag" >/dev/null 2>&1; then
        passed+=("$tag")
    fi
done
# Compat 13 is the newest level Debian 12's debhelper builds; a lintian that
# recommends a newer one says so at the pedantic level.
recommended=$(sed -n 's/^recommended=//p' /usr/share/lintian/data/debhelper/compat-level)
if [ "${recommended:-13}" -gt 13 ]; then
    passed+=(package-uses-old-debhelper-compat-version)
fi
# Where AppStream warns of the missing home page, lintian's run of the same
# validator reports a failure; the validation above holds for every other
# problem.
[ -z "$homepage_warned" ] || passed+=(appstream-metadata-validation-failed)
echo "ok: where lintian raises them, these tags are let pass: ${passed[*]}"
suppressed=()
[ ${#passed[@]} -eq 0 ] || suppressed=(--suppress-tags "$(IFS=,; echo "${passed[*]}")")
TMPDIR=$work lintian --info --display-experimental --pedantic "${suppressed[@]}" "$changes" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
tags=$(grep -E '^[A-Z]: ' "$work/lintian" || true)
[ -z "$tags" ] || fail "lintian: $tags"
echo "ok: lintian at every level says nothing of the source, binary and dbgsym packages"

# Built as Debian builds binaries: dpkg-buildflags' hardening, as devscripts'
# hardening-check reads it, and no run path. Control flow protection it
# cannot see: Debian's own start files carry no CET marking, so the linker
# drops it from every program, a one-line one built with -fcf-protection
# included; branch protection is arm64's (Debian 13's hardening-check asks
# for both).
dynamic=$(readelf --dynamic "$program")
! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" || fail "the binary has a run path: $(grep -E 'RPATH|RUNPATH' <<<"$dynamic")"
hardening=(hardening-check --nocfprotection)
# Its help, which it ends with a failing status, says which checks it knows.
known=$(hardening-check --help 2>&1 || true)
! grep -q -- --nobranchprotection <<<"$known" || hardening+=(--nobranchprotection)
"${hardening[@]}" "$program" >"$work/hardening" 2>&1 || fail "$(cat "$work/hardening")"
echo "ok: the packaged binary is hardened as dpkg-buildflags asks ($(tr -s '\n ' ' ' <"$work/hardening")) and has no run path"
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
