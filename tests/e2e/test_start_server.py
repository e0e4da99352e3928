"""scripts/start-server.sh, as the scripts that source it use it: a
server's report taken whole, and Xvfb kept from resetting between clients."""

import os
import subprocess
import textwrap

from checks import check

START_SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "scripts", "start-server.sh")


def sourced(script, tmp_path):
    """Runs script in bash with start-server.sh sourced, ending what it started."""
    return subprocess.run(
        ["bash", "-c", f"set -euo pipefail\npids=()\ntrap 'kill \"${{pids[@]}}\" 2>/dev/null; "
                       f"wait' EXIT\nsource {START_SERVER}\n" + textwrap.dedent(script)],
        cwd=tmp_path, capture_output=True, text=True, timeout=60)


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
