#!/usr/bin/env bash
# The package takes its version and date from debian/changelog in every form
# Debian's versions take: a backport, a stable update, a non-maintainer
# upload, an epoch, a Debian revision, and a date east of the date line. Each
# is built by scripts/build-package as the package is, with nocheck, but that
# the project's own compiles and links only make their output file, empty
# (CMake's compiler and linker launchers): dpkg-source, debian/rules, dh,
# CMake and make all run, in seconds. The package must carry the version
# whole, its metainfo and manual page the upstream part of it and the
# release's day in UTC, and the nocheck build no test.
# Usage: changelog_versions.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$source_dir/tests/e2e/cases.sh"

no_compile=$source_dir/tests/package/no-compile
export DEB_BUILD_OPTIONS=nocheck CMAKE_CXX_COMPILER_LAUNCHER=$no_compile CMAKE_CXX_LINKER_LAUNCHER=$no_compile

# packaged DEB FILE: prints FILE, as the package DEB holds it.
packaged() {
    dpkg-deb --fsys-tarfile "$1" | tar --extract --to-stdout "./$2"
}

# Each in a folder of its own, named by its place: a version's colon would
# break make in the test's own path.
form=0
while read -r version upstream released date; do
    form=$((form + 1))
    tree=$work/$form/project
    "$source_dir/scripts/copy-project" "$tree"
    sed -i "1s/([^)]*)/($version)/; s/^\( -- .*>  \).*/\1$date/" "$tree/debian/changelog"
    # A Debian revision belongs to a package with an upstream of its own:
    # source format 1.0 builds one without the upstream's tarball.
    [[ $version != *-* ]] || echo 1.0 >"$tree/debian/source/format"
    if ! made=$("$tree/scripts/build-package" "$work/$form/out" 2>"$work/build.log"); then
        failed "$version does not build: $(grep -m 3 -E '\*\*\*|error:' "$work/build.log")"
        continue
    fi
    deb=$(grep '\.deb$' <<<"$made")
    packaged_version=$(dpkg-deb --field "$deb" Version)
    release=$(packaged "$deb" usr/share/metainfo/org.typedlist.TypedList.metainfo.xml | grep -o '<release [^>]*>')
    manual=$(packaged "$deb" usr/share/man/man1/typed-list.1.gz | zcat | head -n 1)
    if grep -q 'tst_' "$work/build.log"; then
        failed "$version: the nocheck build built tests: $(grep -m 1 'tst_' "$work/build.log")"
    elif [ "$packaged_version" = "$version" ] &&
        [ "$release" = "<release version=\"$upstream\" date=\"$released\"/>" ] &&
        [[ $manual == *"\"$released\" \"typed-list $upstream\""* ]]; then
        passed "$version of $date builds as $upstream of $released"
    else
        failed "$version of $date: the package is $packaged_version, the metainfo says $release," \
            "the manual page $manual"
    fi
done <<'VERSIONS'
1.0.0 1.0.0 2026-12-15 Tue, 15 Dec 2026 00:00:00 +0000
1.0.0~bpo12+1 1.0.0~bpo12+1 2027-03-01 Mon, 01 Mar 2027 12:00:00 +0000
1.0.0+deb13u1 1.0.0+deb13u1 2027-02-28 Mon, 01 Mar 2027 08:00:00 +1400
1.0.0+nmu1 1.0.0+nmu1 2027-03-01 Mon, 01 Mar 2027 12:00:00 +0000
2:1.2~rc1 1.2~rc1 2027-03-01 Mon, 01 Mar 2027 12:00:00 +0000
1.0.0-3 1.0.0 2027-03-01 Mon, 01 Mar 2027 12:00:00 +0000
1.0-rc1-2 1.0-rc1 2027-03-01 Mon, 01 Mar 2027 12:00:00 +0000
VERSIONS
finish
