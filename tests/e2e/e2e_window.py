#!/usr/bin/python3
"""Uses the built program as a person would, in a real X server or Wayland
compositor.

On X11 it starts its own Xvfb and a private D-Bus session (the accessibility
bus comes up on demand), types with xdotool, clicks with the mouse, and reads
the window back through the accessibility tree, as a screen reader does; it
checks what the desktop reads off the window (class and icon), and last brings
up a window manager (openbox, then one that frames the window late) to check
where the framed window stands. On
Wayland (a headless weston) it drives the window through the accessibility
tree alone, as assistive tools do there. Stops all it started.
Usage: e2e_window.py PROGRAM --desktop-entry=FILE [--wayland]
The desktop entry is the one that goes with PROGRAM: the source tree's for the
built program, the installed one for the installed program.
"""

import contextlib
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from checks import check, start_reporting, start_xvfb, wait_for

PROGRAM = sys.argv[1]
WAYLAND = "--wayland" in sys.argv[2:]
DESKTOP_ENTRY = next((arg.split("=", 1)[1] for arg in sys.argv[2:]
                      if arg.startswith("--desktop-entry=")), None)
if DESKTOP_ENTRY is None:
    sys.exit("Usage: e2e_window.py PROGRAM --desktop-entry=FILE [--wayland]")
CAPTION = "Задание 3"
APP_ID = "org.typedlist.TypedList"


class Session:
    """The program running in this test's X server and accessibility tree."""

    def __init__(self, env, stderr=None):
        self.env = env
        self.process = subprocess.Popen([PROGRAM], env=env, stderr=stderr)
        self.frame = wait_for("the window in the accessibility tree", self.find_frame)

    def find_frame(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended at start with status {self.process.returncode}")
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                for window in app:
                    if window is not None and window.name == CAPTION:
                        return window
        return None

    def control(self, role):
        return pyatspi.findDescendant(self.frame, lambda a: a is not None and a.getRole() == role)

    def showing(self, role):
        control = self.control(role)
        return control is not None and control.getState().contains(pyatspi.STATE_SHOWING)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def press_together(self, *keysyms):
        """Presses the keys of these keysyms together, each on its own key,
        as a user does: xdotool reaches a keysym through the first level of
        the keymap that holds it, and newer keymaps hold F10 at a level that
        it reaches with Alt, which sends Shift+F10 as Shift+Alt+F10."""
        display = Xlib.display.Display(self.env["DISPLAY"])
        try:
            keys = [display.keysym_to_keycode(Xlib.XK.string_to_keysym(name)) for name in keysyms]
            check(all(keys), f"the keys of {keysyms} are {keys}")
            for key in keys:
                Xlib.ext.xtest.fake_input(display, Xlib.X.KeyPress, key)
            for key in reversed(keys):
                Xlib.ext.xtest.fake_input(display, Xlib.X.KeyRelease, key)
            display.sync()
        finally:
            display.close()

    def click(self, control):
        x, y, width, height = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")

    def input_text(self):
        return self.control(pyatspi.ROLE_TEXT).queryText().getText(0, -1)

    def type_line(self, line):
        """Types line into the input box until it has arrived whole.

        xdotool may drop the first non-ASCII characters while it remaps keys,
        so what arrived is read back, and typed anew where it differs.
        """
        self.click(self.control(pyatspi.ROLE_TEXT))
        for _ in range(3):
            self.xdotool("key", "ctrl+a", "BackSpace")
            self.xdotool("type", "--delay", "30", "--", line)
            try:
                wait_for("the typed line", lambda: self.input_text() == line, timeout=3)
                return
            except AssertionError:
                pass
        raise AssertionError(f"typed {line!r}, the input box holds {self.input_text()!r}")

    def list_lines(self):
        return [item.name for item in self.control(pyatspi.ROLE_LIST) if item is not None]

    def x_window_id(self):
        return int(subprocess.run(["xdotool", "search", "--pid", str(self.process.pid),
                                   "--name", CAPTION], env=self.env, check=True,
                                  capture_output=True, text=True).stdout.split()[0])

    def x_window(self, display):
        return display.create_resource_object("window", self.x_window_id())

    def outer_geometry(self):
        """The window's frame as the window manager reports it: x, y, width, height."""
        display = Xlib.display.Display(self.env["DISPLAY"])
        try:
            window = self.x_window(display)
            extents = window.get_full_property(display.intern_atom("_NET_FRAME_EXTENTS"),
                                               Xlib.X.AnyPropertyType)
            if extents is None:
                return None
            left, right, top, bottom = extents.value
            origin = window.translate_coords(display.screen().root, 0, 0)
            client = window.get_geometry()
            return (-origin.x - left, -origin.y - top,
                    client.width + left + right, client.height + top + bottom)
        finally:
            display.close()

    def type_by_accessibility(self, line):
        """Puts line into the input box the way assistive tools do."""
        self.control(pyatspi.ROLE_TEXT).queryEditableText().setTextContents(line)
        wait_for("the line in the input box", lambda: self.input_text() == line, timeout=3)

    def press_by_accessibility(self, control):
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"the button offers {names}")
        action.doAction(names.index("Press"))

    def close(self):
        """Closes the window as the window manager does, and returns the exit status."""
        display = Xlib.display.Display(self.env["DISPLAY"])
        window = self.x_window(display)
        protocols = display.intern_atom("WM_PROTOCOLS")
        message = Xlib.protocol.event.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [display.intern_atom("WM_DELETE_WINDOW"), Xlib.X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        display.sync()
        display.close()
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end when its window was closed") from None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def check_input_state(session):
    check(session.control(pyatspi.ROLE_LABEL).name == "Введите строку:", "prompt in input state")
    check(session.showing(pyatspi.ROLE_TEXT), "input box shown")
    check(session.showing(pyatspi.ROLE_PUSH_BUTTON), "button shown")
    check(not session.showing(pyatspi.ROLE_LIST), "list box hidden")


def check_list_state(session, lines):
    wait_for("the list state", lambda: session.control(pyatspi.ROLE_LABEL).name == "Список:")
    check(not session.showing(pyatspi.ROLE_TEXT), "input box hidden")
    check(not session.showing(pyatspi.ROLE_PUSH_BUTTON), "button hidden")
    check(session.showing(pyatspi.ROLE_LIST), "list box shown")
    list_name = session.control(pyatspi.ROLE_LIST).name
    check(list_name == "Список", f"list box named {list_name!r}")
    shown = session.list_lines()
    check(shown == lines, f"list lines {shown!r}, expected {lines!r}")


def typed_line_shows(env, line, lines):
    session = Session(env)
    try:
        check_input_state(session)
        session.type_line(line)
        button = session.control(pyatspi.ROLE_PUSH_BUTTON)
        check(button.name == "ОК", "button caption")
        session.click(button)
        check_list_state(session, lines)
        check(session.close() == 0, "exit status after closing in the list state")
        print(f"ok: {line!r} shows {lines!r}")
    finally:
        session.stop()


def switch_is_final_and_keys_navigate(env):
    """Nothing presses «ОК» again once the list shows; the first End reaches the end."""
    line = ODD_CODE_POINTS_LINE
    lines = ["1", "\ufeff7", "a", "\ufeff", "b", "x", "\ufefffalse", "😀", "\u202eabc\u202c",
             "e\u0301", "x\u200dy"]
    session = Session(env)
    try:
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
        session.xdotool("key", "Return", "space", "KP_Enter")
        time.sleep(0.3)
        check(session.list_lines() == lines, "the list changed after the switch")

        def selected():
            return [item.name for item in session.control(pyatspi.ROLE_LIST)
                    if item is not None and item.getState().contains(pyatspi.STATE_SELECTED)]

        # Space above selected the first row; End must move the selection on.
        session.xdotool("key", "End")
        try:
            wait_for("End to select the last row", lambda: selected() == [lines[-1]], timeout=5)
        except AssertionError:
            raise AssertionError(f"End selected {selected()!r}") from None
        check(session.close() == 0, "exit status after closing in the list state")
        print("ok: odd code points kept, the switch is final, End goes to the last row")
    finally:
        session.stop()


def desktop_entry_value(key):
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(f"{key}="):
                return line.strip().split("=", 1)[1]
    return None


def icon_sizes(session):
    """The sizes of the images in the window's _NET_WM_ICON."""
    display = Xlib.display.Display(session.env["DISPLAY"])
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


def window_known_to_the_desktop(env):
    """The window's class matches its menu entry, and it carries its own icon."""
    session = Session(env)
    try:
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
    finally:
        session.stop()


def wayland_session(env):
    """On Wayland: typed and pressed through the accessibility tree, read back
    there, with the app id that ties the window to its menu entry."""
    line = "12 abc true  $1F \ufeff7 😀"
    lines = ["12", "abc", "истина", "31", "\ufeff7", "😀"]
    with tempfile.TemporaryFile(mode="w+") as log:
        session = Session(dict(env, WAYLAND_DEBUG="client"), stderr=log)
        try:
            check_input_state(session)
            session.type_by_accessibility(line)
            session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
            check_list_state(session, lines)
            button = session.control(pyatspi.ROLE_PUSH_BUTTON)
            check(button.queryAction().nActions == 0, "the hidden button still offers actions")
            print(f"ok: on Wayland {line!r} shows {lines!r}")
        finally:
            session.process.send_signal(signal.SIGTERM)
            session.stop()
        log.seek(0)
        app_ids = re.findall(r'xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\)', log.read())
    check(app_ids == [APP_ID], f"the window's app id is {app_ids}, expected {APP_ID}")
    check(desktop_entry_value("Icon") == APP_ID, "the entry's icon is named by the app id")
    print(f"ok: on Wayland the window's app id is {APP_ID}")


def fits_a_small_output(env):
    """On a Wayland output of 480x320 the window, Qt's title bar and borders
    included, comes to lie on the output, its controls inside it, in both
    states."""
    started = []
    try:
        small = start_weston(env["XDG_RUNTIME_DIR"], f"typed-list-small-{os.getpid()}", started,
                             "--width=480", "--height=320")
        with tempfile.NamedTemporaryFile(mode="w") as log:
            session = Session(dict(small, WAYLAND_DEBUG="client"), stderr=log)

            def requested(request):
                """The sizes (the last two numbers) of every such request so far."""
                with open(log.name, encoding="utf-8", errors="replace") as said:
                    return [(int(w), int(h)) for w, h in
                            re.findall(rf"{request}\((?:-?\d+, )*(\d+), (\d+)\)", said.read())]

            def fits():
                given = requested("set_window_geometry")
                return given and given[-1][0] <= 480 and given[-1][1] <= 320

            try:
                for state in ("input", "list"):
                    # The first frame may come before Qt knows its title bar's size.
                    wait_for(f"the window to fit the output, {state} state", fits)
                    # Qt itself keeps the window on the output; its content
                    # must narrow with it, not stand cut off.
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
            finally:
                session.process.send_signal(signal.SIGTERM)
                session.stop()
        print(f"ok: on a 480x320 Wayland output the window fits, title bar included: "
              f"{given[-1][0]}x{given[-1][1]}")
    finally:
        for process in started:
            process.terminate()
            process.wait()


# Qt's Adwaita-like title bar, which Qt 6.8 picks on GNOME desktops; Qt 6.4
# has none.
ADWAITA_TITLE_BAR = glob.glob("/usr/lib/*/qt6/plugins/wayland-decoration-client/libadwaita.so")
ADWAITA_LOG = "qt.qpa.qwaylandadwaitadecoration"


def adwaita_title_bar_drawn(env, **settings):
    """Whether the window gets Qt's Adwaita-like title bar on a GNOME desktop
    with no settings portal, told by that bar's own log."""
    env = dict(env, XDG_CURRENT_DESKTOP="GNOME", WAYLAND_DEBUG="client",
               QT_LOGGING_RULES=f"{ADWAITA_LOG}*=true", QT_MESSAGE_PATTERN="%{category}: %{message}",
               **settings)
    with tempfile.TemporaryFile(mode="w+") as log:
        session = Session(env, stderr=log)
        try:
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
            return ADWAITA_LOG in read()
        finally:
            session.process.send_signal(signal.SIGTERM)
            session.stop()


def title_bar_has_its_buttons(env):
    """On a GNOME desktop where no settings portal gives the title bar's
    buttons, the window asks for Qt's plain title bar, whose buttons are always
    there, not for the Adwaita-like one, which then draws none."""
    if not ADWAITA_TITLE_BAR:
        print("ok: skipped the title bar's buttons: this Qt has no Adwaita-like title bar")
        return
    check(adwaita_title_bar_drawn(env, QT_WAYLAND_DECORATION="adwaita"),
          "the Adwaita-like title bar asked for by name is not drawn")
    check(not adwaita_title_bar_drawn(env),
          "with no settings portal the window got the Adwaita-like title bar, with no buttons")
    print("ok: with no settings portal the window gets Qt's plain title bar, buttons and all")


def cut_line_is_announced(env):
    """A line over the box's limit is cut whole, and a notification says so."""
    session = Session(env)
    try:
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
        display = Xlib.display.Display(env["DISPLAY"])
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
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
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
        finally:
            owner.terminate()
            owner.wait()
        check(notice.getState().contains(pyatspi.STATE_SHOWING), "the cut paste is not told")
        wait_for("the notice to count the letters now held", lambda: notice.name ==
                 "Строка обрезана: в поле помещается не больше 32765 знаков.")
        check(session.close() == 0, "exit status after closing")
        print("ok: a paste cut at the limit keeps a flag whole, by leaving it out")
    finally:
        session.stop()


def screen_reader_queries(env):
    """What Orca asks of the box while the caret moves word by word: every
    boundary at the start, inside, at the end and past it answers within a
    second, and the program stays responsive; the attribute run covers the
    text; editing through EditableText works; the window is a frame."""
    from gi.repository import Atspi
    Atspi.set_timeout(2000, 15000)  # a call that hangs fails in 2 s, not 25
    line = "12 abc привет"
    session = Session(env)
    try:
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
        check(slowest < 1.0, f"a boundary query took {slowest:.1f} s")
        check(session.input_text() == line, "the program no longer answers as it did")
        _, start, end = text.getAttributeRun(0, False)
        check((start, end) == (0, len(line)), f"the attribute run is {start}..{end}")
        session.control(pyatspi.ROLE_TEXT).queryEditableText().insertText(len(line), " 5", 2)
        wait_for("the inserted text", lambda: session.input_text() == line + " 5", timeout=3)
        check(session.close() == 0, "exit status after closing")
        print(f"ok: every boundary answered within {slowest * 1000:.0f} ms, the attribute run "
              "covers the text, EditableText inserts, and the window is a frame")
    finally:
        session.stop()


def closing_at_once_ends_cleanly(env):
    session = Session(env)
    try:
        check_input_state(session)
        check(session.close() == 0, "exit status after closing in the input state")
        print("ok: closing in the input state ends the program")
    finally:
        session.stop()


def window_manager_running(env):
    """Whether a window manager runs: the root names its check window, and
    that window, which a window manager that ended took with it, names itself."""
    display = Xlib.display.Display(env["DISPLAY"])
    try:
        check_atom = display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        named = display.screen().root.get_full_property(check_atom, Xlib.X.AnyPropertyType)
        if named is None:
            return False
        window = display.create_resource_object("window", named.value[0])
        try:
            itself = window.get_full_property(check_atom, Xlib.X.AnyPropertyType)
        except Xlib.error.BadWindow:
            return False
        return itself is not None and itself.value[0] == named.value[0]
    finally:
        display.close()


def client_geometry(session):
    display = Xlib.display.Display(session.env["DISPLAY"])
    try:
        window = session.x_window(display)
        origin = window.translate_coords(display.screen().root, 0, 0)
        size = window.get_geometry()
        return (-origin.x, -origin.y, size.width, size.height)
    finally:
        display.close()


def unframed_stands_at(env, expected, where):
    session = Session(env)
    try:
        wait_for(f"the window at {expected}", lambda: client_geometry(session) == expected)
        check(session.close() == 0, "exit status after closing the unframed window")
        print(f"ok: {where} with no window manager the window stands at {expected}")
    finally:
        session.stop()


def unframed_without_a_window_manager(env):
    """With no window manager (as over VNC) the client stands at the place
    given; where that would put its bottom off the screen, it moves up just
    enough, to the pixel."""
    unframed_stands_at(env, (282, 209, 647, 201), "on the test's screen")
    xvfb, display = start_xvfb("1024x409")
    try:
        unframed_stands_at(dict(env, DISPLAY=display), (282, 208, 647, 201),
                           "on a 1024x409 screen")
    finally:
        xvfb.terminate()
        xvfb.wait()


def wait_for_event(what, event_type, predicate, action):
    """Does action while listening on the accessibility bus for events of
    event_type, until one gives predicate a true value, which it returns."""
    from gi.repository import GLib
    found = []

    def heard(event):
        value = predicate(event)
        if value:
            found.append(value)

    def arrived():
        GLib.MainContext.default().iteration(False)
        return found[0] if found else None

    pyatspi.Registry.registerEventListener(heard, event_type)
    try:
        action()
        return wait_for(what, arrived)
    finally:
        pyatspi.Registry.deregisterEventListener(heard, event_type)


def context_menu_in_the_desktop_language(env):
    """Under a Russian desktop the input box's own menu speaks Russian."""
    session = Session(dict(env, LANG="ru_RU.UTF-8", LANGUAGE="ru"))
    try:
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
    finally:
        session.stop()


def undo_and_redo_are_told(env):
    """Undo and redo, by key and from the box's menu, send text changes, as
    any edit does, for a screen reader to speak what went and what came
    back: where, and which text."""
    session = Session(env)
    try:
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
    finally:
        session.stop()


def keys_without_a_window_manager(env):
    """With no window manager to make the window active, keys go where the
    pointer is, as X sends them there: in the list Ctrl+C copies the current
    row, and Ctrl+Q closes the window."""
    check(not window_manager_running(env), "a window manager runs")
    session = Session(env)
    try:
        session.type_by_accessibility("12 мир")
        session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
        check_list_state(session, ["12", "мир"])
        # Focus follows the pointer, and nothing activates the window.
        display = Xlib.display.Display(env["DISPLAY"])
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
            status = session.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q did not end the program") from None
        check(status == 0, f"exit status {status} after Ctrl+Q")
        print("ok: Ctrl+Q ends the program with no window manager")
    finally:
        session.stop()


def list_area_pixels(session):
    display = Xlib.display.Display(session.env["DISPLAY"])
    try:
        x, y, width, height = session.control(pyatspi.ROLE_LIST).queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS)
        return display.screen().root.get_image(x, y, width, height, Xlib.X.ZPixmap,
                                               0xFFFFFFFF).data
    finally:
        display.close()


def drawn_list_pixels(session):
    """The list's pixels once it is drawn: rows on it, and two grabs in a row
    alike."""
    last = [None]

    def settled():
        pixels = list_area_pixels(session)
        colours = {pixels[i:i + 4] for i in range(0, len(pixels), 4)}
        alike = pixels == last[0] and len(colours) > 2
        last[0] = pixels
        return pixels if alike else None

    return wait_for("the list drawn", settled)


@contextlib.contextmanager
def sans_serif_config(family):
    """A fontconfig file that makes family the sans-serif font, for the while."""
    fonts = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    try:
        with fonts:
            fonts.write('<?xml version="1.0"?>\n<fontconfig>\n'
                        '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                        '  <match target="pattern"><test name="family"><string>sans-serif</string>'
                        '</test><edit name="family" mode="prepend" binding="strong">'
                        f'<string>{family}</string></edit></match>\n</fontconfig>\n')
        yield fonts.name
    finally:
        os.remove(fonts.name)


def drawn_list_of(env, line, lines, read):
    """Runs the program, puts line in and presses «ОК»; once the list shows
    lines and is drawn, returns what read takes of the session."""
    session = Session(env)
    try:
        session.type_by_accessibility(line)
        session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
        check_list_state(session, lines)
        drawn_list_pixels(session)
        taken = read(session)
        check(session.close() == 0, "exit status after closing")
        return taken
    finally:
        session.stop()


def same_list_under_either_direction(env):
    """The list looks the same to the pixel under a right-to-left desktop as
    under a left-to-right one, with one desktop font for both: fontconfig
    picks the sans-serif font by the desktop's language too. (Hebrew words are
    left out, as their fallback font is picked the same way.)"""
    line = "-5 -2147483648 $FFFFFFFF 12 x- abc"
    lines = ["-5", "-2147483648", "-1", "12", "x-", "abc"]
    with sans_serif_config("DejaVu Sans") as fonts:
        shots = {language: drawn_list_of(dict(env, FONTCONFIG_FILE=fonts,
                                               LANG=f"{language}.UTF-8", LANGUAGE=language[:2]),
                                          line, lines, list_area_pixels)
                 for language in ("he_IL", "ru_RU")}
    check(shots["he_IL"] == shots["ru_RU"], "the list is drawn otherwise under he_IL than ru_RU")
    print("ok: under he_IL the list is drawn as under ru_RU, to the pixel")


def list_rows(session):
    """Each row's place on the screen, from the accessibility tree, and its pixels."""
    display = Xlib.display.Display(session.env["DISPLAY"])
    try:
        rows = []
        for item in session.control(pyatspi.ROLE_LIST):
            x, y, width, height = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            rows.append(((width, height), display.screen().root.get_image(
                x, y, width, height, Xlib.X.ZPixmap, 0xFFFFFFFF).data))
        return rows
    finally:
        display.close()


def stacked_marks_take_only_their_row(env):
    """A word of a hundred stacked marks among plain words takes a row of its
    own, no taller than four plain rows; the plain rows keep their height and
    are drawn as beside a plain word, to the pixel. In Noto Sans, which
    stacks every mark (DejaVu Sans stops stacking them past 20)."""
    stacked = "Z" + "\u0301\u0316" * 50
    with sans_serif_config("Noto Sans") as fonts:
        rows = {middle: drawn_list_of(dict(env, FONTCONFIG_FILE=fonts), f"abc {middle} gjy",
                                      ["abc", middle, "gjy"], list_rows)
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


@contextlib.contextmanager
def window_manager(env, command=("openbox",)):
    """A window manager, openbox unless told, running on the test's X server
    for the time of the block."""
    manager = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)
    try:
        wait_for("the window manager", lambda: window_manager_running(env))
        yield
    finally:
        manager.terminate()
        manager.wait()


def framed_by_a_window_manager(env):
    """Under a window manager the frame, not the client, is 663 x 240 at 282, 209,
    a size the user gives the window stays when it is shown again, and the
    window is never made smaller than its controls."""
    with window_manager(env):
        session = Session(env)
        try:
            expected = (282, 209, 663, 240)
            wait_for(f"the frame at {expected}", lambda: session.outer_geometry() == expected)
            print(f"ok: the framed window stands at {expected}")

            window = str(session.x_window_id())
            session.xdotool("windowsize", window, "800", "400")
            wait_for("the user's size", lambda: client_geometry(session)[2:] == (800, 400))
            session.xdotool("windowminimize", "--sync", window)
            session.xdotool("windowactivate", "--sync", window)
            time.sleep(0.5)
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
        finally:
            session.stop()


def framed_late_by_a_window_manager(env):
    """A window manager that frames the window only once it has drawn itself,
    with borders other than the layout's: the frame is found then, and it,
    not the client, is 663 x 240 at 282, 209."""
    late_framing = os.path.join(os.path.dirname(os.path.abspath(__file__)), "late_framing_wm.py")
    with window_manager(env, (sys.executable, late_framing)):
        session = Session(env)
        try:
            expected = (282, 209, 663, 240)
            try:
                wait_for(f"the frame at {expected}", lambda: session.outer_geometry() == expected)
            except AssertionError:
                raise AssertionError(f"framed late, the frame is {session.outer_geometry()}, "
                                     f"not {expected}") from None
            check(session.close() == 0, "exit status after closing the window framed late")
            print(f"ok: framed late, the window stands at {expected}")
        finally:
            session.stop()


class Heard:
    """The accessibility events of the given types, in the order they come,
    each as its type and its source's role, while the block runs."""

    def __init__(self, *types):
        self.types = types
        self.events = []

    def __enter__(self):
        for event_type in self.types:
            pyatspi.Registry.registerEventListener(self.heard, event_type)
        return self

    def __exit__(self, *exception):
        for event_type in self.types:
            pyatspi.Registry.deregisterEventListener(self.heard, event_type)

    def heard(self, event):
        try:
            role = event.source.getRole()
        except Exception:  # a menu item already gone
            role = None
        self.events.append((event.type, role))

    def drain(self):
        from gi.repository import GLib
        while GLib.MainContext.default().iteration(False):
            pass

    def wait(self, what, event_type, role):
        def arrived():
            self.drain()
            return (event_type, role) in self.events
        wait_for(what, arrived)

    def settle(self, session):
        """Asks the program a few questions, whose answers come after every
        event it sent before them, and takes those events in."""
        for _ in range(3):
            session.input_text()
            self.drain()


def keyboard_menu_keeps_a_screen_reader(env):
    """Opened by either menu key, the box's menu keeps the focus on its first
    item: the window is not told as activated after it, which would take a
    screen reader away from the item. Escape gives the focus back to the box,
    told as such."""
    with window_manager(env):
        session = Session(env)
        try:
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
        finally:
            session.stop()


# The lines typed through X with xdotool, whose characters the keyboard map
# holds from the start.
TYPED_LINE = "-5 Привет, мир! true $1F 007 «ОК» xbad 2147483648"
ODD_CODE_POINTS_LINE = "1 \ufeff7 a \ufeff b x \ufefffalse 😀 \u202eabc\u202c e\u0301 x\u200dy"


def map_typed_characters(display_name, text):
    """Puts every character of text beyond ASCII on a free key, two to a key.

    xdotool otherwise remaps a key for each such character while it types,
    and a program under load may read a key before it has read the new map,
    which loses the character.
    """
    import Xlib.display
    display = Xlib.display.Display(display_name)
    try:
        first = display.display.info.min_keycode
        count = display.display.info.max_keycode - first + 1
        free = [first + i for i, symbols in enumerate(display.get_keyboard_mapping(first, count))
                if not any(symbols)]
        characters = sorted({c for c in text if ord(c) > 0x7E})
        pairs = [characters[i:i + 2] for i in range(0, len(characters), 2)]
        check(len(pairs) <= len(free), f"{len(free)} free keys for {len(characters)} characters")
        for keycode, pair in zip(free, pairs):
            symbols = [ord(c) if ord(c) <= 0xFF else 0x1000000 | ord(c) for c in pair]
            symbols += symbols[-1:] * (2 - len(symbols))
            display.change_keyboard_mapping(keycode, [tuple(symbols)])
        display.sync()
    finally:
        display.close()


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def check_controls_fit(session, where):
    """The shown controls lie whole inside the window; the input box keeps at
    least a quarter of its width, the button its whole caption."""
    window = session.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    window = (window.x, window.y, window.width, window.height)
    for role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_PUSH_BUTTON,
                 pyatspi.ROLE_LIST):
        if session.showing(role):
            extents = session.control(role).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            place = (extents.x, extents.y, extents.width, extents.height)
            check(inside(place, window), f"{where}: the {role} at {place} sticks out of {window}")
            if role == pyatspi.ROLE_TEXT:
                check(4 * place[2] >= window[2],
                      f"{where}: the input box is {place[2]} wide in a window of {window[2]}")


def fits_small_and_scaled_screens(env):
    """On a screen too small for the stored place, the window moves the least
    that keeps it on the screen; on one narrower than the window, the window
    narrows to it, its controls with it, so that the whole frame, title bar
    and buttons included, lies on the screen in both states; with and without
    a window manager, at scale 1 and 2."""
    for screen, scale in (("640x480", 1), ("480x320", 1), ("1280x720", 2), ("1024x600", 2)):
        width, height = (int(n) for n in screen.split("x"))
        xvfb, display = start_xvfb(screen)
        try:
            small = dict(env, DISPLAY=display, QT_SCALE_FACTOR=str(scale))
            for managed in (False, True):
                window_manager = None
                if managed:
                    window_manager = subprocess.Popen(["openbox"], env=small,
                                                      stdout=subprocess.DEVNULL,
                                                      stderr=subprocess.DEVNULL)
                    wait_for("the window manager", lambda: window_manager_running(small))
                session = Session(small)
                try:
                    geometry = session.outer_geometry if managed else lambda: client_geometry(session)

                    # As wide as the screen, at its left edge; at scale 2 an
                    # odd frame width in device pixels is rounded to whole
                    # logical pixels, a pixel or two off.
                    def placed():
                        place = geometry()
                        return place is not None and 0 <= place[0] < scale and \
                            abs(place[2] - width) <= scale
                    where = f"at {screen}, scale {scale}, {'framed' if managed else 'unframed'}"
                    wait_for(f"the window narrowed to the screen {where}", placed)
                    for state in ("input", "list"):
                        x, y, w, h = geometry()
                        check(inside((x, y, w, h), (0, 0, width, height)),
                              f"{where}, {state} state: the window stands at {x},{y} {w}x{h}")
                        check_controls_fit(session, f"{where}, {state} state")
                        if state == "input":
                            session.type_by_accessibility("12 abc true")
                            session.press_by_accessibility(
                                session.control(pyatspi.ROLE_PUSH_BUTTON))
                            check_list_state(session, ["12", "abc", "истина"])
                    check(session.close() == 0, "exit status after closing")
                    print(f"ok: {where}: {x},{y} {w}x{h}, every control inside, in both states")
                finally:
                    session.stop()
                    if window_manager is not None:
                        window_manager.terminate()
                        window_manager.wait()
        finally:
            xvfb.terminate()
            xvfb.wait()


def start_x11(runtime_dir, started):
    xvfb, display = start_xvfb()
    started.append(xvfb)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime_dir,
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("WAYLAND_DISPLAY", None)
    wait_for("the X server", lambda: subprocess.run(
        ["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0)
    map_typed_characters(env["DISPLAY"], TYPED_LINE + ODD_CODE_POINTS_LINE)
    return env


def start_weston(runtime_dir, socket, started, *options):
    """A headless weston serving socket, recorded in started as it starts;
    returns the environment of a program that shows its window there."""
    env = dict(os.environ, WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime_dir,
               QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("DISPLAY", None)
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman",
                               f"--socket={socket}", "--idle-time=0", *options], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(weston)

    def listening():
        if weston.poll() is not None:
            raise RuntimeError(f"weston ended at start with status {weston.returncode}")
        return os.path.exists(os.path.join(runtime_dir, socket))

    wait_for("the Wayland compositor", listening)
    return env


def start_wayland(runtime_dir, started):
    return start_weston(runtime_dir, f"typed-list-test-{os.getpid()}", started)


def accessibility_bus_socket(env):
    """The socket file of the session's accessibility bus, or None."""
    if "DBUS_SESSION_BUS_ADDRESS" not in env:
        return None
    reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                            "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, capture_output=True, text=True, timeout=10).stdout
    path = re.search(r"unix:path=([^,\s]+)", reply)
    return path.group(1) if path else None


def main():
    started = []
    with tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        try:
            env = (start_wayland if WAYLAND else start_x11)(runtime_dir, started)
            bus, address = start_reporting(
                ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], env=env)
            started.append(bus)
            env["DBUS_SESSION_BUS_ADDRESS"] = address
            os.environ.update(env)

            global pyatspi, Xlib
            import pyatspi  # reads the session bus address when imported
            import Xlib.display
            import Xlib.error
            import Xlib.ext.xtest
            import Xlib.protocol.event
            import Xlib.X
            import Xlib.XK

            if WAYLAND:
                wayland_session(env)
                fits_a_small_output(env)
                title_bar_has_its_buttons(env)
                return
            typed_line_shows(env, TYPED_LINE,
                             ["-5", "Привет,", "мир!", "истина", "31", "7", "«ОК»", "2989",
                              "2147483648"])
            typed_line_shows(env, "   ", [])
            switch_is_final_and_keys_navigate(env)
            cut_line_is_announced(env)
            screen_reader_queries(env)
            closing_at_once_ends_cleanly(env)
            window_known_to_the_desktop(env)
            unframed_without_a_window_manager(env)
            context_menu_in_the_desktop_language(env)
            undo_and_redo_are_told(env)
            keys_without_a_window_manager(env)
            same_list_under_either_direction(env)
            stacked_marks_take_only_their_row(env)
            framed_by_a_window_manager(env)
            framed_late_by_a_window_manager(env)
            keyboard_menu_keeps_a_screen_reader(env)
            fits_small_and_scaled_screens(env)
        finally:
            a11y_socket = accessibility_bus_socket(os.environ)
            for process in reversed(started):
                process.terminate()
                process.wait()
            # The accessibility bus that the session launched on demand
            # listens in /tmp and leaves its socket there when it is ended.
            if a11y_socket and os.path.exists(a11y_socket):
                os.remove(a11y_socket)


if __name__ == "__main__":
    main()
