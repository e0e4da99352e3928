"""scripts/serve-vnc as its tests meet it: a session started with a
temporary folder of its own and read from its banner, a real viewer (TigerVNC's,
on a display of its own), and what the session's processes show."""

import base64
import contextlib
import hashlib
import os
import re
import signal
import socket
import ssl
import subprocess
import threading
import time

import Xlib.error
import Xlib.protocol.event
import Xlib.X

from checks import SOURCE_ROOT, check, running_in_session, wait_for, x_display

SCRIPT = os.path.join(SOURCE_ROOT, "scripts", "serve-vnc")
# The program under test, set by conftest from its options.
PROGRAM = None
CAPTION = "Задание 3"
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


def start_script(processes, tmp, program, stdout, stderr=None, path=None, **variables):
    """scripts/serve-vnc serving program, in a session of its own recorded in
    processes, with tmp as its TMPDIR, path before the PATH and the variables
    given."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(TMPDIR=tmp, **variables)
    if path:
        env["PATH"] = f"{path}:{env['PATH']}"
    return processes.start([SCRIPT, program], session=True, env=env, stdout=stdout, stderr=stderr,
                           text=True, stdin=subprocess.DEVNULL)


class VncSession:
    """scripts/serve-vnc running with its own temporary folder, its session
    recorded in processes before its banner and its listeners are read."""

    def __init__(self, tmp, processes, program=None, path=None, stderr=None, variables=None):
        self.tmp = tmp
        self.program = program = program or PROGRAM
        self.process = start_script(processes, tmp, program, subprocess.PIPE, stderr, path,
                                    **(variables or {}))
        self.banner = self.read_banner()
        self.port = int(re.search(r"127\.0\.0\.1::(\d+)", self.banner).group(1))
        self.password = re.search(r"Password: (\S+)", self.banner).group(1)
        self.display = re.search(r"X display (:\d+)", self.banner).group(1)
        self.certificate = re.search(r"made for this session, is (.+)", self.banner).group(1)
        self.fingerprint = re.search(r"SHA-256 fingerprint: (\S+)", self.banner).group(1)
        self.key_pin = re.search(r"public key \(pin-sha256\): (\S+)", self.banner).group(1)
        self.bus = re.search(r"DBUS_SESSION_BUS_ADDRESS=(\S+)", self.banner).group(1)
        self.listeners = set(listening_sockets(self.session_pids()))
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

    def session_pids(self):
        return running_in_session(self.process.pid)

    def pid_of(self, command):
        """The pid of the session's process that runs command, else None."""
        return next((pid for pid in self.session_pids()
                     if os.path.basename(command_line(pid)[0]) == command), None)

    def program_pid(self):
        """The pid of the session's program once it runs, else None."""
        for pid in self.session_pids():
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
        display = x_display(self.display)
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
        display = x_display(self.display)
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
        wait_for(f"{how}: every process of the session gone", lambda: not self.session_pids(),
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


class Viewer:
    """xtigervncviewer on its own X display, logged in with the password; one
    that checks the server is told the session's certificate, as the script
    says."""

    def __init__(self, session, viewer_display, tmp, processes, checks_server=False):
        password_file = os.path.join(tmp, "viewer-passwd")
        with open(password_file, "wb") as out:
            subprocess.run(["vncpasswd", "-f"], input=f"{session.password}\n".encode(),
                           stdout=out, check=True)
        self.env = dict(os.environ, DISPLAY=viewer_display)
        self.process = processes.start(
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
    """The process's command line; one empty word where it has ended meanwhile."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return [part.decode() for part in cmdline.read().split(b"\0")[:-1]] or [""]
    except OSError:
        return [""]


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
