"""The input box on X11: a line over its limit cut whole and told, undo and
redo told as edits, and its menu in the desktop's language."""

import subprocess

import pyatspi
import Xlib.X

from checks import check, wait_for, x_display
from window_session import inside, wait_for_event


def test_cut_line_is_announced(env, start_program, processes):
    """A line over the box's limit is cut whole, and a notification says so."""
    session = start_program(env)
    session.control(pyatspi.ROLE_TEXT).queryEditableText().setTextContents("😀" * 20000)
    notice = wait_for("the notification", lambda: pyatspi.findDescendant(
        session.frame, lambda a: a is not None and a.getRole() == pyatspi.ROLE_NOTIFICATION and
        a.getState().contains(pyatspi.STATE_SHOWING)))
    told = notice.name
    # Characters as a person counts them: an emoji is one.
    check(told == "Строка обрезана: в поле помещается не больше 16383 знаков.",
          f"the notification says {told!r}")
    kept = session.input_text()
    check(kept == "😀" * 16383, f"the box holds {len(kept)} characters, not whole ones")
    # On the screen too: the whole text inside the window, in ink.
    window = session.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    place = notice.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(inside((place.x, place.y, place.width, place.height),
                 (window.x, window.y, window.width, window.height)),
          f"the notice at {place} sticks out of the window at {window}")
    display = x_display(env["DISPLAY"])
    try:
        pixels = display.screen().root.get_image(place.x, place.y, place.width, place.height,
                                                 Xlib.X.ZPixmap, 0xFFFFFFFF).data
    finally:
        display.close()
    colours = {pixels[i:i + 4] for i in range(0, len(pixels), 4)}
    check(len(colours) > 2, "the notice is not drawn")
    print(f"ok: a cut line is told by a notification: {told!r}")

    # Pasted from another program, a flag whose second half has no room
    # goes whole.
    owner = processes.start(["xclip", "-quiet", "-selection", "clipboard"], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    pasted = "a" * 32765 + "🇷🇺"
    owner.stdin.write(pasted.encode())
    owner.stdin.close()
    wait_for("the clipboard's owner", lambda: subprocess.run(
        ["xclip", "-o", "-selection", "clipboard"], env=env, capture_output=True,
        text=True).stdout == pasted)
    session.click(session.control(pyatspi.ROLE_TEXT))
    session.xdotool("key", "ctrl+a", "ctrl+v")
    wait_for("the pasted line cut before the flag",
             lambda: session.input_text() == "a" * 32765)
    check(notice.getState().contains(pyatspi.STATE_SHOWING), "the cut paste is not told")
    wait_for("the notice to count the letters now held", lambda: notice.name ==
             "Строка обрезана: в поле помещается не больше 32765 знаков.")
    check(session.close() == 0, "exit status after closing")
    print("ok: a paste cut at the limit keeps a flag whole, by leaving it out")


def test_context_menu_in_the_desktop_language(env, start_program):
    """Under a Russian desktop the input box's own menu speaks Russian."""
    session = start_program(dict(env, LANG="ru_RU.UTF-8", LANGUAGE="ru"))
    session.click(session.control(pyatspi.ROLE_TEXT))

    def menu_items(event):
        if event.source.getRole() == pyatspi.ROLE_POPUP_MENU and event.detail1:
            return [item.name.split("\t")[0] for item in event.source if item is not None]
        return None

    # Popup menus stand outside the application's tree; the menu is met
    # as a screen reader meets it, by the event of its showing.
    items = wait_for_event("the context menu", "object:state-changed:showing", menu_items,
                           lambda: session.xdotool("key", "Menu"))
    check("Вставить" in items and "Выделить всё" in items, f"the menu offers {items}")
    session.xdotool("key", "Escape")
    check(session.close() == 0, "exit status after closing")
    print(f"ok: under a Russian desktop the box's menu offers {items}")


def test_undo_and_redo_are_told(env, start_program):
    """Undo and redo, by key and from the box's menu, send text changes, as
    any edit does, for a screen reader to speak what went and what came
    back: where, and which text."""
    session = start_program(env)
    session.type_line("12 ab")
    session.xdotool("key", "Left", "Left")
    session.xdotool("type", "xy")
    wait_for("the inserted word", lambda: session.input_text() == "12 xyab")
    box = session.control(pyatspi.ROLE_TEXT)

    def told(kind):
        def change(event):
            return (event.source == box and event.type.startswith(f"object:text-changed:{kind}")
                    and (event.detail1, event.any_data))
        return change

    steps = (("ctrl+z", ["ctrl+z"], "delete", "12 ab"),
             ("ctrl+shift+z", ["ctrl+shift+z"], "insert", "12 xyab"),
             ("the menu's Undo", ["Menu", "Return"], "delete", "12 ab"),
             ("the menu's Redo", ["Menu", "Down", "Return"], "insert", "12 xyab"))
    for what, keys, kind, after in steps:
        change = wait_for_event(f"a text change after {what}", f"object:text-changed:{kind}",
                                told(kind), lambda keys=keys: session.xdotool("key", *keys))
        check(change == (3, "xy"), f"{what} is told as {kind} of {change}")
        wait_for(f"the line after {what}", lambda after=after: session.input_text() == after)
    check(session.close() == 0, "exit status after closing")
    print("ok: undo and redo, by key and from the menu, are told where and what they changed")
