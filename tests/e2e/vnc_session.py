#!/usr/bin/python3
"""The VNC session that scripts/run falls back to: served on loopback only,
behind a password that no command line shows, the window framed by a window
manager, and everything stopped when the session ends.
Usage: vnc_session.py SERVE_VNC_SCRIPT PROGRAM
"""

import os
import re
import signal
import socket
import subprocess
import sys
import time

from checks import check, wait_for

import Xlib.display
import Xlib.X

SCRIPT, PROGRAM = sys.argv[1:3]


def read_banner(session):
    """The lines the script prints for the user, up to the last one."""
    lines = []
    while not lines or not lines[-1].startswith("The session ends"):
        line = session.stdout.readline()
        check(line, f"the script ended early, having printed {lines!r}")
        lines.append(line.rstrip("\n"))
    return "\n".join(lines)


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


def framed_window(display_name):
    display = Xlib.display.Display(display_name)
    try:
        extents = display.intern_atom("_NET_FRAME_EXTENTS")
        for window in display.screen().root.query_tree().children:
            for client in [window] + window.query_tree().children:
                name = client.get_full_property(display.intern_atom("_NET_WM_NAME"),
                                                Xlib.X.AnyPropertyType)
                if name is not None and name.value.decode() == "Задание 3":
                    frame = client.get_full_property(extents, Xlib.X.AnyPropertyType)
                    return frame is not None and any(frame.value)
        return False
    finally:
        display.close()


def main():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    session = subprocess.Popen([SCRIPT, PROGRAM], env=env, stdout=subprocess.PIPE, text=True,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        banner = read_banner(session)
        port = int(re.search(r"127\.0\.0\.1::(\d+)", banner).group(1))
        password = re.search(r"Password: (\S+)", banner).group(1)
        display_name = re.search(r"X display (:\d+)", banner).group(1)
        check(f"127.0.0.1:{port}" in banner and f"127.0.0.1:{port - 5900}" in banner,
              f"the address in every form viewers take:\n{banner}")
        print("ok: the address is given as 127.0.0.1::PORT, :PORT and a display number")

        offered, answer = security_types(port)
        check(1 not in offered, f"the server lets clients in without a password: {offered}")
        check(answer not in (None, 0), "the server took a response made without the password")
        print(f"ok: the server asks for a password (types {offered}) and refuses a wrong one")

        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    check(password.encode() not in cmdline.read(),
                          f"process {pid} shows the password on its command line")
            except OSError:
                pass
        print("ok: no command line shows the password")

        wait_for("the framed window", lambda: framed_window(display_name))
        print("ok: a window manager frames the window")

        os.killpg(session.pid, signal.SIGINT)
        session.wait(timeout=15)
        time.sleep(0.5)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=2).close()
            raise AssertionError("the VNC server still listens after Ctrl+C")
        except ConnectionRefusedError:
            pass
        print("ok: Ctrl+C ends the session and its servers")
    finally:
        if session.poll() is None:
            os.killpg(session.pid, signal.SIGKILL)
            session.wait()


if __name__ == "__main__":
    main()
