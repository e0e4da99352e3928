"""What the end-to-end tests share: the program under test, a private D-Bus
session (on which the accessibility bus comes up when asked) and runtime
folder for the whole run, and the X server or Wayland compositor its windows
show on, each started when a test first needs it and ended whatever the
outcome.

    pytest-3 tests/e2e                      # every scenario, against build/test
    pytest-3 tests/e2e -k undo              # those whose name holds "undo"
    pytest-3 tests/e2e --program=/usr/bin/typed-list \\
        --desktop-entry=/usr/share/applications/org.typedlist.TypedList.desktop
"""

import contextlib
import os
import shutil
import signal
import sys
import tempfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import start_reporting  # noqa: E402

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def pytest_addoption(parser):
    parser.addoption("--program", default=os.path.join(SOURCE_ROOT, "build/test/src/app/typed-list"),
                     help="the program to test (the plain build's unless given)")
    parser.addoption("--desktop-entry",
                     default=os.path.join(SOURCE_ROOT, "assets/org.typedlist.TypedList.desktop"),
                     help="the desktop entry that goes with the program (the source tree's "
                          "unless given; the installed one for the installed program)")


# The session bus is started before the tests are collected: pyatspi, which
# their modules import, reads its address when imported.
runtime_dir = None
session_bus = None


def pytest_configure(config):
    global runtime_dir, session_bus
    if config.option.help:
        return
    program = config.getoption("--program")
    if not os.access(program, os.X_OK):
        raise pytest.UsageError(f"no program to test at {program}: build it first "
                                "(scripts/test or scripts/run), or name one with --program")
    # A stop by TERM (a test runner's timeout) unwinds as Ctrl+C does, ending
    # every server started.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    runtime_dir = tempfile.mkdtemp(prefix="typed-list-e2e-")
    os.environ["XDG_RUNTIME_DIR"] = runtime_dir
    session_bus, address = start_reporting(
        ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"])
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    import window_session
    window_session.PROGRAM = program
    window_session.DESKTOP_ENTRY = config.getoption("--desktop-entry")


def pytest_unconfigure(config):
    if session_bus is None:
        return
    import window_session
    # The accessibility bus that the session launched on demand listens in
    # /tmp and may leave its socket there when it is ended; as it ends with
    # the session bus, it may also be removing the socket itself meanwhile.
    a11y_socket = window_session.accessibility_bus_socket(os.environ)
    session_bus.terminate()
    session_bus.wait()
    if a11y_socket:
        with contextlib.suppress(FileNotFoundError):
            os.remove(a11y_socket)
    shutil.rmtree(runtime_dir, ignore_errors=True)


@pytest.fixture(scope="session")
def x11():
    """A private Xvfb with the typed lines' characters on free keys; the
    environment of a program that shows its window there."""
    import window_session
    started = []
    try:
        yield window_session.start_x11(runtime_dir, started)
    finally:
        for process in started:
            process.terminate()
            process.wait()


@pytest.fixture(scope="session")
def wayland():
    """A headless weston; the environment of a program that shows its window
    there."""
    import window_session
    started = []
    try:
        yield window_session.start_weston(runtime_dir, f"typed-list-test-{os.getpid()}", started)
    finally:
        for process in started:
            process.terminate()
            process.wait()


@pytest.fixture
def env(x11):
    """Where a test's program runs: X11 unless its module says otherwise."""
    return x11
