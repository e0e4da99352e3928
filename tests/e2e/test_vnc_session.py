"""The VNC session that scripts/run falls back to, met with a real viewer
(TigerVNC's, on a display of its own): served on loopback only, TLS offered
before the password, which no command line or environment shows, under a
certificate whose printed fingerprint is the one the server presents; the
window framed by a window manager and focused; Cyrillic text crossing the
clipboard both ways; a second viewer sharing the session; a session bus of its
own on which a screen reader finds the window; a taken port skipped; and the
session ending within 5 seconds, its port closed and its files gone, however
it is ended: the window closed from the viewer (20 times), Ctrl+C (also just
after a viewer left), TERM and HUP, also with a program that ignores TERM,
with a second signal during the stop, and with TERM between a server's start
and the noting of its pid.
"""

import base64
import contextlib
import hashlib
import ipaddress
import os
import re
import shlex
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import time

import pytest
import Xlib.display
import Xlib.error
import Xlib.protocol.event
import Xlib.X

from checks import check, start_xvfb, wait_for

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "serve-vnc")
# The program under test, from conftest's --program.
PROGRAM = None
CAPTION = "Задание 3"
CLOSINGS = 20
BOUND = 5.0


class ProcessWatch(threading.Thread):
    """Reads every process's command line and environment, over and over,
    until stopped."""

    def __init__(self):
        super().__init__(daemon=True)
        self.seen = set()
        self.running = True
        self.passes = 0

    def run(self):
        while self.running:
            for pid in filter(str.isdigit, os.listdir("/proc")):
                for part in ("cmdline", "environ"):
                    try:
                        with open(f"/proc/{pid}/{part}", "rb") as text:
                            self.seen.add(text.read())
                    except OSError:
                        pass
            self.passes += 1

    def stop(self):
        self.running = False
        self.join()


def running_in_group(group):
    """The processes of this process group still running. A zombie has ended:
    it only waits for whoever adopted it to reap it, which init may do late."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            if state != "Z" and os.getpgid(int(pid)) == group:
                pids.append(int(pid))
        except OSError:
            pass
    return pids


def start_script(tmp, program, stdout, stderr=None, path=None, **variables):
    """scripts/serve-vnc serving program, in a session of its own, with tmp
    as its TMPDIR, path before the PATH and the variables given."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(TMPDIR=tmp, **variables)
    if path:
        env["PATH"] = f"{path}:{env['PATH']}"
    return subprocess.Popen([SCRIPT, program], env=env, stdout=stdout, stderr=stderr, text=True,
                            stdin=subprocess.DEVNULL, start_new_session=True)


class VncSession:
    """scripts/serve-vnc running with its own temporary folder."""

    def __init__(self, tmp, program=None, path=None, stderr=None):
        self.tmp = tmp
        self.program = program = program or PROGRAM
        self.process = start_script(tmp, program, subprocess.PIPE, stderr, path)
        self.banner = self.read_banner()
        self.port = int(re.search(r"127\.0\.0\.1::(\d+)", self.banner).group(1))
        self.password = re.search(r"Password: (\S+)", self.banner).group(1)
        self.display = re.search(r"X display (:\d+)", self.banner).group(1)
        self.certificate = re.search(r"made for this session, is (.+)", self.banner).group(1)
        self.fingerprint = re.search(r"SHA-256 fingerprint: (\S+)", self.banner).group(1)
        self.key_pin = re.search(r"public key \(pin-sha256\): (\S+)", self.banner).group(1)
        self.bus = re.search(r"DBUS_SESSION_BUS_ADDRESS=(\S+)", self.banner).group(1)
        self.listeners = set(listening_sockets(self.group_pids()))
        check(self.listeners, "the session listens on no TCP socket")

    def read_banner(self, timeout=60.0):
        """The lines the script prints for the user, up to the last one; a
        session that has not printed them all within timeout seconds is
        ended."""
        lines = []
        def end_session():
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.process.pid, signal.SIGKILL)

        watchdog = threading.Timer(timeout, end_session)
        watchdog.start()
        try:
            while not lines or not lines[-1].startswith("The session ends"):
                line = self.process.stdout.readline()
                check(line, f"the script ended, or printed no whole banner within {timeout:.0f} s, "
                            f"having printed {lines!r}")
                lines.append(line.rstrip("\n"))
        finally:
            watchdog.cancel()
        return "\n".join(lines)

    def group_pids(self):
        return running_in_group(self.process.pid)

    def program_pid(self):
        """The pid of the session's program once it runs, else None."""
        for pid in self.group_pids():
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    # The program itself, or the shell that runs it as a script.
                    if self.program.encode() in cmdline.read().split(b"\0")[:2]:
                        return pid
            except OSError:
                pass
        return None

    def stopping(self):
        """Whether the stop has begun: from its first line the script ignores
        INT, TERM and HUP."""
        try:
            with open(f"/proc/{self.process.pid}/status") as status:
                ignored = int(next(line for line in status
                                   if line.startswith("SigIgn:")).split()[1], 16)
        except OSError:
            return True
        return all(ignored & (1 << (number - 1))
                   for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP))

    def program_window(self):
        display = Xlib.display.Display(self.display)
        try:
            for window in display.screen().root.query_tree().children:
                for client in [window] + window.query_tree().children:
                    name = client.get_full_property(display.intern_atom("_NET_WM_NAME"),
                                                    Xlib.X.AnyPropertyType)
                    if name is not None and name.value.decode() == CAPTION:
                        return client.id
            return None
        finally:
            display.close()

    def check_window_focused(self):
        env = dict(os.environ, DISPLAY=self.display)

        def focused():
            return subprocess.run(["xdotool", "getwindowfocus", "-f"], env=env,
                                  capture_output=True, text=True).stdout.strip()

        window = str(self.program_window())
        # The window manager gives the focus when it has framed the window,
        # which takes a while on a busy machine.
        wait_for("the window to have the focus", lambda: focused() == window, timeout=30)

    def close_window(self):
        """Closes the window as its frame's close button does."""
        display = Xlib.display.Display(self.display)
        try:
            window = display.create_resource_object("window", self.program_window())
            protocols = display.intern_atom("WM_PROTOCOLS")
            window.send_event(Xlib.protocol.event.ClientMessage(
                window=window, client_type=protocols,
                data=(32, [display.intern_atom("WM_DELETE_WINDOW"), Xlib.X.CurrentTime,
                           0, 0, 0])))
            display.sync()
        finally:
            # The session may already be gone with its X server.
            try:
                display.close()
            except Xlib.error.ConnectionClosedError:
                pass

    def check_ends_within_bound(self, how, signal_to_send=None, group=False):
        """Ends the session as said and checks that it is all gone in time."""
        started = time.monotonic()
        if signal_to_send is not None:
            if group:
                os.killpg(self.process.pid, signal_to_send)
            else:
                self.process.send_signal(signal_to_send)
        try:
            self.process.wait(timeout=BOUND)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{how}: the script still runs after {BOUND} s") from None
        wait_for(f"{how}: every process of the session gone", lambda: not self.group_pids(),
                 timeout=BOUND - (time.monotonic() - started))
        took = time.monotonic() - started
        check(took <= BOUND, f"{how}: the session took {took:.1f} s to end")
        # The session's own sockets, not the port's number: another job may
        # take a freed port at once.
        still = self.listeners & listening_sockets().keys()
        check(not still, f"{how}: the session's VNC sockets still listen")
        left = os.listdir(self.tmp)
        check(not left, f"{how}: the session left {left} in its temporary folder")
        return took

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class Viewer:
    """xtigervncviewer on its own X display, logged in with the password; one
    that checks the server is told the session's certificate, as the script
    says."""

    def __init__(self, session, viewer_display, tmp, checks_server=False):
        password_file = os.path.join(tmp, "viewer-passwd")
        with open(password_file, "wb") as out:
            subprocess.run(["vncpasswd", "-f"], input=f"{session.password}\n".encode(),
                           stdout=out, check=True)
        self.env = dict(os.environ, DISPLAY=viewer_display)
        self.process = subprocess.Popen(
            ["xtigervncviewer", "-passwd", password_file] +
            (["-SecurityTypes", "X509Vnc", "-X509CA", session.certificate] if checks_server
             else []) + [f"127.0.0.1::{session.port}"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(self.process.pid)],
                                env=self.env, capture_output=True, text=True, timeout=15)
        self.window = window.stdout.split()[-1]
        os.remove(password_file)

    def focus(self):
        subprocess.run(["xdotool", "windowfocus", self.window], env=self.env, check=True)

    def stop(self):
        """Ends the viewer and returns what it logged."""
        self.process.terminate()
        self.process.wait()
        return self.process.stderr.read()


def clipboard(display, text=None):
    """Reads the display's clipboard, or sets it to text."""
    env = dict(os.environ, DISPLAY=display)
    if text is not None:
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=env,
                       check=True)
        return text
    read = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                          env=env, capture_output=True, timeout=5)
    return read.stdout.decode(errors="replace")


def command_line(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
        return [part.decode() for part in cmdline.read().split(b"\0")[:-1]]


def environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as environ:
        pairs = [entry.decode().split("=", 1) for entry in environ.read().split(b"\0") if entry]
    return dict(pair for pair in pairs if len(pair) == 2)


def screen_reader_sees(session):
    """Says on the session's bus that a screen reader runs, as one does at its
    start, and returns the names of the windows on its accessibility bus."""
    env = dict(os.environ, DISPLAY=session.display, DBUS_SESSION_BUS_ADDRESS=session.bus)
    # AT-SPI 2.62 dropped ScreenReaderEnabled, which earlier releases (and
    # the Qt that reads them) go by; IsEnabled stands in every release.
    for status in ("ScreenReaderEnabled", "IsEnabled"):
        told = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                               "string:org.a11y.Status", f"string:{status}",
                               "variant:boolean:true"], env=env, capture_output=True, timeout=10)
        if told.returncode == 0:
            break
    else:
        raise AssertionError(f"the accessibility bus takes no screen reader: {told.stderr!r}")
    listing = ("import pyatspi\n"
               "for app in pyatspi.Registry.getDesktop(0):\n"
               "    for window in app or []:\n"
               "        print(window.name if window is not None else '')\n")
    return subprocess.run(["/usr/bin/python3", "-c", listing], env=env, capture_output=True,
                          text=True, timeout=30).stdout.splitlines()


def receive(connection, count):
    """Exactly count bytes from the server."""
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        check(chunk, "the server closed the connection")
        data += chunk
    return data


def rfb_opening(port):
    """A connection that has gone through RFB 3.8's version exchange, and the
    security types the server offers on it."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=10)
    check(receive(connection, 12).startswith(b"RFB "), "not a VNC server")
    connection.sendall(b"RFB 003.008\n")
    return connection, list(receive(connection, receive(connection, 1)[0]))


def security_types(port):
    """The security types offered, and the server's answer to a wrong
    password."""
    connection, offered = rfb_opening(port)
    with connection:
        if 2 not in offered:
            return offered, None
        connection.sendall(bytes([2]))
        receive(connection, 16)  # the challenge
        connection.sendall(bytes(16))  # a response made without the password
        return offered, int.from_bytes(receive(connection, 4), "big")


def presented_certificate(port):
    """Goes through VeNCrypt's handshake up to TLS with X.509 (subtype 261) and
    returns the subtypes offered and the certificate the server presents."""
    connection, offered = rfb_opening(port)
    with connection:
        check(19 in offered, f"VeNCrypt is not offered: {offered}")
        connection.sendall(bytes([19]))
        check(receive(connection, 2) == bytes([0, 2]), "not VeNCrypt 0.2")
        connection.sendall(bytes([0, 2]))
        check(receive(connection, 1) == b"\0", "the server refused VeNCrypt 0.2")
        listed = receive(connection, 4 * receive(connection, 1)[0])
        subtypes = [int.from_bytes(listed[i:i + 4], "big") for i in range(0, len(listed), 4)]
        connection.sendall((261).to_bytes(4, "big"))
        check(receive(connection, 1) == b"\1", "the server refused X509Vnc")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        with context.wrap_socket(connection) as tls:
            return subtypes, tls.getpeercert(binary_form=True)


def public_key_pin(certificate_der):
    """SHA-256 of the certificate's public key, in base64, as openssl reads it."""
    key = subprocess.run(["openssl", "x509", "-inform", "der", "-noout", "-pubkey"],
                         input=certificate_der, capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                         capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def connections_to(port):
    """How many TCP connections to this port on loopback are established."""
    count = 0
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as lines:
            for line in list(lines)[1:]:
                fields = line.split()
                if fields[3] == "01" and int(fields[1].split(":")[1], 16) == port:
                    count += 1
    return count


def listening_sockets(pids=None):
    """The TCP sockets listening, by inode, with their addresses: those of
    these processes, or all of them."""
    inodes = set()
    for pid in pids or ():
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
                if link.startswith("socket:["):
                    inodes.add(link[8:-1])
        except OSError:
            pass
    sockets = {}
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        with open(table) as lines:
            for line in list(lines)[1:]:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == "0A" and (pids is None or inode in inodes):
                    address = bytes.fromhex(local.split(":")[0])
                    # /proc shows each 32-bit word of an address in host order.
                    words = [address[i:i + 4][::-1] for i in range(0, width // 2, 4)]
                    sockets[inode] = socket.inet_ntop(
                        socket.AF_INET if width == 8 else socket.AF_INET6, b"".join(words))
    return sockets


def listening_addresses(pids):
    """The TCP addresses on which these processes listen."""
    return list(listening_sockets(pids).values())


@pytest.fixture(scope="module", autouse=True)
def program_under_test(request):
    global PROGRAM
    PROGRAM = request.config.getoption("--program")


@pytest.fixture
def tmp():
    """The session's TMPDIR, which every session must leave empty."""
    folder = tempfile.mkdtemp(prefix="typed-list-vnc-")
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="module")
def viewer_display():
    """The X display the viewers show on."""
    server, display = start_xvfb()
    try:
        yield display
    finally:
        server.terminate()
        server.wait()


def test_the_first_session(tmp, viewer_display):
    watch = ProcessWatch()
    watch.start()
    session = VncSession(tmp)
    try:
        # Every process read at least once while the session runs whole.
        wait_for("the program started", session.program_pid)
        passes = watch.passes
        wait_for("two more reads of every process", lambda: watch.passes >= passes + 2)
        watch.stop()
        # Xvnc takes the password also in the form vncpasswd stores, as hex.
        stored = subprocess.run(["vncpasswd", "-f"], input=f"{session.password}\n".encode(),
                                capture_output=True, check=True).stdout
        forms = [session.password.encode(), stored, stored.hex().encode(),
                 stored.hex().upper().encode()]
        shown = [line for line in watch.seen if any(form in line for form in forms)]
        check(not shown, f"command lines or environments showed the password: {shown}")
        print(f"ok: none of {len(watch.seen)} command lines and environments seen from the "
              "start showed the password, as typed or as stored")

        # Each form of the address the viewers take leads to the port served
        # on, which is the display's.
        forms = re.search(r"127\.0\.0\.1::(\d+) \(some viewers take\s+127\.0\.0\.1:(\d+),\s+"
                          r"others 127\.0\.0\.1:(\d+) as a display number\)", session.banner)
        check(forms, f"the banner gives no address in its three forms:\n{session.banner}")
        port, same_port, display = (int(n) for n in forms.groups())
        check(port == same_port == 5900 + display == session.port and
              f":{display}" == session.display,
              f"the address's forms {forms.groups()} are not of port {session.port} "
              f"and display {session.display}")
        offered, _ = security_types(port)
        check(19 in offered, f"no VNC server where the banner says: {offered}")
        print("ok: the address is given exactly, as 127.0.0.1::PORT, :PORT and a display number")

        subtypes, presented = presented_certificate(session.port)
        check(subtypes[:2] == [258, 261],
              f"anonymous TLS (258), then X.509 TLS (261), are not offered first: {subtypes}")
        digest = hashlib.sha256(presented).hexdigest().upper()
        check(session.fingerprint == ":".join(digest[i:i + 2] for i in range(0, 64, 2)),
              f"printed fingerprint {session.fingerprint}, presented {digest}")
        check(session.key_pin == public_key_pin(presented),
              f"printed key pin {session.key_pin}, presented {public_key_pin(presented)}")
        with open(session.certificate, "rb") as certificate:
            check(ssl.PEM_cert_to_DER_cert(certificate.read().decode()) == presented,
                  "the certificate file is not the one the server presents")
        names = subprocess.run(["openssl", "x509", "-inform", "der", "-noout", "-ext",
                                "subjectAltName"], input=presented, capture_output=True,
                               check=True).stdout.decode()
        named = {ipaddress.ip_address(address) for address in
                 re.findall(r"IP Address:([0-9A-Fa-f:.]+)", names)}
        check("DNS:localhost" in names and named == {ipaddress.ip_address("127.0.0.1"),
                                                      ipaddress.ip_address("::1")},
              f"the certificate does not name localhost, 127.0.0.1 and ::1: {names}")
        check(session.certificate.startswith(tmp + os.sep), "the certificate is kept outside "
              f"the session's folder: {session.certificate}")
        print("ok: TLS is offered, anonymous and X.509, and the printed fingerprint and key pin "
              "are those of the certificate the server presents")

        addresses = listening_addresses(session.group_pids())
        check(addresses and set(addresses) <= {"127.0.0.1", "::1"},
              f"the session listens on {addresses}")
        print(f"ok: the session listens on {sorted(set(addresses))} only")

        offered, answer = security_types(session.port)
        check(1 not in offered, f"the server lets clients in without a password: {offered}")
        check(offered[:1] == [19], f"TLS (VeNCrypt, 19) is not offered first: {offered}")
        check(answer not in (None, 0), "the server took a response made without the password")
        print(f"ok: the server offers TLS first (types {offered}) and refuses a wrong password")

        wait_for("the framed window", session.program_window)
        print("ok: a window manager frames the window")

        program = [pid for pid in session.group_pids() if command_line(pid)[:1] == [PROGRAM]]
        check(len(program) == 1, f"the program's processes: {program}")
        bus = environment(program[0]).get("DBUS_SESSION_BUS_ADDRESS", "")
        check(bus == session.bus and bus.startswith(f"unix:path={tmp}{os.sep}"),
              f"the program's session bus is {bus!r}, not the session's own {session.bus!r}")
        # The first asking starts the accessibility bus and its registry.
        wait_for("the window on the session's accessibility bus",
                 lambda: CAPTION in screen_reader_sees(session), timeout=30)
        print("ok: the session runs on a bus of its own, where a screen reader finds the window")

        session.check_window_focused()
        print("ok: the window has the focus from the start")

        viewer = Viewer(session, viewer_display, tmp, checks_server=True)
        try:
            second = Viewer(session, viewer_display, tmp)
            try:
                # The second viewer shows the desktop only after the server
                # took its wish to share, which is when it would have thrown
                # out the first.
                check(connections_to(session.port) == 2, "a second viewer threw out the first")
                print("ok: a second viewer shares the session with the first")
            finally:
                logged = second.stop()
            check("Choosing security type TLSVnc" in logged,
                  f"a viewer told nothing did not get anonymous TLS:\n{logged}")
            print("ok: a viewer told nothing of the certificate gets in over anonymous TLS")
            pasted = "вставка 12"
            clipboard(viewer_display, pasted)
            viewer.focus()
            wait_for("the viewer's clipboard in the session",
                     lambda: clipboard(session.display) == pasted)
            session_env = dict(os.environ, DISPLAY=session.display)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(session.program_window())],
                           env=session_env, check=True)
            # Paste, go to «ОК» and press it, then copy the first row: X hands
            # the keys over in order, and Qt takes them in that order, also
            # while it waits for the pasted text.
            subprocess.run(["xdotool", "key", "ctrl+v", "Tab", "space", "ctrl+c"], env=session_env,
                           check=True)
            wait_for("the copied row in the viewer's clipboard",
                     lambda: clipboard(viewer_display) == "вставка")
            print("ok: Cyrillic crosses the clipboard from the viewer into the box, "
                  "and a copied row back to the viewer")
        finally:
            logged = viewer.stop()
        check("Choosing security type X509Vnc" in logged,
              f"the viewer told the certificate did not use X.509 TLS:\n{logged}")
        print("ok: the viewer told the certificate checked it, over X.509 TLS")

        took = session.check_ends_within_bound("Ctrl+C just after the viewer left",
                                               signal.SIGINT, group=True)
        print(f"ok: Ctrl+C just after a viewer left ends it all in {took:.1f} s")
    finally:
        session.stop()


def stand_in(folder, name, body):
    """A shell script in folder that stands in for the command name; its path."""
    path = os.path.join(folder, name)
    with open(path, "w") as script:
        script.write(f"#!/bin/sh\n{body}\n")
    os.chmod(path, 0o700)
    return path


def stubborn_program(folder, ignored):
    """A stand-in program that ignores the signals named (as trap names them)
    and runs until killed."""
    return stand_in(folder, "stubborn", f"trap '' {ignored}\nwhile :; do sleep 0.1; done")


def test_second_signal_during_the_stop(tmp):
    """A second signal while the session stops (a closed terminal sends HUP
    and then more, an impatient user presses Ctrl+C twice) leaves nothing."""
    with tempfile.TemporaryDirectory() as elsewhere:
        # A program that takes the whole grace period keeps the stop running.
        stubborn = stubborn_program(elsewhere, "TERM INT HUP")
        for how, first, second, group in (("HUP, then TERM", signal.SIGHUP, signal.SIGTERM, False),
                                          ("Ctrl+C twice", signal.SIGINT, signal.SIGINT, True),
                                          ("Ctrl+C, then the terminal closed", signal.SIGINT,
                                           signal.SIGHUP, True)):
            session = VncSession(tmp, stubborn)
            try:
                wait_for("the program started", session.program_pid)
                send = (lambda number: os.killpg(session.process.pid, number)) if group \
                    else session.process.send_signal
                send(first)
                wait_for("the stop begun", session.stopping)
                send(second)
                took = session.check_ends_within_bound(how)
                print(f"ok: {how} during the stop: all ended and gone in {took:.1f} s")
            finally:
                session.stop()


def test_term_during_the_start_up(tmp):
    """TERM to the script alone, as timeout or a service manager sends it, at
    moments all through its start-up (the certificate, the bus, the X server,
    the window manager, the program): every process it started ends with it,
    and its files go."""
    for moment in (0.05, 0.2, 0.4, 0.7, 1.0, 1.5, 2.0, 3.0):
        process = start_script(tmp, PROGRAM, subprocess.DEVNULL, subprocess.DEVNULL)
        try:
            # The moment is what the test varies, not a wait for a condition.
            time.sleep(moment)
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=BOUND)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"TERM {moment} s into the start-up: the script still "
                                     f"runs after {BOUND} s") from None
            wait_for(f"TERM {moment} s into the start-up: every process of the session gone",
                     lambda: not running_in_group(process.pid), timeout=BOUND)
            left = os.listdir(tmp)
            check(not left, f"TERM {moment} s into the start-up left {left} in TMPDIR")
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
    print("ok: TERM at any moment of the start-up ends every process it started, files and all")


def test_term_before_a_start_is_recorded(tmp):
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
        process = start_script(tmp, PROGRAM, subprocess.DEVNULL, subprocess.DEVNULL,
                               path=elsewhere, BASH_ENV=held)
        try:
            check(process.wait(timeout=60) == 143,
                  f"the script ended with {process.returncode}, not by TERM")
            wait_for("every process of the session gone", lambda: not running_in_group(process.pid),
                     timeout=BOUND)
            check(not os.listdir(tmp), f"the session left {os.listdir(tmp)} in TMPDIR")
        finally:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def test_program_ignoring_term_is_ended(tmp):
    with tempfile.TemporaryDirectory() as elsewhere:
        session = VncSession(tmp, stubborn_program(elsewhere, "TERM"))
        try:
            wait_for("the program started", session.program_pid)
            took = session.check_ends_within_bound("TERM with a program that ignores TERM",
                                                   signal.SIGTERM)
            print(f"ok: a program that ignores TERM is ended with the session in {took:.1f} s")
        finally:
            session.stop()


def test_hung_server_is_ended(tmp):
    """An X server that hangs (stopped, so that TERM cannot reach it) is
    killed with the rest, and what a killed server leaves behind (its socket,
    and its lock where it made one) goes with it."""
    session = VncSession(tmp)
    try:
        number = session.display.lstrip(":")
        wait_for("the window", session.program_window)
        server_pid = next(pid for pid in session.group_pids()
                          if os.path.basename(command_line(pid)[0]) == "Xvnc")
        # The server's own files, by inode: another job's server may take
        # the freed display at once and make files of the same names.
        files = (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}")
        owned = {path: os.lstat(path).st_ino for path in files if os.path.lexists(path)}
        check(owned, f"display :{number} has neither lock nor socket")
        os.kill(server_pid, signal.SIGSTOP)
        took = session.check_ends_within_bound("TERM with a hung X server", signal.SIGTERM)
        left = []
        for path, inode in owned.items():
            with contextlib.suppress(FileNotFoundError):
                if os.lstat(path).st_ino == inode:
                    left.append(path)
        check(not left, f"the killed X server left {left}")
        print(f"ok: a hung X server is ended in {took:.1f} s, and {sorted(owned)} removed")
    finally:
        session.stop()


def test_server_ending_early_is_told(tmp):
    """The X server or the session bus ending under the program (killed, out
    of memory, a crash): the script says which, how, and what its log said
    last, ends with a failure, and still leaves nothing behind."""
    # Xvnc logs where it listens; the bus may have logged nothing.
    for what, command, told, logged in (
            ("X server", "Xvnc", "the X server (Xvnc)", "Listening for VNC connections"),
            ("session bus", "dbus-daemon", "the session bus (dbus-daemon)", "")):
        with tempfile.TemporaryFile("w+") as said:
            session = VncSession(tmp, stderr=said)
            try:
                wait_for("the window", session.program_window)
                server = next(pid for pid in session.group_pids()
                              if os.path.basename(command_line(pid)[0]) == command)
                os.kill(server, signal.SIGKILL)
                session.check_ends_within_bound(f"the {what} killed")
                said.seek(0)
                text = said.read()
                check(session.process.returncode != 0,
                      f"the {what} killed: the script ended with status 0")
                check(f"{told} ended before the program, killed by signal KILL." in text,
                      f"the {what} killed: the script said {text!r}")
                check(logged in text.split(told, 1)[-1],
                      f"the {what} killed: its log is not shown: {text!r}")
                print(f"ok: the {what} killed under the program is told, with its log, "
                      f"and the session ends with status {session.process.returncode}")
            finally:
                session.stop()


def test_session_folders_are_private(tmp):
    """Whatever the caller's umask, only this user can enter the session's
    folder and its runtime folder, where the session bus listens."""
    umask = os.umask(0o022)
    try:
        session = VncSession(tmp)
    finally:
        os.umask(umask)
    try:
        (folder,) = os.listdir(tmp)
        for path in (os.path.join(tmp, folder), os.path.join(tmp, folder, "runtime")):
            mode = os.stat(path).st_mode & 0o777
            check(mode == 0o700, f"{path} is open to others: {mode:o}")
        session.check_ends_within_bound("TERM", signal.SIGTERM)
    finally:
        session.stop()


def test_display_taken_since_keeps_its_socket(tmp):
    """The X server killed, another takes its display before the stop: the
    stop leaves the other server's socket where it is."""
    session = VncSession(tmp)
    socket_path = f"/tmp/.X11-unix/X{session.display.lstrip(':')}"
    taker = socket.socket(socket.AF_UNIX)
    taken = None
    try:
        wait_for("the window", session.program_window)
        xvnc = next(pid for pid in session.group_pids()
                    if os.path.basename(command_line(pid)[0]) == "Xvnc")
        # The script held still while the display changes hands.
        os.kill(session.process.pid, signal.SIGSTOP)
        try:
            os.kill(xvnc, signal.SIGKILL)
            wait_for("the X server gone", lambda: xvnc not in session.group_pids())
            # As an X server takes it: the old socket removed, a new one
            # made, which may get the old one's inode number.
            os.remove(socket_path)
            taker.bind(socket_path)
            taken = os.stat(socket_path).st_ino
        finally:
            os.kill(session.process.pid, signal.SIGCONT)
        session.check_ends_within_bound("the X server killed")
        check(os.path.exists(socket_path) and os.stat(socket_path).st_ino == taken,
              "the stop removed the socket of the server that took the display")
    finally:
        session.stop()
        taker.close()
        with contextlib.suppress(FileNotFoundError):
            if os.stat(socket_path).st_ino == taken:
                os.remove(socket_path)


def test_slow_window_manager(tmp):
    """A window manager slow to take the screen: the program waits for it, as
    a window mapped before it is left without the focus."""
    with tempfile.TemporaryDirectory() as elsewhere:
        stand_in(elsewhere, "openbox", f"sleep 2\nexec {shutil.which('openbox')} \"$@\"")
        session = VncSession(tmp, path=elsewhere)
        try:
            wait_for("the window", session.program_window)
            session.check_window_focused()
            session.check_ends_within_bound("TERM", signal.SIGTERM)
            print("ok: with a window manager slow to start, the window still has the focus")
        finally:
            session.stop()


def test_closed_from_the_viewer(tmp, viewer_display):
    slowest = 0.0
    for _ in range(CLOSINGS):
        session = VncSession(tmp)
        try:
            wait_for("the window", session.program_window)
            viewer = Viewer(session, viewer_display, tmp)
            try:
                session.close_window()
                slowest = max(slowest, session.check_ends_within_bound(
                    "the window closed with a viewer attached"))
            finally:
                viewer.stop()
        finally:
            session.stop()
    print(f"ok: closed from the viewer {CLOSINGS} times, the session ended within "
          f"{slowest:.1f} s every time")


def x_display_held(n):
    """Whether an X server holds display n: by its lock, or by its socket
    alone, as one started with -displayfd leaves no lock."""
    with open("/proc/net/unix") as sockets:
        listening = sockets.read()
    return os.path.exists(f"/tmp/.X{n}-lock") or f"@/tmp/.X11-unix/X{n}\n" in listening


def port_free(port):
    try:
        for family, address in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            socket.create_server((address, port), family=family).close()
        return True
    except OSError:
        return False


def test_taken_port_is_skipped(tmp):
    """Other servers on the ports of the first free displays: the session
    moves on to a later display, says which ports were taken, and serves
    there. Its folder is in a TMPDIR with a space and Cyrillic, which the bus
    address must escape."""
    tmp = os.path.join(tmp, "папка с пробелом")
    os.mkdir(tmp)
    # X servers of the tests beside this one come and go, and the session
    # rightly skips a display one holds without a word; so the ports of every
    # display up to two past the first free one are held, and the first of
    # them that the session finds free of X servers must be told. Should all
    # of them be held by X servers at that moment, it is tried again.
    for _ in range(5):
        number = next(n for n in range(100) if not x_display_held(n) and port_free(5900 + n))
        with contextlib.ExitStack() as held:
            for display in range(number + 3):
                # A port that another server took meanwhile is as taken.
                with contextlib.suppress(OSError):
                    held.enter_context(socket.create_server(("127.0.0.1", 5900 + display)))
            session = VncSession(tmp)
            try:
                told = [int(port) for port, display in re.findall(
                    r"^Port (\d+) \(display :(\d+)\) is in use; trying the next display\.$",
                    session.banner, re.MULTILINE) if int(port) == 5900 + int(display)]
                if told:
                    break
                session.check_ends_within_bound("TERM after X servers took the displays",
                                                signal.SIGTERM)
            except BaseException:
                session.stop()
                raise
    try:
        check(told, f"no taken port was told:\n{session.banner}")
        check(session.port > max(told), f"the session serves on port {session.port}")
        offered, _ = security_types(session.port)
        check(19 in offered, f"no VNC server of the session on port {session.port}")
        print(f"ok: with ports {told} taken, the session said so and serves on port "
              f"{session.port}")
        command = re.search(r"^  (xtigervncviewer .*)$", session.banner, re.MULTILINE).group(1)
        check(shlex.split(command) == ["xtigervncviewer", "-SecurityTypes", "X509Vnc", "-X509CA",
                                       session.certificate, f"127.0.0.1::{session.port}"],
              f"the viewer's command does not take the certificate's path whole: {command}")
        print("ok: the viewer's command takes a certificate path with a space whole")
        wait_for("the window on the accessibility bus of a session in a folder with a space",
                 lambda: CAPTION in screen_reader_sees(session), timeout=30)
        print("ok: a TMPDIR with a space and Cyrillic keeps the session bus working")
        session.check_ends_within_bound("TERM after a taken port", signal.SIGTERM)
    finally:
        session.stop()
    os.rmdir(tmp)


@pytest.mark.parametrize("name, number", [("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP)])
def test_ended_by_signals(tmp, name, number):
    session = VncSession(tmp)
    try:
        wait_for("the window", session.program_window)
        took = session.check_ends_within_bound(name, number)
        print(f"ok: {name} to the script ends it all in {took:.1f} s")
    finally:
        session.stop()
