#!/usr/bin/env bash
# The package's scripts and its tests' entry points, with stand-ins where
# Debian's tools take minutes: scripts/build-package builds on a machine that
# lacks the tools it calls (devscripts, dpkg-dev) by installing them;
# scripts/autopkgtest fails when a test fails, when none ran or one was
# skipped, and has sbuild run autopkgtest without sudo in the unshare testbed
# of the same base; each of debian/tests runs pytest or the start-up check on
# the installed program and desktop entry, and together they run every
# end-to-end module that tests the program rather than the project's scripts.
# Usage: package_scripts.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
source "$source_dir/tests/e2e/cases.sh"
arch=$(dpkg --print-architecture)

# A machine without devscripts and dpkg-dev: every command but theirs, and an
# ensure-packages that installs a package by adding its commands. The build
# itself is the real one, with nocheck, but that the project's compiles and
# links only make their output file (as in changelog_versions.sh).
# The build dependencies are the machine's own, installed first where missing
# (a fresh one has no debhelper until a package build asks for it).
"$source_dir/scripts/ensure-packages" --build-depends "$source_dir" >/dev/null
mkdir -p "$fake/machine" "$fake/installed"
missing=$(dpkg -L devscripts dpkg-dev | grep -E '^/usr/s?bin/' | xargs -n 1 basename | sort -u)
for command in /usr/bin/* /usr/sbin/*; do
    grep -qxF "$(basename "$command")" <<<"$missing" || ln -sf "$command" "$fake/machine/"
done
"$source_dir/scripts/copy-project" "$fake/project"
cat >"$fake/project/scripts/ensure-packages" <<STAND_IN
#!/bin/sh
for package in "\$@"; do
    [ "\$package" = --build-depends ] && exit 0
    dpkg -L "\$package" | grep -E '^/usr/s?bin/' | xargs --no-run-if-empty ln -sf --target-directory="$fake/installed"
done
STAND_IN
chmod +x "$fake/project/scripts/ensure-packages"
no_compile=$source_dir/tests/package/no-compile
made=$(PATH="$fake/machine:$fake/installed" DEB_BUILD_OPTIONS=nocheck CMAKE_CXX_COMPILER_LAUNCHER="$no_compile" \
    CMAKE_CXX_LINKER_LAUNCHER="$no_compile" "$fake/project/scripts/build-package" "$fake/deb" 2>"$fake/said")
status=$?
if [ "$status" -eq 0 ] && grep -q "/typed-list_1.0.0_$arch.deb\$" <<<"$made"; then
    passed "build-package installs the tools it calls on a machine that lacks them"
else
    failed "build-package on a machine without devscripts and dpkg-dev: status $status, printed $made," \
        "saying $(tail -n 3 "$fake/said")"
fi

# scripts/autopkgtest with sbuild and autopkgtest as they work: sbuild
# prefixes autopkgtest with sudo unless given a root argument (0.85), puts
# its own unshare testbed before the options given unless its configuration
# sets them (0.89), takes exit status 0 and 2 (skipped) as passed and 8 (no
# tests) as none, and ends well whatever autopkgtest says unless its
# configuration has $autopkgtest_require_success. The stand-in
# autopkgtest gives the verdict asked for in $fake/verdict, its summary only
# of the tests it ran. What sbuild built is checked by a stand-in that notes
# it was asked.
mkdir -p "$fake/bin" "$fake/cache"
printf '#!/bin/sh\ntouch "%s"\n' "$fake/built-checked" >"$fake/project/tests/package/check_built_package.sh"
touch "$fake/cache/bookworm-$arch.tar"
cat >"$fake/bin/sbuild" <<STAND_IN
#!/bin/bash
root=(sudo --) options=() run="" build_dir=.
grep -q '^\\\$autopkgtest_opts = ' "\${SBUILD_CONFIG:-/nonexistent}" ||
    options=(-- unshare --release unstable --arch $arch)
for argument in "\$@"; do
    case "\$argument" in
        --autopkgtest-root-arg=) root=() ;;
        --autopkgtest-root-arg=*) root=("\${argument#*=}") ;;
        --autopkgtest-opt=*) options+=("\${argument#*=}") ;;
        --run-autopkgtest) run=yes ;;
        --build-dir=*) build_dir=\${argument#*=} ;;
    esac
done
tree=\${*: -1}
touch "\$tree/../typed-list_1.0.0.dsc" "\$build_dir/typed-list_1.0.0_$arch.changes"
[ -n "\$run" ] || exit 0
[ \${#options[@]} -gt 0 ] || options=(-- null)
status=0
if [ \${#root[@]} -gt 0 ]; then
    echo "sudo: a password is required"
    status=1
else
    autopkgtest "\$tree/../typed-list_1.0.0.dsc" "\$build_dir/typed-list_1.0.0_$arch.changes" "\${options[@]}" ||
        status=\$?
fi
case "\$status" in 0 | 2 | 8) exit 0 ;; esac
grep -q '^\\\$autopkgtest_require_success = 1;' "\${SBUILD_CONFIG:-/nonexistent}" && exit 1
exit 0
STAND_IN
cat >"$fake/bin/autopkgtest" <<STAND_IN
#!/bin/bash
printf '%s\n' "\$@" >"$fake/autopkgtest-args"
summary=/dev/null
for argument in "\$@"; do
    case "\$argument" in --summary-file=*) summary=\${argument#*=} ;; esac
done
case "\$(cat "$fake/verdict")" in
    pass) printf 'window-on-x11        PASS\nstartup-failures     PASS\n' >"\$summary" ;;
    fail) printf 'window-on-x11        FAIL non-zero exit status 1\nstartup-failures     PASS\n' >"\$summary"; exit 4 ;;
    skip) printf 'window-on-x11        SKIP Test needs root\nstartup-failures     PASS\n' >"\$summary"; exit 2 ;;
    none) exit 8 ;;
    # The testbed failed after a test passed: the others never ran.
    broken) printf 'startup-failures     PASS\n' >"\$summary"; exit 16 ;;
esac
STAND_IN
chmod +x "$fake/bin/"*

while read -r verdict expected; do
    echo "$verdict" >"$fake/verdict"
    rm -f "$fake/autopkgtest-args" "$fake/built-checked"
    (cd "$fake/project" && PATH="$fake/bin:$PATH" TYPED_LIST_CHROOT_CACHE="$fake/cache" \
        scripts/autopkgtest 12 >"$fake/said" 2>&1)
    status=$?
    testbed=$(sed -n '/^--$/,$p' "$fake/autopkgtest-args" 2>/dev/null | tr '\n' ' ')
    if [ "$testbed" != "-- unshare --tarball $fake/cache/bookworm-$arch.tar " ]; then
        failed "autopkgtest verdict $verdict: it ran in the testbed '$testbed', saying $(tail -n 3 "$fake/said")"
    elif { [ "$expected" = passes ] && [ "$status" -eq 0 ] && [ -e "$fake/built-checked" ]; } ||
        { [ "$expected" = fails ] && [ "$status" -ne 0 ]; }; then
        passed "autopkgtest verdict $verdict: the package stage $expected"
    else
        failed "autopkgtest verdict $verdict: the package stage ended with $status, saying $(tail -n 3 "$fake/said")"
    fi
done <<'VERDICTS'
pass passes
fail fails
skip fails
none fails
broken fails
VERDICTS

# Each of debian/tests run with pytest and the start-up check as stand-ins
# that note what they are given, in a copy of the source as autopkgtest gives
# it. The copy's modules are listed before the stand-ins replace its scripts.
mkdir -p "$fake/python/pytest"
touch "$fake/python/pytest/__init__.py"
cat >"$fake/python/pytest/__main__.py" <<STAND_IN
import sys
with open("$fake/given", "a") as given:
    given.write(" ".join(sys.argv[1:]) + "\n")
STAND_IN
tests=$fake/source
"$source_dir/scripts/copy-project" "$tests"
modules=$(cd "$tests" && ls tests/e2e/test_*.py)
printf '#!/bin/sh\necho "startup_failures.sh $*" >>"%s"\n' "$fake/given" >"$tests/tests/e2e/startup_failures.sh"
: >"$fake/given"
for test in $(sed -n 's/^Tests: *//p' "$tests/debian/tests/control" | tr ',' ' '); do
    (cd "$tests" && PYTHONPATH="$fake/python" "debian/tests/$test") >/dev/null 2>&1 ||
        failed "debian/tests/$test: stand-ins ended with $?"
done
program=/usr/bin/typed-list
entry=/usr/share/applications/org.typedlist.TypedList.desktop
while read -r given; do
    case "$given" in
        "startup_failures.sh $program") ;;
        *" --program=$program --desktop-entry=$entry") ;;
        *) failed "a test is not given the installed program and desktop entry: $given" ;;
    esac
done <"$fake/given"
# The modules that test the project's scripts and the suite itself (the VNC
# session, the server starts, interrupted runs, the program lookup) need its
# tree: they run in the build's CTest only.
not_run=$(grep -v -e '^tests/e2e/test_vnc_' -e '^tests/e2e/test_start_server' \
    -e '^tests/e2e/test_interrupted_runs' -e '^tests/e2e/test_program_lookup' <<<"$modules" |
    while read -r module; do grep -qw "$module" "$fake/given" || echo "$module"; done)
if [ -z "$not_run" ] && [ "$(wc -l <"$fake/given")" -ge 3 ]; then
    passed "debian/tests run every module that tests the program, on the installed one"
else
    failed "debian/tests leave out: ${not_run:-none}; they gave: $(cat "$fake/given")"
fi

finish
