"""Assertions and helpers shared by the end-to-end tests."""

import contextlib
import os
import signal
import socket
import subprocess
import tempfile
import time

import Xlib.display
import Xlib.protocol.display
import Xlib.error
import Xlib.protocol.event
import Xlib.support.unix_connect

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
START_SERVER = os.path.join(SOURCE_ROOT, "scripts", "start-server.sh")
# A process asked to end (TERM) is killed when it has not ended in this time.
GRACE = 5.0


def built_program(source_root):
    """The program of the plain build (build/test, which scripts/test makes),
    or of the release build (build/release, which scripts/run makes) where
    there is no plain build."""
    builds = [os.path.join(source_root, build, "src/app/typed-list")
              for build in ("build/test", "build/release")]
    return next((program for program in builds if os.access(program, os.X_OK)), builds[0])


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(what, predicate, timeout=30.0, seen=None):
    """Polls predicate until it gives a true value, which it returns; on a
    time out, says what seen() gives, where given."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}"
                                 + (f"; last seen: {seen()}" if seen else ""))
        time.sleep(0.1)


def running_in_session(session):
    """The processes of this session still running, in any of its process
    groups (timeout, say, makes one of its own). A zombie has ended: it only
    waits for whoever adopted it to reap it, which init may do late."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            if state != "Z" and os.getsid(int(pid)) == session:
                pids.append(int(pid))
        except OSError:
            pass
    return pids


# The shell that starts a server with the start-server.sh function named
# first: it prints what the server reported (its display number or address)
# and, ended, ends the server and waits for it.
HOLD_SERVER = ('source "$0"\npids=()\ntrap \'kill "${pids[@]}" 2>/dev/null; wait; exit 143\' '
               'TERM INT\n"$@" || exit\necho "$reported"\nexec >&-\nwait\n')


class Processes:
    """What a fixture or a test starts, each process recorded as it starts,
    so that end(), which the teardown calls, ends it whatever happened: a
    failed start, a timeout, TERM or Ctrl+C."""

    def __init__(self):
        self.started = []

    def start(self, command, session=False, **options):
        """Starts command with subprocess.Popen's options; with session, in a
        session of its own, which is ended whole."""
        process = subprocess.Popen(command, start_new_session=session, **options)
        self.started.append((process, session))
        return process

    def start_server(self, function, *args, env=None):
        """Starts a server with scripts/start-server.sh's function (start_xvfb,
        start_session_bus), which bounds its start; returns what it reported."""
        with tempfile.TemporaryFile("w+") as said:
            holder = self.start(["bash", "-c", HOLD_SERVER, START_SERVER, function, *args],
                                session=True, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=said, text=True)
            with holder.stdout:
                reported = holder.stdout.readline().strip()
            if not reported:
                holder.wait()
                said.seek(0)
                raise RuntimeError(f"{function} {' '.join(args)} failed: {said.read()}")
        return reported

    def end(self):
        """Asks every process still running to end, kills what has not ended
        after the grace period, and waits for each. Signals that come
        meanwhile wait until it is done, as a stop half done would leave
        processes behind."""
        held = signal.pthread_sigmask(signal.SIG_BLOCK,
                                      {signal.SIGINT, signal.SIGTERM, signal.SIGALRM})
        try:
            self.send(signal.SIGTERM)
            deadline = time.monotonic() + GRACE
            for process, _ in self.started:
                with contextlib.suppress(subprocess.TimeoutExpired):
                    process.wait(timeout=max(0.0, deadline - time.monotonic()))
            self.send(signal.SIGKILL)
            for process, _ in self.started:
                process.wait()
            self.started.clear()
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)

    def send(self, number):
        for process, session in self.started:
            if process.poll() is None:
                process.send_signal(number)
            # A session outlives its leader while another of it runs; then
            # the kernel keeps its number from any new process.
            for pid in running_in_session(process.pid) if session else ():
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, number)


@contextlib.contextmanager
def processes_ended():
    """Processes for the block, all ended when it ends, however it ends."""
    processes = Processes()
    try:
        yield processes
    finally:
        processes.end()


def start_xvfb(processes, screen="1024x768"):
    """A private X server, which does not reset when its last client leaves;
    its display."""
    return ":" + processes.start_server("start_xvfb", f"{screen}x24")


# python-xlib connects to a display's socket file where there is one, and
# another server that tried the display as this one started may have left its
# own file there (scripts/serve-vnc tells of it). X's own library, which the
# program uses, goes to the server's abstract socket first, which no other
# server can take while this one runs; so do the tests.
socket_file_first = Xlib.support.unix_connect.get_socket


def abstract_socket_first(dname, protocol, host, dno):
    if protocol in (None, "unix") and not host:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            connection.connect(f"\0/tmp/.X11-unix/X{dno}")
            return connection
        except OSError:
            connection.close()
    return socket_file_first(dname, protocol, host, dno)


Xlib.support.unix_connect.get_socket = abstract_socket_first


def x_display(name):
    """A connection to the X display name. python-xlib keeps one table of
    extension events for the whole process and fills it from each display it
    opens; as Xvnc numbers its extensions' events otherwise than Xvfb, the
    table is made afresh for each display, from the core events up."""
    Xlib.protocol.display.Display.event_classes = Xlib.protocol.event.event_class.copy()
    Xlib.protocol.display.Display.error_classes = Xlib.error.xerror_class.copy()
    return Xlib.display.Display(name)
