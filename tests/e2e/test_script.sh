#!/usr/bin/env bash
# scripts/test with stand-ins for the tools it drives: the package stage
# runs beside the builds; its log is shown after them,
# and its failure fails the run; each stage tells its time; a failed build,
# or a signal to the run (to its process group as a terminal sends it, or to
# the script alone while it waits for the package stage), stops the package
# stage, which is given the time to clean up, and leaves nothing running.
# Usage: test_script.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
mkdir -p "$fake/scripts" "$fake/bin" "$fake/src" "$fake/tests" "$fake/bench"
cp "$source_dir/scripts/test" "$fake/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$fake/scripts/ensure-packages"
export RECORD=$fake/record
# meet SELF OTHER: SELF has come; waits 10 s at most for OTHER to come too,
# which only a stage at work at the same time can.
cat >"$fake/meet" <<STAND_IN
touch "$fake/\$1"
for _ in \$(seq 100); do [ -e "$fake/\$2" ] && exit 0; sleep 0.1; done
echo "stand-in: \$1 did not meet \$2"
exit 1
STAND_IN
# cmake, ctest and clang-format: each call recorded; the one that FAIL_AT
# names fails, the one that WAIT_AT names waits to be stopped, and the one
# that MEET_AT names meets the package stage.
cat >"$fake/bin/tool" <<STAND_IN
#!/bin/sh
echo "\$(basename "\$0") \$*" >>"\$RECORD"
case "\$(basename "\$0") \$*" in
    *"\${FAIL_AT:-nothing}"*) echo "stand-in failure: \$*"; exit 1 ;;
    *"\${WAIT_AT:-nothing}"*) touch "$fake/waiting"; exec sleep 60.5 ;;
    *"\${MEET_AT:-nothing}"*) exec sh "$fake/meet" builds-met package-met ;;
esac
STAND_IN
for tool in cmake ctest clang-format; do ln -s tool "$fake/bin/$tool"; done
# The package stage as PACKAGE_STAGE says: it passes once it has met the
# builds at work, fails, or works until stopped, and then takes a moment to
# clean up, as sbuild does.
cat >"$fake/scripts/autopkgtest" <<STAND_IN
#!/bin/bash
echo "autopkgtest \$*" >>"\$RECORD"
case "\$PACKAGE_STAGE" in
    pass) sh "$fake/meet" package-met builds-met && echo "stand-in autopkgtest: all tests passed" ;;
    fail) echo "stand-in sbuild failed"; exit 1 ;;
    work)
        sleep 60.5 &
        trap 'kill \$!; sleep 0.5; touch "$fake/cleaned"; exit 143' TERM HUP
        touch "$fake/working"
        wait
        exit 1 ;;
esac
STAND_IN
chmod +x "$fake/scripts/"* "$fake/bin/tool"
export PATH="$fake/bin:$PATH"
source "$source_dir/tests/e2e/cases.sh"

# run_test [VAR=VALUE...]: runs scripts/test to its end with the variables
# given; sets `status`, and `said` to its output.
run_test() {
    rm -f "$RECORD" "$fake/builds-met" "$fake/package-met"
    said=$(env "$@" "$fake/scripts/test" 2>&1)
    status=$?
}

run_test PACKAGE_STAGE=pass MEET_AT="ctest --test-dir build/test"
after_builds=$(sed -n '/^== fuzzing.*processor time$/,$p' <<<"$said")
timed=$(grep -cE '^== (formatting|plain build|sanitizer build|fuzzing.*|the package built.*): ([0-9]+ min )?[0-9]+ s, [0-9]+ s of processor time$' <<<"$said")
if [ "$status" -eq 0 ] && grep -q "stand-in autopkgtest: all tests passed" <<<"$after_builds" &&
    [ "$timed" -eq 5 ] && grep -q "^== every stage passed in [0-9]" <<<"$said"; then
    passed "the package stage runs beside the plain build's tests, its log follows the builds, and each of the 5 stages is timed"
else
    failed "a passing run: status $status, $timed stages timed, saying:" "$said"
fi

run_test PACKAGE_STAGE=fail
ctests=$(grep -c '^ctest ' "$RECORD")
if [ "$status" -ne 0 ] && [ "$ctests" -eq 3 ] && grep -q "stand-in sbuild failed" <<<"$said" &&
    grep -q "The package stage failed" <<<"$said"; then
    passed "a failed package stage fails the run, after the three builds were tested, and is shown"
else
    failed "a failed package stage: status $status, $ctests builds tested, saying:" "$said"
fi

# stopped_run CONDITION KILL_ARGS... : runs scripts/test in a session of its
# own, the package stage working until stopped, and once CONDITION (a shell
# test) holds, sends kill KILL_ARGS, where RUN is the script's pid; sets
# `ended`, `cleaned` (the package stage's clean-up done), `left` (the
# processes left in the session, zombies aside, which init may be late to
# reap; they are then ended) and `said`.
stopped_run() {
    local condition=$1
    shift
    rm -f "$RECORD" "$fake/working" "$fake/waiting" "$fake/cleaned"
    PACKAGE_STAGE=work setsid env --default-signal "$fake/scripts/test" >"$fake/said" 2>&1 &
    RUN=$!
    for _ in $(seq 100); do eval "$condition" && break; sleep 0.1; done
    eval "$condition" || failed "scripts/test never came to: $condition"
    kill "${@//RUN/$RUN}"
    ended=no
    # Room for a busy machine; a stop that works ends well within it.
    for _ in $(seq 200); do kill -0 "$RUN" 2>/dev/null || { ended=yes; break; }; sleep 0.1; done
    cleaned=no
    [ -e "$fake/cleaned" ] && cleaned=yes
    left=$(ps -o pid=,stat= -s "$RUN" | awk '$2 !~ /^Z/ { print $1 }')
    [ -z "$left" ] || kill -KILL $left 2>/dev/null
    wait "$RUN" 2>/dev/null
    said=$(cat "$fake/said")
}
# stopped_well DESCRIPTION: passes where the last stopped run ended, the
# package stage cleaned up and nothing was left.
stopped_well() {
    if [ "$ended" = yes ] && [ "$cleaned" = yes ] && [ -z "$left" ] &&
        grep -q "The package stage was stopped" <<<"$said"; then
        passed "$1 stops the package stage once it has cleaned up, and leaves nothing"
    else
        failed "$1: ended $ended, the package stage cleaned up $cleaned, left: ${left:-none}, saying:" "$said"
    fi
}

export FAIL_AT="ctest --test-dir build/test"
stopped_run '[ -e "$fake/working" ] && grep -q "^ctest --test-dir build/test" "$RECORD"' -0 RUN
stopped_well "a failed plain build"
unset FAIL_AT

export WAIT_AT="ctest --test-dir build/test"
for signal in INT TERM HUP; do
    stopped_run '[ -e "$fake/working" ] && [ -e "$fake/waiting" ]' "-$signal" -- -RUN
    stopped_well "$signal to the run's process group while the plain build's tests run"
done
unset WAIT_AT

stopped_run 'grep -q "^== waiting for the package stage" "$fake/said"' -TERM RUN
stopped_well "TERM to the script alone while it waits for the package stage"

finish
