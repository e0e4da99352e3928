#!/usr/bin/env bash
# scripts/ensure-packages beside another apt that holds a lock, with apt
# pointed at a root of the test's own that has no sources (APT_CONFIG), and
# the lock held as apt holds it (fcntl): it waits for the package lists, which
# apt-get update takes, and for dpkg's lock, which install takes, rather than
# giving up, and once the lock is let go goes on to apt's own verdict, here
# that no such package is known.
# Usage: ensure_packages.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$fake"' EXIT
root=$fake/root
mkdir -p "$fake/bin" "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" "$root/etc/apt/sources.list.d" \
    "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" "$root/var/lib/dpkg"
touch "$root/var/lib/dpkg/status"
printf 'Dir "%s/";\nDir::State::status "%s/var/lib/dpkg/status";\n' "$root" "$root" >"$fake/apt.conf"
export APT_CONFIG=$fake/apt.conf
# The real apt-get, its words also copied where the test can wait for them.
cat >"$fake/bin/apt-get" <<STAND_IN
#!/bin/bash
set -o pipefail
/usr/bin/apt-get "\$@" | tee -a "$fake/apt-said"
STAND_IN
printf '#!/bin/sh\nexec "$@"\n' >"$fake/bin/sudo"
chmod +x "$fake/bin/"*
export PATH="$fake/bin:$PATH"
source "$source_dir/tests/e2e/cases.sh"

# held_while_installing LOCK SIGN: holds LOCK of the test's root, starts
# ensure-packages for a package no source has, and lets the lock go once SIGN
# shows in what it or apt-get said, that is once it has met the lock.
held_while_installing() {
    local lock=$1 sign=$2 script status ended=no
    rm -f "$fake/apt-said" "$fake/said" "$fake/held"
    /usr/bin/python3 -c 'import fcntl, signal, sys
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
signal.pause()' "$root/$lock" "$fake/held" &
    holder=$!
    for _ in $(seq 100); do [ -e "$fake/held" ] && break; sleep 0.1; done
    "$source_dir/scripts/ensure-packages" typed-list-no-such-package >"$fake/said" 2>&1 &
    script=$!
    for _ in $(seq 100); do
        cat "$fake/said" "$fake/apt-said" 2>/dev/null | grep -qF "$sign" && break
        kill -0 "$script" 2>/dev/null || break
        sleep 0.1
    done
    kill "$holder"
    wait "$holder" 2>/dev/null
    holder=""
    for _ in $(seq 300); do kill -0 "$script" 2>/dev/null || { ended=yes; break; }; sleep 0.1; done
    [ "$ended" = yes ] || kill "$script"
    wait "$script"
    status=$?
    if [ "$status" -eq 1 ] && grep -qF "$sign" "$fake/said" "$fake/apt-said" 2>/dev/null &&
        grep -q "Unable to locate package typed-list-no-such-package" "$fake/said"; then
        passed "$lock held by another: ensure-packages waits for it, then goes on to apt's verdict"
    else
        failed "$lock held by another: ended $ended with status $status, saying:" "$(cat "$fake/said")"
    fi
}

held_while_installing var/lib/apt/lists/lock "Waiting for the package lists"
held_while_installing var/lib/dpkg/lock-frontend "Waiting for cache lock"

finish
