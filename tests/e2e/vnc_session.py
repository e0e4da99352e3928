#!/usr/bin/python3
"""The VNC session that scripts/run falls back to, met with a real viewer
(TigerVNC's, on a display of its own): served on loopback only, TLS offered
before the password, which no command line shows at any moment; the window
framed by a window manager; Cyrillic text crossing the clipboard both ways;
and the session ending within 5 seconds, its port closed and its files gone,
however it is ended: the window closed from the viewer (20 times), Ctrl+C
(also just after a viewer left), TERM and HUP, also with a program that
ignores TERM.
Usage: vnc_session.py SERVE_VNC_SCRIPT PROGRAM
"""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from checks import check, start_xvfb, wait_for

import Xlib.display
import Xlib.error
import Xlib.protocol.event
import Xlib.X

SCRIPT, PROGRAM = sys.argv[1:3]
CAPTION = "Задание 3"
CLOSINGS = 20
BOUND = 5.0


class CommandLineWatch(threading.Thread):
    """Reads every process's command line, over and over, until stopped."""

    def __init__(self):
        super().__init__(daemon=True)
        self.seen = set()
        self.running = True

    def run(self):
        while self.running:
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        self.seen.add(cmdline.read())
                except OSError:
                    pass

    def stop(self):
        self.running = False
        self.join()


class VncSession:
    """scripts/serve-vnc running with its own temporary folder."""

    def __init__(self, tmp, program=PROGRAM):
        self.tmp = tmp
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["TMPDIR"] = tmp
        self.process = subprocess.Popen([SCRIPT, program], env=env, stdout=subprocess.PIPE,
                                        text=True, stdin=subprocess.DEVNULL,
                                        start_new_session=True)
        self.banner = self.read_banner()
        self.port = int(re.search(r"127\.0\.0\.1::(\d+)", self.banner).group(1))
        self.password = re.search(r"Password: (\S+)", self.banner).group(1)
        self.display = re.search(r"X display (:\d+)", self.banner).group(1)

    def read_banner(self):
        """The lines the script prints for the user, up to the last one."""
        lines = []
        while not lines or not lines[-1].startswith("The session ends"):
            line = self.process.stdout.readline()
            check(line, f"the script ended early, having printed {lines!r}")
            lines.append(line.rstrip("\n"))
        return "\n".join(lines)

    def group_pids(self):
        """The session's processes still running. A zombie has ended: it only
        waits for whoever adopted it to reap it, which init may do late."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    state = stat.read().rsplit(")", 1)[1].split()[0]
                if state != "Z" and os.getpgid(int(pid)) == self.process.pid:
                    pids.append(int(pid))
            except OSError:
                pass
        return pids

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
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=2).close()
            raise AssertionError(f"{how}: the VNC port still takes connections")
        except ConnectionRefusedError:
            pass
        left = os.listdir(self.tmp)
        check(not left, f"{how}: the session left {left} in its temporary folder")
        return took

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class Viewer:
    """xtigervncviewer on its own X display, logged in with the password."""

    def __init__(self, session, viewer_display, tmp):
        password_file = os.path.join(tmp, "viewer-passwd")
        with open(password_file, "wb") as out:
            subprocess.run(["vncpasswd", "-f"], input=f"{session.password}\n".encode(),
                           stdout=out, check=True)
        self.env = dict(os.environ, DISPLAY=viewer_display)
        self.process = subprocess.Popen(
            ["xtigervncviewer", "-passwd", password_file, f"127.0.0.1::{session.port}"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(self.process.pid)],
                                env=self.env, capture_output=True, text=True, timeout=15)
        self.window = window.stdout.split()[-1]
        os.remove(password_file)

    def focus(self):
        subprocess.run(["xdotool", "windowfocus", self.window], env=self.env, check=True)

    def stop(self):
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


def security_types(port):
    """Opens an RFB 3.8 handshake and returns the security types offered, and
    the server's answer to a wrong password."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        check(connection.recv(12).startswith(b"RFB "), "not a VNC server")
        connection.sendall(b"RFB 003.008\n")
        count = connection.recv(1)[0]
        offered = list(connection.recv(count))
        if 2 not in offered:
            return offered, None
        connection.sendall(bytes([2]))
        challenge = b""
        while len(challenge) < 16:
            challenge += connection.recv(16 - len(challenge))
        connection.sendall(bytes(16))  # a response made without the password
        result = int.from_bytes(connection.recv(4), "big")
        return offered, result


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


def listening_addresses(pids):
    """The TCP addresses on which these processes listen."""
    inodes = set()
    for pid in pids:
        try:
            for fd in os.listdir(f"/proc/{pid}/fd"):
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
                if link.startswith("socket:["):
                    inodes.add(link[8:-1])
        except OSError:
            pass
    addresses = []
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        with open(table) as lines:
            for line in list(lines)[1:]:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == "0A" and inode in inodes:
                    address = bytes.fromhex(local.split(":")[0])
                    # /proc shows each 32-bit word of an address in host order.
                    words = [address[i:i + 4][::-1] for i in range(0, width // 2, 4)]
                    addresses.append(socket.inet_ntop(
                        socket.AF_INET if width == 8 else socket.AF_INET6, b"".join(words)))
    return addresses


def the_first_session(tmp, viewer_display):
    watch = CommandLineWatch()
    watch.start()
    session = VncSession(tmp)
    try:
        time.sleep(0.5)
        watch.stop()
        # Xvnc takes the password also in the form vncpasswd stores, as hex.
        stored = subprocess.run(["vncpasswd", "-f"], input=f"{session.password}\n".encode(),
                                capture_output=True, check=True).stdout
        forms = [session.password.encode(), stored, stored.hex().encode(),
                 stored.hex().upper().encode()]
        shown = [line for line in watch.seen if any(form in line for form in forms)]
        check(not shown, f"command lines showed the password: {shown}")
        print(f"ok: none of {len(watch.seen)} command lines seen from the start showed the "
              "password, as typed or as stored")

        number = int(session.display[1:])
        expected = (f"Serving the window (X display {session.display}) over VNC on this machine only.\n"
                    f"Connect a VNC viewer to 127.0.0.1::{session.port} (some viewers take "
                    f"127.0.0.1:{session.port},\n"
                    f"others 127.0.0.1:{number} as a display number).\n"
                    f"Password: {session.password}\n"
                    "The session ends when the window is closed, or with Ctrl+C here.")
        check(session.banner == expected and session.port == 5900 + number,
              f"the banner:\n{session.banner}\nexpected:\n{expected}")
        print("ok: the address is given exactly, as 127.0.0.1::PORT, :PORT and a display number")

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

        session_env = dict(os.environ, DISPLAY=session.display)

        def focused():
            return subprocess.run(["xdotool", "getwindowfocus", "-f"], env=session_env,
                                  capture_output=True, text=True).stdout.strip()

        window = str(session.program_window())
        wait_for("the window to have the focus", lambda: focused() == window, timeout=5)
        print("ok: the window has the focus from the start")

        viewer = Viewer(session, viewer_display, tmp)
        try:
            second = Viewer(session, viewer_display, tmp)
            try:
                wait_for("both viewers connected", lambda: connections_to(session.port) == 2)
                time.sleep(1)
                check(connections_to(session.port) == 2, "a second viewer threw out the first")
                print("ok: a second viewer shares the session with the first")
            finally:
                second.stop()
            pasted = "вставка 12"
            clipboard(viewer_display, pasted)
            viewer.focus()
            wait_for("the viewer's clipboard in the session",
                     lambda: clipboard(session.display) == pasted)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=session_env,
                           check=True)
            # Paste, go to «ОК» and press it, then copy the first row.
            for key in ("ctrl+v", "Tab", "space", "ctrl+c"):
                subprocess.run(["xdotool", "key", key], env=session_env, check=True)
                time.sleep(0.3)
            wait_for("the copied row in the viewer's clipboard",
                     lambda: clipboard(viewer_display) == "вставка")
            print("ok: Cyrillic crosses the clipboard from the viewer into the box, "
                  "and a copied row back to the viewer")
        finally:
            viewer.stop()

        took = session.check_ends_within_bound("Ctrl+C just after the viewer left",
                                               signal.SIGINT, group=True)
        print(f"ok: Ctrl+C just after a viewer left ends it all in {took:.1f} s")
    finally:
        session.stop()


def second_signal_during_the_stop(tmp):
    """A second signal while the session stops (a closed terminal sends HUP
    and then more, an impatient user presses Ctrl+C twice) leaves nothing."""
    with tempfile.TemporaryDirectory() as elsewhere:
        # A program that takes the whole grace period keeps the stop running.
        stubborn = os.path.join(elsewhere, "stubborn")
        with open(stubborn, "w") as script:
            script.write("#!/bin/sh\ntrap '' TERM INT HUP\nwhile :; do sleep 0.1; done\n")
        os.chmod(stubborn, 0o700)
        for how, first, second, group in (("HUP, then TERM", signal.SIGHUP, signal.SIGTERM, False),
                                          ("Ctrl+C twice", signal.SIGINT, signal.SIGINT, True)):
            session = VncSession(tmp, stubborn)
            try:
                time.sleep(0.5)
                send = (lambda number: os.killpg(session.process.pid, number)) if group \
                    else session.process.send_signal
                send(first)
                time.sleep(0.3)
                send(second)
                took = session.check_ends_within_bound(how)
                print(f"ok: {how} during the stop: all ended and gone in {took:.1f} s")
            finally:
                session.stop()


def program_ignoring_term_is_ended(tmp):
    with tempfile.TemporaryDirectory() as elsewhere:
        stubborn = os.path.join(elsewhere, "stubborn")
        with open(stubborn, "w") as script:
            script.write("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.1; done\n")
        os.chmod(stubborn, 0o700)
        session = VncSession(tmp, stubborn)
        try:
            time.sleep(0.5)
            took = session.check_ends_within_bound("TERM with a program that ignores TERM",
                                                   signal.SIGTERM)
            print(f"ok: a program that ignores TERM is ended with the session in {took:.1f} s")
        finally:
            session.stop()


def closed_from_the_viewer(tmp, viewer_display):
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


def ended_by_signals(tmp):
    for name, number in (("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP)):
        session = VncSession(tmp)
        try:
            wait_for("the window", session.program_window)
            took = session.check_ends_within_bound(name, number)
            print(f"ok: {name} to the script ends it all in {took:.1f} s")
        finally:
            session.stop()


def main():
    viewer_server, viewer_display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            the_first_session(tmp, viewer_display)
            ended_by_signals(tmp)
            program_ignoring_term_is_ended(tmp)
            second_signal_during_the_stop(tmp)
            closed_from_the_viewer(tmp, viewer_display)
    finally:
        viewer_server.terminate()
        viewer_server.wait()


if __name__ == "__main__":
    main()
