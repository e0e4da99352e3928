#!/usr/bin/env bash
# The build takes its version from debian/changelog in every form Debian's
# versions take: a backport, a stable update, a non-maintainer upload, an
# epoch, a Debian revision. Each configures, and the metainfo and the manual
# page tell the upstream part of the version whole.
# Usage: changelog_versions.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

while read -r version upstream; do
    tree=$work/$version
    "$source_dir/scripts/copy-project" "$tree"
    sed -i "1s/([^)]*)/($version)/" "$tree/debian/changelog"
    if ! cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1; then
        echo "FAIL: $version does not configure: $(tail -n 5 "$work/configure.log")"
        failures=$((failures + 1))
        continue
    fi
    release=$(grep -o '<release version="[^"]*"' "$tree/build/assets/org.typedlist.TypedList.metainfo.xml")
    manual=$(head -n 1 "$tree/build/assets/typed-list.1")
    if [ "$release" = "<release version=\"$upstream\"" ] && [[ $manual == *"\"typed-list $upstream\""* ]]; then
        echo "ok: $version builds as $upstream"
        passed=$((passed + 1))
    else
        echo "FAIL: $version: the metainfo says $release, the manual page $manual"
        failures=$((failures + 1))
    fi
done <<'VERSIONS'
1.0.0 1.0.0
1.0.0~bpo12+1 1.0.0~bpo12+1
1.0.0+deb13u1 1.0.0+deb13u1
1.0.0+nmu1 1.0.0+nmu1
2:1.2~rc1 1.2~rc1
1.0.0-3 1.0.0
1.0-rc1-2+b1 1.0-rc1
VERSIONS
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
