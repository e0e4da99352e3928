#!/usr/bin/env bash
# scripts/piuparts, test-in-chroot and autopkgtest with stand-ins for the
# tools they drive: piuparts fails when one release fails, and says which;
# each refuses a release that is not a bare word before it touches anything;
# test-in-chroot leaves nothing of a base that mmdebstrap failed to make or
# was stopped making, and of its copy all but a file system mounted in it
# from outside; autopkgtest, stopped while sbuild works, waits for
# sbuild to clean up, a HUP after the TERM included; and root, with no subordinate ids of its own, gets a
# range for sbuild and autopkgtest while the machine's files stay as they are.
# Usage: release_scripts.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
# A script that fails the test may leave a mount behind; it goes first.
clean_up() {
    awk -v prefix="$fake/" 'index($5, prefix) == 1 { print $5 }' /proc/self/mountinfo |
        sort -r | while read -r mount_point; do umount "$mount_point"; done
    rm -rf --one-file-system "$fake"
}
trap clean_up EXIT
mkdir -p "$fake/scripts" "$fake/bin" "$fake/build"
for script in piuparts test-in-chroot autopkgtest in-chroot project-files copy-project debian-base.sh signals.sh; do
    cp "$source_dir/scripts/$script" "$fake/scripts/"
done
printf '#!/bin/sh\nexit 0\n' >"$fake/scripts/ensure-packages"
printf '#!/bin/sh\nfor file in %s; do echo "%s/$file"; done\n' \
    "typed-list_1.dsc typed-list-dbgsym_1_amd64.deb typed-list_1_amd64.deb typed-list_1_amd64.changes" \
    "$fake" >"$fake/scripts/build-package"
printf '#!/bin/sh\necho "http://deb.example.org/debian Debian"\n' >"$fake/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$fake/bin/sudo"
cat >"$fake/bin/piuparts" <<'STAND_IN'
#!/bin/sh
case "$*" in
    *dbgsym* | *.dsc* | *.changes* | *" "*.deb*.deb*) echo "ERROR: given more than the package: $*"; exit 1 ;;
    *--distribution=trixie*) echo "ERROR: the package left files behind"; exit 1 ;;
    *) echo "PASS: All tests." ;;
esac
STAND_IN
cat >"$fake/bin/mmdebstrap" <<STAND_IN
#!/bin/sh
echo "\$@" >"$fake/mmdebstrap-args"
echo "E: the mirror cannot be reached"
exit 1
STAND_IN
chmod +x "$fake/scripts/"* "$fake/bin/"*
export PATH="$fake/bin:$PATH"
source "$source_dir/tests/e2e/cases.sh"

said=$("$fake/scripts/piuparts" 12 13 2>/dev/null)
status=$?
if [ "$status" -ne 0 ] && grep -q "Debian bookworm: PASS" <<<"$said" &&
    grep -q "Debian trixie: FAIL" <<<"$said"; then
    passed "piuparts fails when one release fails, and says which: $(tr '\n' ' ' <<<"$said")"
else
    failed "piuparts ended with $status, saying: $said"
fi

for script in piuparts test-in-chroot autopkgtest; do
    for name in "../etc" "trixie/x" "Trixie" ""; do
        rm -f "$fake/mmdebstrap-args"
        "$fake/scripts/$script" "$name" >/dev/null 2>"$fake/said"
        status=$?
        if [ "$status" -eq 2 ] && grep -q "^Usage:" "$fake/said" && [ ! -e "$fake/mmdebstrap-args" ]; then
            passed "$script refuses the release '$name'"
        else
            failed "$script took the release '$name': status $status, saying $(cat "$fake/said")"
        fi
    done
done

# stopped_by SIGNAL MARKER COMMAND...: runs COMMAND with the stand-ins' cache,
# and sends it SIGNAL once a stand-in has made MARKER; sets `script` to its
# pid, `stopped` to whether it ended, and `sleeping` to the processes it left
# running (the stand-ins' sleeps), told by the session it leads, which they
# keep however they are orphaned. The signal's default action is restored, as a
# job in the background of a script starts with INT ignored.
stopped_by() {
    local signal=$1 marker=$2
    shift 2
    TYPED_LIST_CHROOT_CACHE="$fake/cache" setsid env --default-signal "$@" >/dev/null 2>&1 &
    script=$!
    for _ in $(seq 100); do [ -e "$marker" ] && break; sleep 0.1; done
    [ -e "$marker" ] || failed "$* made no $(basename "$marker")"
    kill "-$signal" "$script"
    stopped=no
    # Room for a busy machine; a stop that works ends well within it.
    for _ in $(seq 200); do kill -0 "$script" 2>/dev/null || { stopped=yes; break; }; sleep 0.1; done
    wait "$script" 2>/dev/null
    # A zombie has ended; init may be late to reap one it adopted.
    sleeping=$(ps -o pid=,stat= -s "$script" | awk '$2 !~ /^Z/ { print $1 }')
}

# The base is made only as root; where the test runs as a user, it stops at sudo.
if [ "$(id -u)" -eq 0 ]; then
    said=$(TYPED_LIST_CHROOT_CACHE="$fake/cache" "$fake/scripts/test-in-chroot" bookworm 2>&1 >/dev/null)
    status=$?
    left=$(ls -A "$fake/cache" 2>/dev/null | grep -v archives)
    if [ "$status" -ne 0 ] && grep -q "the mirror cannot be reached" <<<"$said" && [ -z "$left" ]; then
        passed "a failed mmdebstrap is told, and leaves nothing in the cache"
    else
        failed "a failed mmdebstrap: status $status, saying $said, leaving ${left:-nothing}"
    fi

    # Stopped while mmdebstrap works (a stand-in that mounts in the folder it
    # is given and then takes its time), at once: mmdebstrap and its mount
    # gone, and the half-made base with them.
    cat >"$fake/bin/mmdebstrap" <<STAND_IN
#!/bin/sh
mkdir "\$TMPDIR/root" && mount -t tmpfs tmpfs "\$TMPDIR/root" && touch "$fake/mmdebstrap-mounted"
exec sleep 60.5
STAND_IN
    for signal in INT TERM HUP; do
        rm -f "$fake/mmdebstrap-mounted"
        stopped_by "$signal" "$fake/mmdebstrap-mounted" "$fake/scripts/test-in-chroot" bookworm
        if [ "$stopped" = yes ] && [ -z "$sleeping" ] &&
            ! grep -q " $fake/cache/" /proc/self/mountinfo &&
            [ -z "$(ls -A "$fake/cache" | grep -v archives)" ]; then
            passed "$signal while the base is made stops test-in-chroot, and leaves nothing"
        else
            failed "$signal while the base is made: stopped $stopped, mmdebstrap left: ${sleeping:-none}," \
                "mounts: $(grep " $fake/cache/" /proc/self/mountinfo | cut -d' ' -f5)," \
                "in the cache: $(ls "$fake/cache")"
            kill -KILL "$script" $sleeping 2>/dev/null
        fi
    done

    # Stopped while the command runs, with a file system mounted in the copy
    # from outside its namespaces (a user sharing a folder with it): the copy
    # goes, but not what that file system holds. The stand-in for unshare
    # mounts it and takes its time, as the command would.
    arch=$(dpkg --print-architecture)
    mkdir -p "$fake/minbase/etc/apt/apt.conf.d" "$fake/minbase/usr/sbin" "$fake/minbase/mnt" "$fake/cache" "$fake/sharing"
    tar --create --file "$fake/cache/bookworm-$arch-minbase.tar" --directory "$fake/minbase" .
    cat >"$fake/sharing/unshare" <<STAND_IN
#!/bin/bash
while [ "\$1" != inside ]; do shift; done
mkdir "\$2/mnt/shared" && mount -t tmpfs tmpfs "\$2/mnt/shared" && touch "\$2/mnt/shared/kept" &&
    echo "\$2" >"$fake/copy-root"
exec sleep 60.5
STAND_IN
    chmod +x "$fake/sharing/unshare"
    PATH="$fake/sharing:$PATH" stopped_by TERM "$fake/copy-root" "$fake/scripts/in-chroot" bookworm -- true
    root=$(cat "$fake/copy-root" 2>/dev/null)
    shared=${root:+$root/mnt/shared}
    if [ "$stopped" = yes ] && [ -z "$sleeping" ] && [ -n "$shared" ] && [ -e "$shared/kept" ]; then
        passed "TERM while the command runs removes the copy but not a file system mounted in it"
    else
        failed "TERM while the command runs: stopped $stopped, left: ${sleeping:-none}," \
            "the mounted file system's file: $([ -e "$shared/kept" ] && echo kept || echo removed)"
        kill -KILL "$script" $sleeping 2>/dev/null
    fi
    if [ -n "$root" ]; then
        umount "$shared"
        rm -rf "$(dirname "$root")"
    fi
    rm "$fake/cache/bookworm-$arch-minbase.tar"

    # Stopped while sbuild works (a stand-in that takes a second to clean up
    # on TERM, as sbuild does), the script ends once sbuild has cleaned up,
    # and leaves no process of it.
    cp -r "$source_dir/debian" "$fake/"
    touch "$fake/cache/bookworm-$(dpkg --print-architecture).tar"
    cat >"$fake/bin/sbuild" <<STAND_IN
#!/bin/bash
sleep 60.5 &
trap 'kill \$!; sleep 1; touch "$fake/sbuild-cleaned"; exit 1' TERM
touch "$fake/sbuild-started"
wait
STAND_IN
    chmod +x "$fake/bin/sbuild"
    for signal in INT TERM HUP; do
        rm -f "$fake/sbuild-started" "$fake/sbuild-cleaned"
        stopped_by "$signal" "$fake/sbuild-started" "$fake/scripts/autopkgtest" 12
        cleaned=no
        [ -e "$fake/sbuild-cleaned" ] && cleaned=yes
        if [ "$stopped" = yes ] && [ "$cleaned" = yes ] && [ -z "$sleeping" ]; then
            passed "$signal while sbuild works stops autopkgtest once sbuild has cleaned up"
        else
            failed "$signal while sbuild works: stopped $stopped, sbuild cleaned up $cleaned, left: ${sleeping:-none}"
            kill -KILL "$script" $sleeping 2>/dev/null
        fi
    done

    # sbuild and autopkgtest map a range of ids into their namespaces.
    source "$fake/scripts/debian-base.sh"
    before=$(cat /etc/subuid /etc/subgid 2>/dev/null)
    mapped=$(with_subordinate_ids unshare --map-auto --map-root-user cat /proc/self/uid_map /proc/self/gid_map 2>&1)
    if [ "$(wc -l <<<"$mapped")" -eq 4 ] && [ "$(cat /etc/subuid /etc/subgid 2>/dev/null)" = "$before" ]; then
        passed "root's user namespaces get a range of subordinate ids, and /etc/subuid and /etc/subgid stay"
    else
        failed "root's user namespaces were mapped: $mapped; the files changed: $(cat /etc/subuid /etc/subgid)"
    fi
else
    skipped "mmdebstrap's stop, sbuild's stop and root's subordinate ids: they need root"
fi

# The stop runs whole whatever signals follow the first (a closed terminal
# sends HUP and then more): HUP while sbuild cleans up after TERM, and the
# script still ends only once sbuild has cleaned up.
if [ "$(id -u)" -eq 0 ]; then
    cat >"$fake/bin/sbuild" <<STAND_IN
#!/bin/bash
sleep 60.5 &
trap 'kill \$!; touch "$fake/sbuild-cleaning"; sleep 2; touch "$fake/sbuild-cleaned"; exit 1' TERM
touch "$fake/sbuild-started"
wait
STAND_IN
    rm -f "$fake/sbuild-started" "$fake/sbuild-cleaning" "$fake/sbuild-cleaned"
    TYPED_LIST_CHROOT_CACHE="$fake/cache" setsid env --default-signal "$fake/scripts/autopkgtest" 12 >/dev/null 2>&1 &
    script=$!
    for _ in $(seq 100); do [ -e "$fake/sbuild-started" ] && break; sleep 0.1; done
    kill -TERM "$script"
    for _ in $(seq 100); do [ -e "$fake/sbuild-cleaning" ] && break; sleep 0.1; done
    kill -HUP "$script"
    ended_early=no
    for _ in $(seq 200); do
        kill -0 "$script" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$fake/sbuild-cleaned" ] || ended_early=yes
    wait "$script" 2>/dev/null
    if [ "$ended_early" = no ] && [ -e "$fake/sbuild-cleaning" ]; then
        passed "HUP after TERM while sbuild cleans up: autopkgtest still waits for it"
    else
        failed "HUP after TERM while sbuild cleans up: autopkgtest ended before sbuild had cleaned up"
        kill -KILL "$script" 2>/dev/null
    fi
else
    skipped "a second signal while sbuild cleans up: sbuild's stop needs root"
fi

finish
