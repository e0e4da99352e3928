# Sourced by the scripts that build, test or run on a fresh Debian: which
# release was asked for, the mirror apt uses, its base system as a tarball
# that mmdebstrap makes, and room in /etc/subuid for the user namespaces of
# sbuild and autopkgtest.

# debian_code_name NAME: prints the code name of a release asked for as 12,
# 13, a code name, testing, sid or unstable; fails for a name that is not a
# bare word, as it becomes part of file names.
debian_code_name() {
    case "$1" in
        12 | bookworm) echo bookworm ;;
        13 | trixie) echo trixie ;;
        unstable) echo sid ;;
        *) [[ "$1" =~ ^[a-z]+$ ]] && echo "$1" ;;
    esac
}

# debian_mirror: prints the address of the Debian mirror apt already uses.
debian_mirror() {
    local mirror
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(LABEL)' | awk '$2 == "Debian" { print $1; exit }')
    [ -n "$mirror" ] || { echo "apt names no Debian mirror" >&2; return 1; }
    echo "$mirror"
}

# The tarballs are kept where sbuild and autopkgtest-virt-unshare look for
# them by default, so that both find the same one when run by hand.
debian_base_cache=$(realpath --canonicalize-missing "${TYPED_LIST_CHROOT_CACHE:-$HOME/.cache/sbuild}")

# Where the machine's apt takes an expired Release file, so does apt in the
# systems made here; a caller may say so too.
debian_allow_expired=""
if apt-config dump Acquire::Check-Valid-Until | grep -q '"false"'; then
    debian_allow_expired=yes
fi

# debian_base CODE_NAME buildd|minbase: sets debian_base_tarball to the
# path of the release's base system as a tarball, made by mmdebstrap from the
# mirror apt already uses unless an earlier run made it: buildd holds
# build-essential, as Debian's build daemons start from; minbase, with git,
# ca-certificates, sudo and adduser, is a new user's machine. Made aside and
# moved in whole, the half-made one in debian_base_scratch, which the caller
# removes when a signal stops it. Not for a command substitution: a signal
# must reach the script itself while mmdebstrap works.
debian_base_scratch=""
debian_base_tarball=""
debian_base() {
    local release=$1 variant=$2 arch name mirror options=()
    arch=$(dpkg --print-architecture)
    name=$release-$arch.tar
    if [ "$variant" = minbase ]; then
        name=$release-$arch-minbase-user.tar
        options=(--include=git,ca-certificates,sudo,adduser)
    fi
    [ -z "$debian_allow_expired" ] || options+=(--aptopt='Acquire::Check-Valid-Until "false"')
    if [ ! -e "$debian_base_cache/$name" ]; then
        mirror=$(debian_mirror) || return 1
        echo "== making a $variant Debian $release from $mirror (kept in $debian_base_cache/$name)" >&2
        mkdir -p "$debian_base_cache"
        debian_base_scratch=$(mktemp -d "$debian_base_cache/$name.partial.XXXXXX")
        # As root, in namespaces of its own, whose end takes every process
        # and mount of it away, its folder in the scratch one. As a user,
        # mmdebstrap makes its own namespaces, where only the subordinate ids
        # are mapped: its folder stays in the shared TMPDIR, which they can
        # reach where they could not enter a home of mode 700 (Debian 13's),
        # and it removes the folder itself on TERM. In the background, so
        # that a signal reaches the script at once.
        local run=() tmpdir=${TMPDIR:-/tmp}
        if [ "$(id -u)" -eq 0 ]; then
            run=(unshare --pid --fork --kill-child --mount --propagation private)
            tmpdir=$debian_base_scratch
        fi
        TMPDIR=$tmpdir "${run[@]}" mmdebstrap --variant="$variant" "${options[@]}" \
            "$release" "$debian_base_scratch/$name" "$mirror" >"$debian_base_scratch/log" 2>&1 &
        if ! wait_for_stoppable $! "${run:+KILL}"; then
            tail -n 20 "$debian_base_scratch/log" >&2
            if grep -q 'is expired' "$debian_base_scratch/log"; then
                echo "The mirror's Release file for $release has expired, so apt does not trust it;" \
                    "scripts/in-chroot's --allow-expired-release takes it all the same." >&2
            fi
            echo "mmdebstrap failed" >&2
            return 1
        fi
        mv "$debian_base_scratch/$name" "$debian_base_cache/$name"
        rm -rf "$debian_base_scratch"
        debian_base_scratch=""
    fi
    debian_base_tarball=$debian_base_cache/$name
}

# wait_for_stoppable PID [SIGNAL]: waits for the job PID, which
# stop_stoppable ends with SIGNAL when a signal stops the script: TERM unless
# given, as Debian's tools clean up after themselves on TERM; KILL for
# unshare's namespaces, whose first process TERM does not end. KILL goes to
# that first process, not to unshare: unshare then ends once the kernel has
# ended every process of the namespace, and so does the wait.
stoppable=""
stop_signal=""
wait_for_stoppable() {
    stoppable=$1
    stop_signal=${2:-TERM}
    local status=0
    wait "$stoppable" || status=$?
    stoppable=""
    return "$status"
}
stop_stoppable() {
    [ -n "$stoppable" ] || return 0
    local first=""
    [ "$stop_signal" != KILL ] || read -r first _ 2>/dev/null <"/proc/$stoppable/task/$stoppable/children" || true
    kill "-$stop_signal" "${first:-$stoppable}" 2>/dev/null || true
    wait "$stoppable" 2>/dev/null || true
    stoppable=""
}

# with_subordinate_ids COMMAND...: becomes COMMAND (so call it in a subshell
# or a background job, whose pid is then COMMAND's), where the caller's range
# of subordinate user and group ids, which sbuild and autopkgtest map into
# their user namespaces, is the first line of /etc/subuid and /etc/subgid:
# Debian 12's unshare --map-auto takes the first line whoever it names. Users
# get a range when they are made. Root, which has none on a new machine, gets
# one for COMMAND alone, shown first in a mount namespace of its own, the
# machine's lines after it: the views are written to a file system of that
# namespace, and a missing file is shown through an overlay of /etc, so that
# nothing of the machine's changes and nothing is left on disk whatever stops
# it. Its ids start at 0x70000000, far above those useradd gives.
with_subordinate_ids() {
    local user first_uid="" first_gid=""
    user=$(id -un)
    if [ "$(id -u)" -ne 0 ]; then
        if grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null; then
            exec "$@"
        fi
        echo "$user has no range of subordinate ids for user namespaces; as root:" \
            "usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $user" >&2
        return 1
    fi
    read -r first_uid 2>/dev/null </etc/subuid || true
    read -r first_gid 2>/dev/null </etc/subgid || true
    [[ $first_uid != root:* || $first_gid != root:* ]] || exec "$@"
    exec unshare --mount --propagation private -- /bin/bash -c '
        set -euo pipefail
        # /mnt is hidden only while the views are made: the mounts made from
        # them keep its file system once it is unmounted.
        mount -t tmpfs -o mode=755 subordinate-ids /mnt
        for file in subuid subgid; do
            { echo root:1879048192:65536; cat "/etc/$file" 2>/dev/null || true; } >"/mnt/$file"
        done
        if [ ! -e /etc/subuid ] || [ ! -e /etc/subgid ]; then
            mkdir /mnt/etc /mnt/upper /mnt/work
            mount --rbind /etc /mnt/etc
            mount -t overlay -o lowerdir=/etc,upperdir=/mnt/upper,workdir=/mnt/work subordinate-ids /etc
            # What was mounted in /etc (a container'"'"'s resolv.conf) is
            # mounted again on the overlay.
            findmnt --list --noheadings --output TARGET | awk "/^\\/etc\\//" | while read -r target; do
                mount --bind "/mnt$target" "$target"
            done
            touch /etc/subuid /etc/subgid
        fi
        for file in subuid subgid; do
            mount --bind "/mnt/$file" "/etc/$file"
        done
        umount --lazy /mnt
        exec "$@"' with-subordinate-ids "$@"
}
