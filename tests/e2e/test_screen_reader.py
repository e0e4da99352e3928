"""What a screen reader meets on X11: the box answers every question Orca
asks of it, and the keyboard's menu keeps the reader's focus."""

import time

import pyatspi

from checks import check, wait_for
from window_session import Heard, window_manager


def test_screen_reader_queries(env, start_program):
    """What Orca asks of the box while the caret moves word by word: every
    boundary at the start, inside, at the end and past it answers (Qt's own
    box leaves some unanswered), and the program stays responsive; the
    attribute run covers the text; editing through EditableText works; the
    window is a frame."""
    from gi.repository import Atspi
    # A call left unanswered fails in 10 s, not 25; a busy machine answers
    # well within that.
    Atspi.set_timeout(10000, 15000)
    line = "12 abc привет"
    session = start_program(env)
    check(session.frame.getRole() == pyatspi.ROLE_FRAME,
          f"the window is a {session.frame.getRoleName()}, not a frame")
    session.type_by_accessibility(line)
    text = session.control(pyatspi.ROLE_TEXT).queryText()
    boundaries = [pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                  pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_START,
                  pyatspi.TEXT_BOUNDARY_SENTENCE_END, pyatspi.TEXT_BOUNDARY_LINE_START,
                  pyatspi.TEXT_BOUNDARY_LINE_END]
    slowest = 0.0
    for boundary in boundaries:
        for offset in (0, 4, len(line), len(line) + 1):
            for ask in (text.getTextAtOffset, text.getTextBeforeOffset,
                        text.getTextAfterOffset):
                started = time.monotonic()
                ask(offset, boundary)
                slowest = max(slowest, time.monotonic() - started)
    check(session.input_text() == line, "the program no longer answers as it did")
    _, start, end = text.getAttributeRun(0, False)
    check((start, end) == (0, len(line)), f"the attribute run is {start}..{end}")
    session.control(pyatspi.ROLE_TEXT).queryEditableText().insertText(len(line), " 5", 2)
    wait_for("the inserted text", lambda: session.input_text() == line + " 5")
    check(session.close() == 0, "exit status after closing")
    print(f"ok: every boundary answered, the slowest in {slowest * 1000:.0f} ms, the "
          "attribute run covers the text, EditableText inserts, and the window is a frame")


def test_keyboard_menu_keeps_a_screen_reader(env, start_program, processes):
    """Opened by either menu key, the box's menu keeps the focus on its first
    item: the window is not told as activated after it, which would take a
    screen reader away from the item. Escape gives the focus back to the box,
    told as such."""
    with window_manager(env, processes):
        session = start_program(env)
        wait_for("the framed window", lambda: session.outer_geometry() is not None)
        session.type_line("12")
        for keys in (["Menu"], ["Shift_L", "F10"]):
            key = "+".join(keys)
            with Heard("focus:", "window:activate") as heard:
                session.press_together(*keys)
                heard.wait(f"a menu item focused after {key}", "focus:",
                           pyatspi.ROLE_MENU_ITEM)
                heard.settle(session)
                opened = heard.events[:]
                check(opened[-1] == ("focus:", pyatspi.ROLE_MENU_ITEM),
                      f"after {key} a screen reader hears {opened}")
                heard.events.clear()
                session.xdotool("key", "Escape")
                heard.wait(f"the box focused after Escape from {key}", "focus:",
                           pyatspi.ROLE_TEXT)
                heard.settle(session)
                check(heard.events[-1] == ("focus:", pyatspi.ROLE_TEXT),
                      f"after Escape from {key} a screen reader hears {heard.events}")
                check(("window:activate", pyatspi.ROLE_FRAME) not in opened + heard.events,
                      f"the window is told as activated: {opened} {heard.events}")
        check(session.close() == 0, "exit status after closing")
        print("ok: the keyboard's menu keeps the focus, and Escape gives it back to the box")
