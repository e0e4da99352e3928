"""A run of the scenarios stopped while a server or the program starts
(TERM, as a test runner's timeout sends it; Ctrl+C; a scenario's own time
bound) ends every process it started, also those that never came up and a
VNC session's whole: nothing of the run is left once pytest has ended."""

import os
import signal
import subprocess

import pytest

from checks import SOURCE_ROOT, check, wait_for
from vnc_session import command_line

WINDOW = "test_window_states.py::test_closing_at_once_ends_cleanly"
VNC = "test_vnc_stops.py::test_ended_by_signals[TERM]"
# What hangs: the stand-in of what command, in which scenario.
HANGS = {
    "the program never shows its window": ("typed-list", WINDOW),
    "the X server never reports": ("Xvfb", WINDOW),
    "the session bus never reports": ("dbus-daemon", WINDOW),
    "the VNC session's window manager never comes": ("openbox", VNC),
}
STOPS = {"TERM": signal.SIGTERM, "Ctrl+C": signal.SIGINT, "the scenario's time bound": None}
# The scenario's bound where that stops it: room for its servers to start on
# a busy machine, and less than start-server.sh gives a server to report.
BOUND = 8
# The session bus starts before any scenario, out of the reach of its bound.
CASES = [pytest.param(hang, stop, id=f"{hang}, {stop}") for hang in HANGS for stop in STOPS
         if not (HANGS[hang][0] == "dbus-daemon" and STOPS[stop] is None)]


def run_processes(mark):
    """The processes still running whose environment holds mark."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark in environ.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


@pytest.mark.parametrize("hang, stop", CASES)
def test_stopped_run_leaves_nothing(tmp_path, processes, request, hang, stop):
    command, scenario = HANGS[hang]
    folder = tmp_path / "bin"
    folder.mkdir()
    started = tmp_path / "started"
    stand_in = folder / command
    stand_in.write_text(f'#!/bin/sh\necho $$ >"{started}"\nexec sleep 600\n')
    stand_in.chmod(0o755)
    # Every process of the run, whoever starts it, inherits the mark.
    mark = f"TYPED_LIST_STOPPED_RUN={tmp_path}"
    env = dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}",
               TYPED_LIST_STOPPED_RUN=str(tmp_path))
    program = str(stand_in) if command == "typed-list" else request.config.getoption("--program")
    run = processes.start(
        ["/usr/bin/python3", "-m", "pytest", "-q",
         os.path.join(SOURCE_ROOT, "tests", "e2e", scenario), f"--program={program}",
         f"--timeout={0 if STOPS[stop] else BOUND}"],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
        text=True)
    wait_for(f"the stand-in {command} started, or the run ended",
             lambda: started.exists() or run.poll() is not None, timeout=60)
    if not started.exists():
        raise AssertionError(f"the run ended before the stand-in {command} started:\n"
                             f"{run.communicate()[0]}")
    if STOPS[stop] is not None:
        run.send_signal(STOPS[stop])
    try:
        said = run.communicate(timeout=60)[0]
    except subprocess.TimeoutExpired:
        raise AssertionError(f"stopped by {stop}, the run still goes on") from None
    check(run.returncode != 0, f"stopped by {stop}, the run passed:\n{said}")
    left = run_processes(mark.encode())
    check(not left, f"stopped by {stop} while {hang}, the run left "
                    f"{[command_line(pid) for pid in left]}:\n{said}")
    print(f"ok: stopped by {stop} while {hang}, the run left nothing")
