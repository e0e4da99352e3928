"""scripts/start-server.sh, as the scripts that source it use it: a
server's report taken whole, no file of its own left behind, and Xvfb kept
from resetting between clients; and the tests' own connections to a server
it started."""

import contextlib
import os
import socket
import subprocess
import textwrap

import pytest

from checks import START_SERVER, check, start_xvfb, x_display


def sourced(script, tmp_path, env=None):
    """Runs script in bash with start-server.sh sourced, ending what it started."""
    return subprocess.run(
        ["bash", "-c", "set -euo pipefail\npids=()\n"
                       "trap 'kill \"${pids[@]}\" 2>/dev/null || true; wait' EXIT\n"
                       f"source {START_SERVER}\n" + textwrap.dedent(script)],
        cwd=tmp_path, capture_output=True, text=True, timeout=60, env=env)


def test_report_is_taken_whole(tmp_path):
    """A server that writes its report in two parts is read once the line is
    whole, not at its first byte."""
    server = tmp_path / "server"
    server.write_text("#!/bin/sh\nprintf 12 >&3\nsleep 0.5\necho 34 >&3\nexec sleep 60\n")
    server.chmod(0o755)
    ran = sourced(f"""
        start_reporting number {server}
        echo "reported $reported"
        """, tmp_path)
    check(ran.returncode == 0, f"start_reporting failed: {ran.stderr}")
    check("reported 1234" in ran.stdout, f"the report was read as: {ran.stdout!r}")


def test_xvfb_keeps_its_state_between_clients(tmp_path):
    """Xvfb does not reset when its last client leaves: what one client left
    on the root window is there for the next."""
    ran = sourced("""
        start_xvfb
        xprop -root -f TYPED_LIST_MARK 8s -set TYPED_LIST_MARK kept
        xprop -root TYPED_LIST_MARK
        """, tmp_path)
    check(ran.returncode == 0, f"the clients failed: {ran.stderr}")
    check('TYPED_LIST_MARK(STRING) = "kept"' in ran.stdout,
          f"the next client found: {ran.stdout!r}")


@pytest.mark.parametrize("body, starts", [
    ("echo 1 >&3\nexec sleep 60", True),
    ("echo 'no screens found' >&2\nexit 1", False),
    ("exec sleep 60", False),
], ids=["a server that reports", "one that dies at once", "one that never reports"])
def test_no_file_is_left(tmp_path, body, starts):
    """Whether the server starts or not, start_reporting leaves nothing of
    its own (the report, the server's log) in TMPDIR, which is /tmp for most
    scripts."""
    server = tmp_path / "server"
    server.write_text(f"#!/bin/sh\n{body}\n")
    server.chmod(0o755)
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    ran = sourced(f"""
        start_reporting number {server} || echo "no start"
        ls -A "$TMPDIR"
        """, tmp_path, dict(os.environ, TMPDIR=str(temporary)))
    check(ran.returncode == 0, f"the script failed: {ran.stderr}")
    said = ran.stdout.splitlines()
    check(said == ([] if starts else ["no start"]), f"started {starts}, TMPDIR then held {said}")


def test_display_reached_past_a_stale_socket_file(processes):
    """Another server that tried the display may leave its own socket file in
    place of this one's (scripts/serve-vnc tells of it): the server is still
    reached, on its abstract socket, as the program reaches it."""
    display = start_xvfb(processes)
    path = f"/tmp/.X11-unix/X{display.lstrip(':')}"
    os.remove(path)
    with socket.socket(socket.AF_UNIX) as stale:
        stale.bind(path)
    try:
        connection = x_display(display)
        check(connection.screen().root.get_geometry().width == 1024,
              "the display reached is not the server started")
        connection.close()
    finally:
        with contextlib.suppress(FileNotFoundError):
            os.remove(path)
