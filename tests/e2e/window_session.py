"""The program as a person uses it, for the end-to-end tests: started in
the test's X server or Wayland compositor, driven with xdotool or through the
accessibility tree, and read back there, as a screen reader reads it.
Imported once conftest has started the session bus, which pyatspi reads when
imported."""

import contextlib
import os
import re
import subprocess
import tempfile

import pyatspi
import Xlib.error
import Xlib.ext.xtest
import Xlib.protocol.event
import Xlib.X
import Xlib.XK

from checks import check, start_xvfb, wait_for, x_display

CAPTION = "Задание 3"
APP_ID = "org.typedlist.TypedList"

# The program and its desktop entry under test, set by conftest from its options.
PROGRAM = None
DESKTOP_ENTRY = None


class Session:
    """The program running in this test's X server and accessibility tree,
    recorded in processes as it starts."""

    def __init__(self, env, processes, stderr=None):
        self.env = env
        self.process = processes.start([PROGRAM], env=env, stderr=stderr)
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
        display = x_display(self.env["DISPLAY"])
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
                wait_for("the typed line", lambda: self.input_text() == line, timeout=10)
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
        display = x_display(self.env["DISPLAY"])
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
        wait_for("the line in the input box", lambda: self.input_text() == line)

    def press_by_accessibility(self, control):
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"the button offers {names}")
        action.doAction(names.index("Press"))

    def close(self):
        """Closes the window as the window manager does, and returns the exit status."""
        display = x_display(self.env["DISPLAY"])
        window = self.x_window(display)
        protocols = display.intern_atom("WM_PROTOCOLS")
        message = Xlib.protocol.event.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [display.intern_atom("WM_DELETE_WINDOW"), Xlib.X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        display.sync()
        display.close()
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end when its window was closed") from None

    def terminate(self):
        """Asks the program to end, as a session's end does, and waits for it."""
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end on TERM") from None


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


def desktop_entry_value(key):
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(f"{key}="):
                return line.strip().split("=", 1)[1]
    return None


def window_manager_running(env):
    """Whether a window manager runs: the root names its check window, and
    that window, which a window manager that ended took with it, names itself."""
    display = x_display(env["DISPLAY"])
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
    display = x_display(session.env["DISPLAY"])
    try:
        window = session.x_window(display)
        origin = window.translate_coords(display.screen().root, 0, 0)
        size = window.get_geometry()
        return (-origin.x, -origin.y, size.width, size.height)
    finally:
        display.close()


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


@contextlib.contextmanager
def window_manager(env, processes, command=("openbox",)):
    """A window manager, openbox unless told, running on the test's X server
    for the time of the block."""
    manager = processes.start(command, env=env, stdout=subprocess.DEVNULL)
    try:
        wait_for("the window manager", lambda: window_manager_running(env))
        yield
    finally:
        manager.terminate()
        manager.wait()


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


def list_area_pixels(session):
    display = x_display(session.env["DISPLAY"])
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


def drawn_list_of(start_program, env, line, lines, read):
    """Runs the program, puts line in and presses «ОК»; once the list shows
    lines and is drawn, returns what read takes of the session."""
    session = start_program(env)
    session.type_by_accessibility(line)
    session.press_by_accessibility(session.control(pyatspi.ROLE_PUSH_BUTTON))
    check_list_state(session, lines)
    drawn_list_pixels(session)
    taken = read(session)
    check(session.close() == 0, "exit status after closing")
    return taken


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
    display = x_display(display_name)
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
    least a quarter of its width; tst_narrowwindow checks the captions kept whole."""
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


def start_x11(runtime_dir, processes):
    env = dict(os.environ, DISPLAY=start_xvfb(processes), XDG_RUNTIME_DIR=runtime_dir,
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("WAYLAND_DISPLAY", None)
    wait_for("the X server", lambda: subprocess.run(
        ["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0)
    map_typed_characters(env["DISPLAY"], TYPED_LINE + ODD_CODE_POINTS_LINE)
    return env


def start_weston(runtime_dir, socket, processes, *options):
    """A headless weston serving socket, recorded in processes as it starts;
    returns the environment of a program that shows its window there."""
    env = dict(os.environ, WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime_dir,
               QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("DISPLAY", None)
    weston = processes.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                              f"--socket={socket}", "--idle-time=0", *options], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def listening():
        if weston.poll() is not None:
            raise RuntimeError(f"weston ended at start with status {weston.returncode}")
        return os.path.exists(os.path.join(runtime_dir, socket))

    wait_for("the Wayland compositor", listening)
    return env


def accessibility_bus_socket(env):
    """The socket file of the session's accessibility bus, or None."""
    if "DBUS_SESSION_BUS_ADDRESS" not in env:
        return None
    reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal",
                            "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, capture_output=True, text=True, timeout=10).stdout
    path = re.search(r"unix:path=([^,\s]+)", reply)
    return path.group(1) if path else None
