"""The window among desktops and window managers on X11: its class and icon
for the menu entry, its place unframed, framed, and framed late."""

import os
import re
import subprocess
import sys

import Xlib.X

from checks import check, start_xvfb, wait_for, x_display
from window_session import client_geometry, desktop_entry_value, window_manager


def icon_sizes(session):
    """The sizes of the images in the window's _NET_WM_ICON."""
    display = x_display(session.env["DISPLAY"])
    try:
        window = session.x_window(display)
        icon = window.get_full_property(display.intern_atom("_NET_WM_ICON"),
                                        Xlib.X.AnyPropertyType, sizehint=1 << 20)
        values = list(icon.value) if icon is not None else []
    finally:
        display.close()
    sizes = []
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append((width, height))
        values = values[2 + width * height:]
    return sizes


def test_window_known_to_the_desktop(env, start_program):
    """The window's class matches its menu entry, and it carries its own icon."""
    session = start_program(env)
    window = str(session.x_window_id())
    wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=env, check=True,
                              capture_output=True, text=True).stdout
    classes = re.findall(r'"([^"]*)"', wm_class)
    startup_class = desktop_entry_value("StartupWMClass")
    check(startup_class in classes,
          f"WM_CLASS {classes} does not match StartupWMClass={startup_class}")
    sizes = icon_sizes(session)
    for size in (16, 24, 32, 48):
        check((size, size) in sizes, f"_NET_WM_ICON has no {size} px image: {sizes}")
    check(session.close() == 0, "exit status after closing")
    print(f"ok: WM_CLASS {classes} matches the menu entry; icon sizes {sizes}")


def unframed_stands_at(start_program, env, expected, where):
    session = start_program(env)
    wait_for(f"the window at {expected}", lambda: client_geometry(session) == expected)
    check(session.close() == 0, "exit status after closing the unframed window")
    print(f"ok: {where} with no window manager the window stands at {expected}")


def test_unframed_without_a_window_manager(env, start_program, processes):
    """With no window manager (as over VNC) the client stands at the place
    given; where that would put its bottom off the screen, it moves up just
    enough, to the pixel."""
    unframed_stands_at(start_program, env, (282, 209, 647, 201), "on the test's screen")
    unframed_stands_at(start_program, dict(env, DISPLAY=start_xvfb(processes, "1024x409")),
                       (282, 208, 647, 201), "on a 1024x409 screen")


def viewable(session):
    display = x_display(session.env["DISPLAY"])
    try:
        return session.x_window(display).get_attributes().map_state == Xlib.X.IsViewable
    finally:
        display.close()


def test_framed_by_a_window_manager(env, start_program, processes):
    """Under a window manager the frame, not the client, is 663 x 240 at 282, 209,
    a size the user gives the window stays when it is shown again, and the
    window is never made smaller than its controls."""
    with window_manager(env, processes):
        session = start_program(env)
        expected = (282, 209, 663, 240)
        wait_for(f"the frame at {expected}", lambda: session.outer_geometry() == expected)
        print(f"ok: the framed window stands at {expected}")

        window = str(session.x_window_id())
        session.xdotool("windowsize", window, "800", "400")
        wait_for("the user's size", lambda: client_geometry(session)[2:] == (800, 400))
        session.xdotool("windowminimize", "--sync", window)
        session.xdotool("windowactivate", "--sync", window)
        wait_for("the window shown again", lambda: viewable(session))
        # Questions the program answers once it has taken in what came
        # before them: its being shown again.
        for _ in range(3):
            session.input_text()
        size = client_geometry(session)[2:]
        check(size == (800, 400), f"shown again, the window snapped back to {size}")
        print("ok: the user's size stays when the window is shown again")

        session.xdotool("windowsize", window, "200", "80")
        try:
            wait_for("the least size", lambda: client_geometry(session)[2:] == (647, 201))
        except AssertionError:
            raise AssertionError(f"resized to 200x80, the window is "
                                 f"{client_geometry(session)[2:]}") from None
        print("ok: resized to 200x80, the window keeps the 647x201 its controls need")
        check(session.close() == 0, "exit status after closing the framed window")


def test_framed_late_by_a_window_manager(env, start_program, processes):
    """A window manager that frames the window only once it has drawn itself,
    with borders other than the layout's: the frame is found then, and it,
    not the client, is 663 x 240 at 282, 209."""
    late_framing = os.path.join(os.path.dirname(os.path.abspath(__file__)), "late_framing_wm.py")
    with window_manager(env, processes, (sys.executable, late_framing)):
        session = start_program(env)
        expected = (282, 209, 663, 240)
        try:
            wait_for(f"the frame at {expected}", lambda: session.outer_geometry() == expected)
        except AssertionError:
            raise AssertionError(f"framed late, the frame is {session.outer_geometry()}, "
                                 f"not {expected}") from None
        check(session.close() == 0, "exit status after closing the window framed late")
        print(f"ok: framed late, the window stands at {expected}")
