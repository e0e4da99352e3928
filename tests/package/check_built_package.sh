#!/usr/bin/env bash
# Checks the source and binary packages that the package stage built with
# their tests (scripts/autopkgtest: sbuild's .changes and what it lists, and
# its build log): the files made, the source package's format and contents,
# the binary package's files and fields, its debug symbols, lintian's verdict
# on the whole upload and the binary's hardening.
# Usage: check_built_package.sh SOURCE_DIR OUT_DIR APP_ID
set -euo pipefail
source_dir=$1
out=$2
APP_ID=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/installed-files.sh"
version=$(cd "$source_dir" && dpkg-parsechangelog --show-field Version)
# dpkg names its files without the epoch.
named=${version#*:}
arch=$(dpkg --print-architecture)
deb=$out/typed-list_${named}_$arch.deb
dbgsym=$out/typed-list-dbgsym_${named}_$arch.deb
changes=$out/typed-list_${named}_$arch.changes
dsc=$out/typed-list_$named.dsc
made=$(dcmd "$changes" "$dsc")
for file in "$deb" "$dbgsym" "$out/typed-list_$named.tar.xz"; do
    grep -qxF "$file" <<<"$made" || fail "the upload lacks $file: $made"
done
grep -q 'tst_formstates' "$out"/typed-list_*.build || fail "the package build built no test"
grep -q '^Format: 3.0 (native)$' "$dsc" || fail "the source is not 3.0 (native)"
sources=$(tar --list --file "$out/typed-list_$named.tar.xz")
! grep -qE '^typed-list/(build|obj-|\.git/)' <<<"$sources" ||
    fail "the source package holds build or git files: $(grep -E '^typed-list/(build|obj-|\.git/)' <<<"$sources" | head -n 3)"
echo "ok: the upload holds the source package, 3.0 (native) without build or git files, and the binary packages; the build ran the tests"

dpkg-deb -x "$deb" "$work/unpacked"
dpkg-deb -x "$dbgsym" "$work/unpacked-dbgsym"
program=$work/unpacked/usr/bin/typed-list
metainfo=$work/unpacked/usr/share/metainfo/$APP_ID.metainfo.xml

contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}" usr/share/man/man1/typed-list.1.gz usr/share/doc/typed-list/copyright \
    usr/share/doc/typed-list/changelog.gz; do
    grep -q " \./$file\$" <<<"$contents" || fail "not in the package: /$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
depended_names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
# Each Qt library the program needs is depended on by its package, named
# after its soname as Debian names library packages, less the suffix that
# changes between releases (libqt6core6t64); read from the binary, as the
# machine building the package need not have Qt installed.
qt_libraries=$(readelf --dynamic "$program" | sed -n 's/.*Shared library: \[libQt6\([A-Za-z]*\)\.so\.\([0-9]*\)\]/libqt6\1\2/p')
[ "$(wc -w <<<"$qt_libraries")" -ge 3 ] || fail "the program needs the Qt libraries: $qt_libraries"
for library in ${qt_libraries,,}; do
    grep -Eqx "$library(t64)?" <<<"$depended_names" || fail "Depends lacks $library: $depends"
done
for package in libc6 libstdc++6 qt6-qpa-plugins \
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

build_id=$(readelf --notes "$program" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
symbols_file=$work/unpacked-dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -n "$build_id" ] && [ -f "$symbols_file" ] || fail "the dbgsym package has no symbols for build id '$build_id'"
readelf --sections "$symbols_file" | grep -q '\.debug_info' || fail "the dbgsym file holds no debug information"
! readelf --sections "$program" | grep -qE '\.debug_|\.comment' || fail "the packaged binary is not stripped"
echo "ok: $(basename "$dbgsym") holds the debug symbols of the stripped binary (build id $build_id)"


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
# validator reports a failure; the package test's validation holds for every
# other problem.
appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 || passed+=(appstream-metadata-validation-failed)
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
