#!/usr/bin/env bash
# scripts/piuparts and scripts/test-in-chroot with stand-ins for the tools
# they drive: piuparts fails when one release fails, and says which; both
# refuse a release that is not a bare word before they touch anything; and
# test-in-chroot gives debootstrap sid's script only for a release that
# debootstrap has no script of its own for.
# Usage: release_scripts.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/scripts" "$fake/bin" "$fake/build"
cp "$source_dir/scripts/piuparts" "$source_dir/scripts/test-in-chroot" "$fake/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$fake/scripts/ensure-packages"
printf '#!/bin/sh\necho %s/typed-list.deb\n' "$fake" >"$fake/scripts/build-package"
printf '#!/bin/sh\necho "http://deb.example.org/debian Debian"\n' >"$fake/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$fake/bin/sudo"
cat >"$fake/bin/piuparts" <<'STAND_IN'
#!/bin/sh
case "$*" in
    *--distribution=trixie*) echo "ERROR: the package left files behind"; exit 1 ;;
    *) echo "PASS: All tests." ;;
esac
STAND_IN
cat >"$fake/bin/debootstrap" <<STAND_IN
#!/bin/sh
echo "\$@" >"$fake/debootstrap-args"
exit 1
STAND_IN
chmod +x "$fake/scripts/"* "$fake/bin/"*
export PATH="$fake/bin:$PATH"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

said=$("$fake/scripts/piuparts" 12 13 2>/dev/null)
status=$?
if [ "$status" -ne 0 ] && grep -q "Debian bookworm: PASS" <<<"$said" &&
    grep -q "Debian trixie: FAIL" <<<"$said"; then
    echo "ok: piuparts fails when one release fails, and says which: $(tr '\n' ' ' <<<"$said")"
else
    fail "piuparts ended with $status, saying: $said"
fi

for script in piuparts test-in-chroot; do
    for name in "../etc" "trixie/x" "Trixie" ""; do
        rm -f "$fake/debootstrap-args"
        "$fake/scripts/$script" "$name" >/dev/null 2>"$fake/said"
        status=$?
        if [ "$status" -eq 2 ] && grep -q "^Usage:" "$fake/said" && [ ! -e "$fake/debootstrap-args" ]; then
            echo "ok: $script refuses the release '$name'"
        else
            fail "$script took the release '$name': status $status, saying $(cat "$fake/said")"
        fi
    done
done

# The base is made only as root; where the test runs as a user, it stops at sudo.
if [ "$(id -u)" -eq 0 ]; then
    for release in bookworm nosuchrelease; do
        rm -f "$fake/debootstrap-args"
        TYPED_LIST_CHROOT_CACHE="$fake/cache" "$fake/scripts/test-in-chroot" "$release" \
            >/dev/null 2>&1
        args=$(cat "$fake/debootstrap-args" 2>/dev/null)
        case "$release:$args" in
            bookworm:*/scripts/sid*) fail "debootstrap was given sid's script for bookworm: $args" ;;
            bookworm:*bookworm*) echo "ok: debootstrap makes bookworm with its own script" ;;
            nosuchrelease:*nosuchrelease*/scripts/sid) echo "ok: a release debootstrap does not know gets sid's script" ;;
            *) fail "debootstrap for $release was given: $args" ;;
        esac
    done
    [ -z "$(ls -A "$fake/cache" 2>/dev/null | grep -v archives)" ] ||
        fail "a failed debootstrap left $(ls "$fake/cache") in the cache"
else
    echo "ok: skipped debootstrap's script, which needs root"
fi

[ "$failures" -eq 0 ]
