#!/usr/bin/env bash
# scripts/piuparts, test-in-chroot and autopkgtest with stand-ins for the
# tools they drive: piuparts fails when one release fails, and says which;
# each refuses a release that is not a bare word before it touches anything;
# test-in-chroot asks mmdebstrap for a new user's minimal base, leaves nothing
# of a base that mmdebstrap failed to make or was stopped making (and gives a
# user's mmdebstrap a folder its subordinate ids can reach), has the
# command run as the user in a system entered with pivot_root, and, stopped,
# removes the system once every process of it has ended, but not a file system
# mounted in it from outside; autopkgtest, stopped while sbuild works, waits
# for sbuild to clean up, a HUP after the TERM included; and root gets a range
# of subordinate ids first for sbuild and autopkgtest, beside other users'
# ranges, while the machine's files stay as they are, a missing one missing.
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
    left=$(ls -A "$fake/cache" 2>/dev/null)
    if [ "$status" -ne 0 ] && grep -q "the mirror cannot be reached" <<<"$said" && [ -z "$left" ]; then
        passed "a failed mmdebstrap is told, and leaves nothing in the cache"
    else
        failed "a failed mmdebstrap: status $status, saying $said, leaving ${left:-nothing}"
    fi
    # A new user's machine: Debian's minimal base, with what the project's
    # first steps need (git to fetch it, sudo to install, adduser for a user).
    asked=$(tr ' ' '\n' <"$fake/mmdebstrap-args")
    included=$(sed -n 's/^--include=//p' <<<"$asked" | tr ',' '\n' | sort | tr '\n' ' ')
    if grep -qx -- --variant=minbase <<<"$asked" && [ "$included" = "adduser ca-certificates git sudo " ]; then
        passed "the base asked of mmdebstrap is a minimal Debian with $included"
    else
        failed "the base asked of mmdebstrap: $(cat "$fake/mmdebstrap-args")"
    fi

    # As a user, mmdebstrap maps only the subordinate ids into its
    # namespaces, and they must reach its folder: not one in the cache in
    # the user's home of mode 700, as Debian 13's adduser makes it.
    user_home=$fake/user-home
    mkdir -p "$user_home/bin"
    cat >"$user_home/bin/mmdebstrap" <<STAND_IN
#!/bin/sh
echo "\$TMPDIR" >"$user_home/mmdebstrap-tmpdir"
exit 1
STAND_IN
    chmod 755 "$user_home/bin/mmdebstrap"
    chown -R nobody:nogroup "$user_home"
    chmod 700 "$user_home"
    chmod 711 "$fake"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env PATH="$user_home/bin:$PATH" HOME="$user_home" \
        TYPED_LIST_CHROOT_CACHE="$user_home/.cache/sbuild" \
        bash -c 'source "$1" && debian_base bookworm buildd' base "$fake/scripts/debian-base.sh" >/dev/null 2>&1
    tmpdir=$(cat "$user_home/mmdebstrap-tmpdir" 2>/dev/null)
    if [ -n "$tmpdir" ] && setpriv --reuid=100000 --regid=100000 --clear-groups test -w "$tmpdir" -a -x "$tmpdir"; then
        passed "a user's mmdebstrap makes its folder where its subordinate ids reach it ($tmpdir)"
    else
        failed "a user's mmdebstrap was given a folder its subordinate ids cannot reach: ${tmpdir:-none}"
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
            [ -z "$(ls -A "$fake/cache")" ]; then
            passed "$signal while the base is made stops test-in-chroot, and leaves nothing"
        else
            failed "$signal while the base is made: stopped $stopped, mmdebstrap left: ${sleeping:-none}," \
                "mounts: $(grep " $fake/cache/" /proc/self/mountinfo | cut -d' ' -f5)," \
                "in the cache: $(ls "$fake/cache")"
            kill -KILL "$script" $sleeping 2>/dev/null
        fi
    done

    # The system as mmdebstrap is asked to make it, and stopped while the
    # command runs. mmdebstrap's stand-in makes the system's folder where
    # it is told to, in the given cases shares a file system in it from
    # outside (a user's folder), and takes its time, as the command would.
    # unshare's stand-in runs it as the namespace's first process and, once
    # that has ended, takes a second to end itself, writing in the folder, as
    # the kernel ending the namespace's other processes would.
    arch=$(dpkg --print-architecture)
    mkdir -p "$fake/minbase/etc" "$fake/system-tools" "$fake/cache"
    tar --create --file "$fake/cache/bookworm-$arch-minbase-user.tar" --directory "$fake/minbase" .
    cat >"$fake/system-tools/mmdebstrap" <<STAND_IN
#!/bin/bash
printf '%s\n' "\$@" >"$fake/mmdebstrap-args"
root=\$(mktemp -d "\$TMPDIR/mmdebstrap.XXXXXX")
if [ -e "$fake/share-a-folder" ]; then
    mkdir "\$root/shared" && mount -t tmpfs tmpfs "\$root/shared" && touch "\$root/shared/kept"
fi
echo "\$root" >"$fake/system-root"
exec sleep 60.5
STAND_IN
    cat >"$fake/system-tools/unshare" <<'STAND_IN'
#!/bin/bash
while [ "$1" != mmdebstrap ]; do shift; done
"$@" &
wait $!
sleep 1
mkdir "$TMPDIR/written-while-ending"
STAND_IN
    chmod +x "$fake/system-tools/"*
    for row in "TERM shared" "INT none" "HUP none"; do
        read -r signal sharing <<<"$row"
        rm -f "$fake/system-root" "$fake/share-a-folder"
        [ "$sharing" = none ] || touch "$fake/share-a-folder"
        PATH="$fake/system-tools:$PATH" stopped_by "$signal" "$fake/system-root" \
            "$fake/scripts/in-chroot" bookworm -- scripts/test --an-argument
        root=$(cat "$fake/system-root" 2>/dev/null)
        scratch=${root:+$(dirname "$root")}
        if [ "$sharing" = shared ]; then
            left=$(find "$scratch" -mindepth 1 -not -path "$root" -not -path "$root/shared*" 2>/dev/null)
            [ -e "$root/shared/kept" ] || left+=" (the shared file system's file removed)"
        else
            left=$(ls -A "$scratch" 2>/dev/null)
            [ ! -e "$scratch" ] || left+=" (the folder)"
        fi
        if [ "$stopped" = yes ] && [ -z "$sleeping" ] && [ -n "$root" ] && [ -z "$left" ]; then
            passed "$signal while the command runs ends every process, then removes the system" \
                "($sharing mounted in it from outside)"
        else
            failed "$signal while the command runs: stopped $stopped, left running: ${sleeping:-none}," \
                "left in the folder: ${left:-nothing}"
            kill -KILL "$script" $sleeping 2>/dev/null
        fi
        if [ -n "$root" ]; then
            umount "$root/shared" 2>/dev/null
            rm -rf "$scratch"
        fi
    done

    # What mmdebstrap was asked: the command, in the project's copy, run as
    # the user that adduser made, in a hook entered with pivot_root (in a
    # chrooted one, sbuild and autopkgtest could make no user namespace).
    command_hook=$(grep -- '--an-argument' "$fake/mmdebstrap-args")
    user=$(sed -n 's/.*adduser --quiet --disabled-password --comment "" \([a-z]*\)$/\1/p' "$fake/mmdebstrap-args")
    if [ -n "$user" ] && [[ $command_hook == --chrooted-customize-hook=* ]] &&
        [[ $command_hook == *'su\ --login'*'cd\ typed-list'*" $user -- scripts/test --an-argument "* ]] &&
        grep -q "^--customize-hook=scripts/copy-project \"\$1/home/$user/typed-list\"" "$fake/mmdebstrap-args"; then
        passed "the command runs as ${user}, whom adduser made, in the copy, in a system entered with pivot_root"
    else
        failed "the command's hook: ${command_hook:-none}; the user made: ${user:-none}"
    fi
    rm "$fake/cache/bookworm-$arch-minbase-user.tar"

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

    # Root's user namespaces get a range of ids, whatever the machine's
    # /etc/subuid and /etc/subgid hold: each row gives them (with "missing"
    # for no file at all), as a mount namespace of the check's own shows them,
    # and the range must be mapped for both users and groups, a file mounted in
    # /etc still seen, nothing written to TMPDIR, and the files then as they
    # were, a missing one still missing.
    ids_check=$fake/ids-check
    cat >"$ids_check" <<'CHECK'
#!/bin/bash
set -e
view=$1 source_dir=$2
mount -t tmpfs tmpfs "$view"
mkdir "$view/upper" "$view/work" "$view/tmp"
for pair in "subuid=$3" "subgid=$4"; do
    file=${pair%%=*} content=${pair#*=}
    if [ "$content" = missing ]; then
        mknod "$view/upper/$file" c 0 0
    else
        printf '%b' "$content" >"$view/upper/$file"
    fi
done
mount -t overlay -o lowerdir=/etc,upperdir="$view/upper",workdir="$view/work" machine /etc
echo "a file mounted in /etc" >"$view/mounted"
mount --bind "$view/mounted" /etc/resolv.conf
state() { for file in /etc/subuid /etc/subgid; do [ -e "$file" ] && echo "$file: [$(cat "$file")]" || echo "$file missing"; done; }
before=$(state)
source "$source_dir/scripts/debian-base.sh"
mapped=$(TMPDIR=$view/tmp with_subordinate_ids unshare --map-auto --map-root-user \
    cat /proc/self/uid_map /proc/self/gid_map /etc/resolv.conf 2>&1) || true
echo "uid and gid maps, then resolv.conf: $(tr -s ' \n' ' ' <<<"$mapped")"
grep -q "a file mounted in /etc" <<<"$mapped" || echo "not mapped: what is mounted in /etc is hidden"
[ "$(awk '$2 == 1879048192 { n++ } END { print n }' <<<"$mapped")" = 2 ] || echo "not mapped"
[ "$(state)" = "$before" ] || echo "changed: $(state)"
[ -z "$(ls -A "$view/tmp")" ] || echo "left in TMPDIR: $(ls -A "$view/tmp")"
CHECK
    chmod +x "$ids_check"
    mkdir "$fake/ids-view"
    while IFS='|' read -r name subuid subgid; do
        said=$(unshare --mount --propagation private "$ids_check" "$fake/ids-view" "$source_dir" "$subuid" "$subgid" 2>&1 </dev/null)
        if [ $? -eq 0 ] && ! grep -q "^not mapped\|^changed\|^left" <<<"$said"; then
            passed "root's user namespaces are mapped where $name"
        else
            failed "root's user namespaces where $name: $said"
        fi
    done <<'ROWS'
neither file is there|missing|missing
both files are empty||
another user's range comes first|someone:100000:65536\n|someone:100000:65536\n
root's range comes first for users alone|root:200000:65536\n|someone:100000:65536\nroot:200000:65536\n
root's range comes after another's|someone:100000:65536\nroot:200000:65536\n|someone:100000:65536\nroot:200000:65536\n
only the groups' file is missing|someone:100000:65536\n|missing
only the groups' file is empty|someone:100000:65536\n|
ROWS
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
