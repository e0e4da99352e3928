"""The VNC session's servers failing under it: an X server that hangs, one
that ends early or whose display another server takes meanwhile, a session
bus that ends early, a window manager slow to start. The script says which
server ended, how, and the last lines of that server's own log, ends with a
failure, and leaves nothing behind.
"""

import contextlib
import os
import shutil
import signal
import socket
import subprocess
import tempfile

import pytest

from checks import check, wait_for
from vnc_session import stand_in

X_SERVER = "the X server (Xvnc)"
BUS = "the session bus (dbus-daemon)"
# A line only Xvnc logs, and one only the stand-in bus logs.
X_SERVER_LOGGED = "Listening for VNC connections"
BUS_LOGGED = "the session bus starts"


def answers_on(path):
    """Whether a server listens on the Unix socket file at path."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
        except OSError:
            return False
    return True


@pytest.fixture
def logging_bus(tmp_path):
    """A folder for the PATH that holds a dbus-daemon that logs a line of its
    own before it becomes the real one."""
    stand_in(tmp_path, "dbus-daemon",
             f'echo "{BUS_LOGGED}" >&2\nexec {shutil.which("dbus-daemon")} "$@"')
    return str(tmp_path)


def told_of(text, server):
    """What the script said of server's end: its line and the log lines after."""
    return text.split(f"The session ends: {server}", 1)[-1].split("The session ends:", 1)[0]


@pytest.mark.parametrize("command, server, own_line, other_line", [
    ("Xvnc", X_SERVER, X_SERVER_LOGGED, BUS_LOGGED),
    ("dbus-daemon", BUS, BUS_LOGGED, X_SERVER_LOGGED),
], ids=["X server", "session bus"])
@pytest.mark.parametrize("number, how", [
    (signal.SIGKILL, "killed by signal KILL"),
    (signal.SIGTERM, "with status 0"),
], ids=["killed", "ended cleanly"])
def test_server_ending_early_is_told(start_vnc, logging_bus, command, server, own_line,
                                     other_line, number, how):
    """The X server or the session bus ending under the program (killed, out
    of memory, a crash, or asked to end by another): the script says which,
    how, and what its own log said last, and ends with a failure even where
    the server ended with status 0."""
    with tempfile.TemporaryFile("w+") as said:
        session = start_vnc(path=logging_bus, stderr=said)
        wait_for("the window", session.program_window)
        os.kill(session.pid_of(command), number)
        session.check_ends_within_bound(f"{command} ended")
        said.seek(0)
        text = said.read()
    check(session.process.returncode != 0, f"{command} ended: the script ended with status 0")
    check(f"{server} ended before the program, {how}." in text,
          f"{command} ended: the script said {text!r}")
    shown = told_of(text, server)
    check(own_line in shown and other_line not in shown,
          f"{command} ended: the script shows another log than its own: {shown!r}")
    print(f"ok: {command} ended {how} under the program is told, with its own log, and the "
          f"session ends with status {session.process.returncode}")


def test_program_ending_before_its_dying_server(start_vnc):
    """The program ending first as its X server dies, as a program does when
    its display fails: the script still names the X server."""
    with tempfile.TemporaryFile("w+") as said:
        session = start_vnc(stderr=said)
        wait_for("the window", session.program_window)
        xvnc = session.pid_of("Xvnc")
        # The server held still until the program has ended and the script
        # asks it whether it still serves; it dies then.
        os.kill(xvnc, signal.SIGSTOP)
        os.kill(session.program_pid(), signal.SIGKILL)
        try:
            wait_for("the script asking the X server, or ending",
                     lambda: session.pid_of("xprop") or session.process.poll() is not None)
        finally:
            # Gone already where the script ended without asking.
            with contextlib.suppress(ProcessLookupError):
                os.kill(xvnc, signal.SIGKILL)
        session.check_ends_within_bound("the program, then its X server, ended")
        said.seek(0)
        text = said.read()
    check(session.process.returncode != 0, "the script ended with status 0")
    check(f"{X_SERVER} ended before the program, killed by signal KILL." in text,
          f"the X server is not named: the script said {text!r}")
    print("ok: a program that ends before its dying X server leaves that server named")


def test_dead_server_named_though_its_display_is_taken(start_vnc, processes, tmp_path):
    """The program gone first, its X server just after, and another X server
    on the freed display before the script looks: the script still names its
    own server, though the other one answers on the display. Bash runs its
    DEBUG trap (from BASH_ENV) before each command, which holds the script
    as it begins to look."""
    held = tmp_path / "held-at-the-look"
    held.write_text("trap '[[ $BASH_COMMAND == *'\\''\"$status\" -ne 0'\\''* && -z ${held:-} ]] && "
                    "{ held=1; kill -STOP $$; }' DEBUG\n")
    with tempfile.TemporaryFile("w+") as said:
        session = start_vnc(stderr=said, variables={"BASH_ENV": str(held)})
        wait_for("the window", session.program_window)
        xvnc = session.pid_of("Xvnc")
        os.kill(session.program_pid(), signal.SIGKILL)
        try:
            wait_for("the script held as it looks", lambda: stopped(session.process.pid))
            os.kill(xvnc, signal.SIGKILL)
            wait_for("the X server gone", lambda: xvnc not in session.session_pids())
            # Another job's server may take the display first; any server
            # that answers there will do.
            processes.start(["Xvfb", session.display, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(f"a server answering on {session.display}",
                     lambda: answers(session.display))
        finally:
            os.kill(session.process.pid, signal.SIGCONT)
        session.check_ends_within_bound("the program, then its X server, killed")
        said.seek(0)
        text = said.read()
    check(f"{X_SERVER} ended before the program, killed by signal KILL." in text,
          f"with its display taken, the X server is not named: the script said {text!r}")
    print("ok: an X server whose display another took at once is still named")


def stopped(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def answers(display):
    """Whether an X server answers on display."""
    return subprocess.run(["xprop", "-root"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, timeout=10).returncode == 0


def test_hung_server_is_ended(start_vnc):
    """An X server that hangs (stopped, so that TERM cannot reach it) is
    killed with the rest, and what a killed server leaves behind (its socket,
    and its lock where it made one) goes with it."""
    # Another job's X server that tries the display as this one starts may
    # take the socket's name with it (serve-vnc says so); a session whose
    # server has no file left cannot show that it goes, and another is made.
    for _ in range(5):
        session = start_vnc()
        number = session.display.lstrip(":")
        wait_for("the window", session.program_window)
        # The server's own files, by inode: another job's server may take
        # the freed display at once and make files of the same names. One
        # that tried the display as this one started may also have left its
        # own socket file in place of this server's; only a socket this
        # server answers on is its own.
        lock, socket_file = f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"
        owned = {path: os.lstat(path).st_ino for path in (lock, socket_file)
                 if os.path.lexists(path) and (path == lock or answers_on(path))}
        if owned:
            break
        session.check_ends_within_bound("TERM to a session whose socket was taken",
                                        signal.SIGTERM)
    check(owned, f"five sessions in a row, display :{number} has neither lock nor socket")
    os.kill(session.pid_of("Xvnc"), signal.SIGSTOP)
    took = session.check_ends_within_bound("TERM with a hung X server", signal.SIGTERM)
    left = []
    for path, inode in owned.items():
        with contextlib.suppress(FileNotFoundError):
            if os.lstat(path).st_ino == inode:
                left.append(path)
    check(not left, f"the killed X server left {left}")
    print(f"ok: a hung X server is ended in {took:.1f} s, and {sorted(owned)} removed")


def test_display_taken_since_keeps_its_socket(start_vnc):
    """The X server killed, another takes its display before the stop: the
    stop leaves the other server's socket where it is."""
    session = start_vnc()
    socket_path = f"/tmp/.X11-unix/X{session.display.lstrip(':')}"
    taken = None
    with socket.socket(socket.AF_UNIX) as taker:
        try:
            wait_for("the window", session.program_window)
            xvnc = session.pid_of("Xvnc")
            # The script held still while the display changes hands.
            os.kill(session.process.pid, signal.SIGSTOP)
            try:
                os.kill(xvnc, signal.SIGKILL)
                wait_for("the X server gone", lambda: xvnc not in session.session_pids())
                # As an X server takes it: the old socket removed (unless
                # another job's server took its name already), a new one
                # made, which may get the old one's inode number.
                with contextlib.suppress(FileNotFoundError):
                    os.remove(socket_path)
                taker.bind(socket_path)
                taken = os.stat(socket_path).st_ino
            finally:
                os.kill(session.process.pid, signal.SIGCONT)
            session.check_ends_within_bound("the X server killed")
            check(os.path.exists(socket_path) and os.stat(socket_path).st_ino == taken,
                  "the stop removed the socket of the server that took the display")
        finally:
            with contextlib.suppress(FileNotFoundError):
                if os.stat(socket_path).st_ino == taken:
                    os.remove(socket_path)


def test_slow_window_manager(start_vnc, tmp_path):
    """A window manager slow to take the screen: the program waits for it, as
    a window mapped before it is left without the focus."""
    stand_in(tmp_path, "openbox", f"sleep 2\nexec {shutil.which('openbox')} \"$@\"")
    session = start_vnc(path=str(tmp_path))
    wait_for("the window", session.program_window)
    session.check_window_focused()
    session.check_ends_within_bound("TERM", signal.SIGTERM)
    print("ok: with a window manager slow to start, the window still has the focus")
