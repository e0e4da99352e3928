"""The VNC session that scripts/run falls back to, first met with a real
viewer: served on loopback only, TLS offered before the password, which no
command line or environment shows, under a certificate whose printed
fingerprint is the one the server presents; the window framed by a window
manager and focused; Cyrillic text crossing the clipboard both ways; a second
viewer sharing the session; a session bus of its own on which a screen reader
finds the window; its folders private; a taken port skipped.
"""

import contextlib
import hashlib
import ipaddress
import os
import re
import shlex
import signal
import socket
import ssl
import subprocess

from checks import check, wait_for
from vnc_session import (CAPTION, ProcessWatch, Viewer, clipboard, command_line,
                         connections_to, environment, listening_addresses, port_free,
                         presented_certificate, public_key_pin, screen_reader_sees,
                         security_types, x_display_held)


def test_the_first_session(tmp, start_vnc, processes, viewer_display):
    watch = ProcessWatch()
    watch.start()
    session = start_vnc()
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

    addresses = listening_addresses(session.session_pids())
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

    program = [pid for pid in session.session_pids() if command_line(pid)[:1] == [session.program]]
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

    viewer = Viewer(session, viewer_display, tmp, processes, checks_server=True)
    try:
        second = Viewer(session, viewer_display, tmp, processes)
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


def test_session_folders_are_private(tmp, start_vnc):
    """Whatever the caller's umask, only this user can enter the session's
    folder and its runtime folder, where the session bus listens."""
    umask = os.umask(0o022)
    try:
        session = start_vnc()
    finally:
        os.umask(umask)
    (folder,) = os.listdir(tmp)
    for path in (os.path.join(tmp, folder), os.path.join(tmp, folder, "runtime")):
        mode = os.stat(path).st_mode & 0o777
        check(mode == 0o700, f"{path} is open to others: {mode:o}")
    session.check_ends_within_bound("TERM", signal.SIGTERM)


def test_taken_port_is_skipped(tmp, start_vnc):
    """Other servers on the ports of the first free displays: the session
    moves on to a later display, says which ports were taken, and serves
    there. Its folder is in a TMPDIR with a space and Cyrillic, which the bus
    address must escape."""
    folder = os.path.join(tmp, "папка с пробелом")
    os.mkdir(folder)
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
            session = start_vnc(folder=folder)
            told = [int(port) for port, display in re.findall(
                r"^Port (\d+) \(display :(\d+)\) is in use; trying the next display\.$",
                session.banner, re.MULTILINE) if int(port) == 5900 + int(display)]
            if told:
                break
            session.check_ends_within_bound("TERM after X servers took the displays",
                                            signal.SIGTERM)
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
    os.rmdir(folder)
