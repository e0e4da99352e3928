"""The window's two states and its keys, on X11: a typed line becomes its
list, the switch is final, and keys reach the window with or without a
window manager."""

import subprocess

import pyatspi
import pytest
import Xlib.X

from checks import check, wait_for, x_display
from window_session import (ODD_CODE_POINTS_LINE, TYPED_LINE, check_input_state,
                            check_list_state, window_manager_running)


@pytest.mark.parametrize("line, lines", [
    (TYPED_LINE, ["-5", "Привет,", "мир!", "истина", "31", "7", "«ОК»", "2989", "2147483648"]),
    ("   ", []),
], ids=["words of every kind", "spaces only"])
def test_typed_line_shows(env, start_program, line, lines):
    session = start_program(env)
    check_input_state(session)
    session.type_line(line)
    button = session.control(pyatspi.ROLE_PUSH_BUTTON)
    check(button.name == "ОК", "button caption")
    session.click(button)
    check_list_state(session, lines)
    check(session.close() == 0, "exit status after closing in the list state")
    print(f"ok: {line!r} shows {lines!r}")


def test_switch_is_final_and_keys_navigate(env, start_program):
    """Nothing presses «ОК» again once the list shows; the first End reaches the end."""
    line = ODD_CODE_POINTS_LINE
    lines = ["1", "\ufeff7", "a", "\ufeff", "b", "x", "\ufefffalse", "😀", "\u202eabc\u202c",
             "e\u0301", "x\u200dy"]
    session = start_program(env)
    session.type_line(line)
    button = session.control(pyatspi.ROLE_PUSH_BUTTON)
    session.click(button)
    check_list_state(session, lines)

    action = button.queryAction()
    check(action.nActions == 0,
          f"the hidden button offers {[action.getName(i) for i in range(action.nActions)]}")
    try:
        session.control(pyatspi.ROLE_TEXT).queryEditableText().setTextContents("9 9")
    except NotImplementedError:
        pass

    def selected():
        return [item.name for item in session.control(pyatspi.ROLE_LIST)
                if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]

    # Space selects the first row; End must move the selection on. The
    # program takes the keys in order, so once End is seen the others
    # were taken too.
    session.xdotool("key", "Return", "space", "KP_Enter", "End")
    try:
        wait_for("End to select the last row", lambda: selected() == [lines[-1]])
    except AssertionError:
        raise AssertionError(f"End selected {selected()!r}") from None
    check(session.list_lines() == lines, "the list changed after the switch")
    check(session.close() == 0, "exit status after closing in the list state")
    print("ok: odd code points kept, the switch is final, End goes to the last row")


def test_closing_at_once_ends_cleanly(env, start_program):
    session = start_program(env)
    check_input_state(session)
    check(session.close() == 0, "exit status after closing in the input state")
    print("ok: closing in the input state ends the program")


def test_keys_without_a_window_manager(env, start_program):
    """With no window manager to make the window active, keys go where the
    pointer is, as X sends them there: in the list Ctrl+C copies the current
    row, and Ctrl+Q closes the window."""
    check(not window_manager_running(env), "a window manager runs")
    session = start_program(env)
    session.type_by_accessibility("12 мир")
    session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
    check_list_state(session, ["12", "мир"])
    # Focus follows the pointer, and nothing activates the window.
    display = x_display(env["DISPLAY"])
    try:
        display.set_input_focus(Xlib.X.PointerRoot, Xlib.X.RevertToPointerRoot,
                                Xlib.X.CurrentTime)
        display.sync()
    finally:
        display.close()
    x, y, width, height = session.control(pyatspi.ROLE_LIST).queryComponent().getExtents(
        pyatspi.DESKTOP_COORDS)
    session.xdotool("mousemove", str(x + width // 2), str(y + height // 2))
    session.xdotool("key", "Down", "ctrl+c")
    wait_for("the second row in the clipboard", lambda: subprocess.run(
        ["xclip", "-o", "-selection", "clipboard"], env=env, capture_output=True,
        text=True).stdout == "мир")
    print("ok: Ctrl+C copies the list's row with no window manager")
    session.xdotool("key", "ctrl+q")
    try:
        status = session.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise AssertionError("Ctrl+Q did not end the program") from None
    check(status == 0, f"exit status {status} after Ctrl+Q")
    print("ok: Ctrl+Q ends the program with no window manager")
