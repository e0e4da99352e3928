"""The VNC session closed from the viewer, as a user ends it: the window
closed while a viewer shows it, over and over, as a race between the
program's end and the viewer's shows only now and then; each time the
session ends within 5 seconds, its port closed and its files gone."""

import pytest

from checks import wait_for
from vnc_session import Viewer


@pytest.mark.parametrize("round_", range(1, 21), ids=lambda n: f"round {n}")
def test_closed_from_the_viewer(tmp, start_vnc, processes, viewer_display, round_):
    session = start_vnc()
    wait_for("the window", session.program_window)
    viewer = Viewer(session, viewer_display, tmp, processes)
    session.close_window()
    took = session.check_ends_within_bound("the window closed with a viewer attached")
    viewer.stop()
    print(f"ok: closed from the viewer, the session ended in {took:.1f} s")
