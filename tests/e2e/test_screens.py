"""Screens on X11: the list drawn alike under either text direction, a row
of stacked marks that takes only its own height, and the window fitting
small and scaled screens."""

import contextlib

import pyatspi
import pytest
import Xlib.X

from checks import check, start_xvfb, wait_for, x_display
from window_session import (check_controls_fit, check_list_state, client_geometry,
                            drawn_list_of, inside, list_area_pixels, sans_serif_config,
                            window_manager, window_manager_running)


def test_same_list_under_either_direction(env, start_program):
    """The list looks the same to the pixel under a right-to-left desktop as
    under a left-to-right one, with one desktop font for both: fontconfig
    picks the sans-serif font by the desktop's language too. (Hebrew words are
    left out, as their fallback font is picked the same way.)"""
    line = "-5 -2147483648 $FFFFFFFF 12 x- abc"
    lines = ["-5", "-2147483648", "-1", "12", "x-", "abc"]
    with sans_serif_config("DejaVu Sans") as fonts:
        shots = {language: drawn_list_of(start_program,
                                          dict(env, FONTCONFIG_FILE=fonts,
                                               LANG=f"{language}.UTF-8", LANGUAGE=language[:2]),
                                          line, lines, list_area_pixels)
                 for language in ("he_IL", "ru_RU")}
    check(shots["he_IL"] == shots["ru_RU"], "the list is drawn otherwise under he_IL than ru_RU")
    print("ok: under he_IL the list is drawn as under ru_RU, to the pixel")


def list_rows(session):
    """Each row's place on the screen, from the accessibility tree, and its pixels."""
    display = x_display(session.env["DISPLAY"])
    try:
        rows = []
        for item in session.control(pyatspi.ROLE_LIST):
            x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            rows.append(((width, height), display.screen().root.get_image(
                x, y, width, height, Xlib.X.ZPixmap, 0xFFFFFFFF).data))
        return rows
    finally:
        display.close()


def test_stacked_marks_take_only_their_row(env, start_program):
    """A word of a hundred stacked marks among plain words takes a row of its
    own, no taller than four plain rows; the plain rows keep their height and
    are drawn as beside a plain word, to the pixel. In Noto Sans, which
    stacks every mark (DejaVu Sans stops stacking them past 20)."""
    stacked = "Z" + "\u0301\u0316" * 50
    with sans_serif_config("Noto Sans") as fonts:
        rows = {middle: drawn_list_of(start_program, dict(env, FONTCONFIG_FILE=fonts),
                                      f"abc {middle} gjy", ["abc", middle, "gjy"], list_rows)
                for middle in ("x", stacked)}
    plain_height = rows["x"][1][0][1]
    check(13 <= plain_height <= 17, f"a plain row is {plain_height} px high")
    check(rows[stacked][1][0][1] == 4 * plain_height,
          f"the stacked row is {rows[stacked][1][0][1]} px high beside plain rows of {plain_height}")
    for row in (0, 2):
        check(rows[stacked][row] == rows["x"][row],
              f"row {row} beside the stacked word differs from beside a plain one")
    print(f"ok: a word of 100 stacked marks takes a row of {4 * plain_height} px, "
          f"its neighbours keep theirs of {plain_height} px, drawn alike")


@pytest.mark.parametrize("managed", [False, True], ids=["unframed", "framed"])
@pytest.mark.parametrize("screen, scale", [("640x480", 1), ("480x320", 1), ("1280x720", 2),
                                           ("1024x600", 2)])
def test_fits_small_and_scaled_screens(env, start_program, processes, screen, scale, managed):
    """On a screen too small for the stored place, the window moves the least
    that keeps it on the screen; on one narrower than the window, the window
    narrows to it, its controls with it, so that the whole frame, title bar
    and buttons included, lies on the screen in both states; with and without
    a window manager, at scale 1 and 2."""
    width, height = (int(n) for n in screen.split("x"))
    small = dict(env, DISPLAY=start_xvfb(processes, screen), QT_SCALE_FACTOR=str(scale))
    with window_manager(small, processes) if managed else contextlib.nullcontext():
        session = start_program(small)
        geometry = session.outer_geometry if managed else lambda: client_geometry(session)

        # As wide as the screen, at its left edge; at scale 2 an odd
        # frame width in device pixels is rounded to whole logical
        # pixels, a pixel or two off.
        def placed():
            place = geometry()
            return place is not None and 0 <= place[0] < scale and \
                abs(place[2] - width) <= scale
        where = f"at {screen}, scale {scale}, {'framed' if managed else 'unframed'}"
        def seen():
            managing = "" if not managed else (", the window manager running"
                                               if window_manager_running(small)
                                               else ", no window manager left")
            return f"{geometry()}{managing}"
        wait_for(f"the window narrowed to the screen {where}", placed, seen=seen)
        for state in ("input", "list"):
            x, y, w, h = geometry()
            check(inside((x, y, w, h), (0, 0, width, height)),
                  f"{where}, {state} state: the window stands at {x},{y} {w}x{h}")
            check_controls_fit(session, f"{where}, {state} state")
            if state == "input":
                session.type_by_accessibility("12 abc true")
                session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
                check_list_state(session, ["12", "abc", "истина"])
        check(session.close() == 0, "exit status after closing")
