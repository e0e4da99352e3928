"""What the end-to-end tests share: the program under test, a private D-Bus
session (on which the accessibility bus comes up when asked) and runtime
folder for the whole run, and the X server or Wayland compositor its windows
show on, each started when a test first needs it; what a test starts (its
program, a window manager, a server or a VNC session of its own) comes from
its fixtures. Each process is recorded as it starts and ended whatever the
outcome. The program is the plain build's (build/test), or the release
build's (build/release, which scripts/run makes) where there is none.

    pytest-3 tests/e2e                      # every scenario, in one process
    pytest-3 tests/e2e --first-of-each-module   # one a module, in one process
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

from checks import (SOURCE_ROOT, Processes, built_program, processes_ended,  # noqa: E402
                    start_xvfb)


def pytest_addoption(parser):
    parser.addoption("--program", default=built_program(SOURCE_ROOT),
                     help="the program to test (the plain build's, else the release build's, "
                          "unless given)")
    parser.addoption("--desktop-entry",
                     default=os.path.join(SOURCE_ROOT, "assets/org.typedlist.TypedList.desktop"),
                     help="the desktop entry that goes with the program (the source tree's "
                          "unless given; the installed one for the installed program)")
    parser.addoption("--first-of-each-module", action="store_true",
                     help="run only each module's first scenario, all in one process: what "
                          "one module's servers leave in the process must not break the next")


def pytest_collection_modifyitems(config, items):
    if not config.getoption("--first-of-each-module"):
        return
    kept, modules = [], set()
    for item in items:
        if item.module.__name__ not in modules:
            modules.add(item.module.__name__)
            kept.append(item)
    config.hook.pytest_deselected(items=[item for item in items if item not in kept])
    items[:] = kept


# The session bus is started before the tests are collected: pyatspi, which
# their modules import, reads its address when imported.
runtime_dir = None
run_processes = Processes()


def pytest_configure(config):
    global runtime_dir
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
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = run_processes.start_server("start_session_bus")
    import vnc_session
    import window_session
    window_session.PROGRAM = vnc_session.PROGRAM = program
    window_session.DESKTOP_ENTRY = config.getoption("--desktop-entry")


def pytest_unconfigure(config):
    if runtime_dir is None:
        return
    # The accessibility bus that the session launched on demand listens in
    # /tmp and may leave its socket there when it is ended; as it ends with
    # the session bus, it may also be removing the socket itself meanwhile.
    a11y_socket = None
    try:
        if "DBUS_SESSION_BUS_ADDRESS" in os.environ:
            import window_session
            a11y_socket = window_session.accessibility_bus_socket(os.environ)
    finally:
        run_processes.end()
    if a11y_socket:
        with contextlib.suppress(FileNotFoundError):
            os.remove(a11y_socket)
    shutil.rmtree(runtime_dir, ignore_errors=True)


@pytest.fixture(scope="session")
def x11():
    """A private Xvfb with the typed lines' characters on free keys; the
    environment of a program that shows its window there."""
    import window_session
    with processes_ended() as processes:
        yield window_session.start_x11(runtime_dir, processes)


@pytest.fixture(scope="session")
def wayland():
    """A headless weston; the environment of a program that shows its window
    there."""
    import window_session
    with processes_ended() as processes:
        yield window_session.start_weston(runtime_dir, f"typed-list-test-{os.getpid()}",
                                          processes)


@pytest.fixture
def env(x11):
    """Where a test's program runs: X11 unless its module says otherwise."""
    return x11


@pytest.fixture
def processes():
    """What a test starts beside its program (a window manager, a display
    server of its own), ended when it ends."""
    with processes_ended() as started:
        yield started


@pytest.fixture
def start_program(processes):
    """Starts the program in the environment given, as a window_session.Session
    once its window is in the accessibility tree; the program is ended with
    the test, also when its window never comes."""
    import window_session

    def start(env, stderr=None):
        return window_session.Session(env, processes, stderr)

    return start


@pytest.fixture
def tmp():
    """A VNC session's TMPDIR, which every session must leave empty."""
    folder = tempfile.mkdtemp(prefix="typed-list-vnc-")
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def start_vnc(tmp, processes):
    """Starts scripts/serve-vnc, by default with tmp as its TMPDIR and the
    program under test; returns the vnc_session.VncSession once its banner is
    read. The session, and every process in it, is ended with the test, also
    when its start or the checks of its banner fail."""
    import vnc_session

    def start(program=None, path=None, stderr=None, folder=None, variables=None):
        return vnc_session.VncSession(folder or tmp, processes, program, path, stderr, variables)

    return start


@pytest.fixture(scope="session")
def viewer_display():
    """The X display the VNC viewers show on."""
    with processes_ended() as processes:
        yield start_xvfb(processes)
