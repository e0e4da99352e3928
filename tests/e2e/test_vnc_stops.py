"""The VNC session ending within 5 seconds, its port closed and its files
gone, however it is ended: TERM and HUP, also with a program that ignores
TERM, with a second signal during the stop, at moments all through its
start-up, and with TERM between a server's start and the noting of its pid.
"""

import os
import signal
import subprocess
import tempfile
import time

import pytest

from checks import check, running_in_session, wait_for
from vnc_session import BOUND, PROGRAM, stand_in, start_script, stubborn_program


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGHUP], ids=["TERM", "HUP"])
def test_ended_by_signals(start_vnc, number):
    session = start_vnc()
    wait_for("the window", session.program_window)
    took = session.check_ends_within_bound(number.name, number)
    print(f"ok: {number.name} to the script ends it all in {took:.1f} s")


def test_program_ignoring_term_is_ended(start_vnc, tmp_path):
    session = start_vnc(stubborn_program(tmp_path, "TERM"))
    wait_for("the program started", session.program_pid)
    took = session.check_ends_within_bound("TERM with a program that ignores TERM",
                                           signal.SIGTERM)
    print(f"ok: a program that ignores TERM is ended with the session in {took:.1f} s")


@pytest.mark.parametrize("first, second, to_group", [
    (signal.SIGHUP, signal.SIGTERM, False),
    (signal.SIGINT, signal.SIGINT, True),
    (signal.SIGINT, signal.SIGHUP, True),
], ids=["HUP, then TERM", "Ctrl+C twice", "Ctrl+C, then the terminal closed"])
def test_second_signal_during_the_stop(start_vnc, tmp_path, first, second, to_group):
    """A second signal while the session stops (a closed terminal sends HUP
    and then more, an impatient user presses Ctrl+C twice) leaves nothing."""
    # A program that takes the whole grace period keeps the stop running.
    session = start_vnc(stubborn_program(tmp_path, "TERM INT HUP"))
    wait_for("the program started", session.program_pid)
    send = (lambda number: os.killpg(session.process.pid, number)) if to_group \
        else session.process.send_signal
    send(first)
    wait_for("the stop begun", session.stopping)
    send(second)
    how = f"{first.name}, then {second.name}"
    took = session.check_ends_within_bound(how)
    print(f"ok: {how} during the stop: all ended and gone in {took:.1f} s")


@pytest.mark.parametrize("moment", [0.05, 0.2, 0.4, 0.7, 1.0, 1.5, 2.0, 3.0])
def test_term_during_the_start_up(tmp, processes, moment):
    """TERM to the script alone, as timeout or a service manager sends it, at
    moments all through its start-up (the certificate, the bus, the X server,
    the window manager, the program): every process it started ends with it,
    and its files go."""
    process = start_script(processes, tmp, PROGRAM, subprocess.DEVNULL, subprocess.DEVNULL)
    # The moment is what the test varies, not a wait for a condition.
    time.sleep(moment)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=BOUND)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"the script still runs {BOUND} s after TERM") from None
    wait_for("every process of the session gone", lambda: not running_in_session(process.pid),
             timeout=BOUND)
    left = os.listdir(tmp)
    check(not left, f"TERM {moment} s into the start-up left {left} in TMPDIR")
    print(f"ok: TERM {moment} s into the start-up ends every process it started, files and all")


def test_term_before_a_start_is_recorded(tmp, processes):
    """TERM that comes after a server is started but before the script has
    noted its pid: the stop ends that server too. Bash runs its DEBUG trap
    (from BASH_ENV) before each command, which holds the script at that
    moment; a stand-in bus that never reports stays until it is ended."""
    with tempfile.TemporaryDirectory() as elsewhere:
        stand_in(elsewhere, "dbus-daemon", "exec sleep 60.7")
        held = os.path.join(elsewhere, "held-at-record")
        with open(held, "w") as script:
            script.write("set -o functrace\n"
                         "trap '[[ $BASH_COMMAND == pids+=* && -z ${held:-} ]] && "
                         "{ held=1; kill -TERM $$; }' DEBUG\n")
        process = start_script(processes, tmp, PROGRAM, subprocess.DEVNULL, subprocess.DEVNULL,
                               path=elsewhere, BASH_ENV=held)
        check(process.wait(timeout=60) == 143,
              f"the script ended with {process.returncode}, not by TERM")
        wait_for("every process of the session gone", lambda: not running_in_session(process.pid),
                 timeout=BOUND)
        check(not os.listdir(tmp), f"the session left {os.listdir(tmp)} in TMPDIR")
