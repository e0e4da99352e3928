"""The window on Wayland (a headless weston), driven through the
accessibility tree alone: a line becomes its list, the app id ties the window
to its menu entry, it fits a small output, and its title bar has buttons."""

import glob
import os
import re
import tempfile

import pyatspi
import pytest

from checks import check, wait_for
from window_session import (APP_ID, check_controls_fit, check_input_state,
                            check_list_state, desktop_entry_value, start_weston)


@pytest.fixture
def env(wayland):
    return wayland


def test_wayland_session(env, start_program):
    """On Wayland: typed and pressed through the accessibility tree, read back
    there, with the app id that ties the window to its menu entry."""
    line = "12 abc true  $1F \ufeff7 😀"
    lines = ["12", "abc", "истина", "31", "\ufeff7", "😀"]
    with tempfile.TemporaryFile(mode="w+") as log:
        session = start_program(dict(env, WAYLAND_DEBUG="client"), stderr=log)
        check_input_state(session)
        session.type_by_accessibility(line)
        session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
        check_list_state(session, lines)
        button = session.control(pyatspi.ROLE_PUSH_BUTTON)
        check(button.queryAction().nActions == 0, "the hidden button still offers actions")
        print(f"ok: on Wayland {line!r} shows {lines!r}")
        session.terminate()
        log.seek(0)
        app_ids = re.findall(r'xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\)', log.read())
    check(app_ids == [APP_ID], f"the window's app id is {app_ids}, expected {APP_ID}")
    check(desktop_entry_value("Icon") == APP_ID, "the entry's icon is named by the app id")
    print(f"ok: on Wayland the window's app id is {APP_ID}")


def test_fits_a_small_output(env, start_program, processes):
    """On a Wayland output of 480x320 the window, Qt's title bar and borders
    included, comes to lie on the output, its controls inside it, in both
    states."""
    small = start_weston(env["XDG_RUNTIME_DIR"], f"typed-list-small-{os.getpid()}", processes,
                         "--width=480", "--height=320")
    with tempfile.NamedTemporaryFile(mode="w") as log:
        session = start_program(dict(small, WAYLAND_DEBUG="client"), stderr=log)

        def requested(request):
            """The sizes (the last two numbers) of every such request so far."""
            with open(log.name, encoding="utf-8", errors="replace") as said:
                return [(int(w), int(h)) for w, h in
                        re.findall(rf"{request}\((?:-?\d+, )*(\d+), (\d+)\)", said.read())]

        def fits():
            given = requested("set_window_geometry")
            return given and given[-1][0] <= 480 and given[-1][1] <= 320

        for state in ("input", "list"):
            # The first frame may come before Qt knows its title bar's size.
            wait_for(f"the window to fit the output, {state} state", fits)
            # Qt itself keeps the window on the output; its content must
            # narrow with it, not stand cut off.
            content = session.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            window_width = requested("set_window_geometry")[-1][0]
            check(content.width <= window_width,
                  f"{state} state: content {content.width} px wide in a window of "
                  f"{window_width}")
            check_controls_fit(session, f"on a 480x320 output, {state} state")
            if state == "input":
                session.type_by_accessibility("12 abc")
                session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
                check_list_state(session, ["12", "abc"])
        given = requested("set_window_geometry")
        # Nor may the window be held larger than the output.
        least = requested("set_min_size")
        check(least and least[-1][0] <= 480 and least[-1][1] <= 320,
              f"on a 480x320 output the window asks to be at least {least}")
    print(f"ok: on a 480x320 Wayland output the window fits, title bar included: "
          f"{given[-1][0]}x{given[-1][1]}")


# Qt's Adwaita-like title bar, which Qt 6.8 picks on GNOME desktops; Qt 6.4
# has none.
ADWAITA_TITLE_BAR = glob.glob("/usr/lib/*/qt6/plugins/wayland-decoration-client/libadwaita.so")
ADWAITA_LOG = "qt.qpa.qwaylandadwaitadecoration"


def adwaita_title_bar_drawn(start_program, env, **settings):
    """Whether the window gets Qt's Adwaita-like title bar on a GNOME desktop
    with no settings portal, told by that bar's own log."""
    env = dict(env, XDG_CURRENT_DESKTOP="GNOME", WAYLAND_DEBUG="client",
               QT_LOGGING_RULES=f"{ADWAITA_LOG}*=true", QT_MESSAGE_PATTERN="%{category}: %{message}",
               **settings)
    with tempfile.TemporaryFile(mode="w+") as log:
        session = start_program(env, stderr=log)

        def read():
            log.seek(0)
            return log.read()
        # The title bar is made before the window's first picture, and
        # reads its settings in the next turn of the program's event loop.
        wait_for("the window's first picture", lambda: re.search(r"wl_surface[@#]\d+\.attach\(wl_buffer",
                                                                  read()))
        for _ in range(3):
            session.input_text()
        if settings:
            wait_for("the Adwaita-like title bar", lambda: ADWAITA_LOG in read())
        drawn = ADWAITA_LOG in read()
        session.terminate()
        return drawn


def test_title_bar_has_its_buttons(env, start_program):
    """On a GNOME desktop where no settings portal gives the title bar's
    buttons, the window asks for Qt's plain title bar, whose buttons are always
    there, not for the Adwaita-like one, which then draws none."""
    if not ADWAITA_TITLE_BAR:
        pytest.skip("this Qt has no Adwaita-like title bar")
    check(adwaita_title_bar_drawn(start_program, env, QT_WAYLAND_DECORATION="adwaita"),
          "the Adwaita-like title bar asked for by name is not drawn")
    check(not adwaita_title_bar_drawn(start_program, env),
          "with no settings portal the window got the Adwaita-like title bar, with no buttons")
    print("ok: with no settings portal the window gets Qt's plain title bar, buttons and all")
