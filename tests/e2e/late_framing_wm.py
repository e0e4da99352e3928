#!/usr/bin/env python3
"""A window manager for $DISPLAY that frames a window late, as some do on a
busy desktop: it maps a new window as it stands, in a frame of its own size,
and only once the window has drawn itself gives the frame borders of 4, 4,
24 and 4 pixels (left, right, top, bottom), told by _NET_FRAME_EXTENTS. The
frame then stands, and a configure request is taken, where the window's
gravity puts it (ICCCM 4.1.2.3, 4.1.5). Runs until it is ended."""

import select
import sys

import Xlib.display
import Xlib.error
import Xlib.protocol.event
import Xlib.X
import Xlib.Xatom
import Xlib.Xutil

BORDERS = (4, 4, 24, 4)  # left, right, top, bottom


class Managed:
    def __init__(self, client, frame, width, height):
        self.client = client
        self.frame = frame
        self.width = width
        self.height = height
        self.borders = (0, 0, 0, 0)


class LateFramingManager:
    def __init__(self):
        self.display = Xlib.display.Display()
        self.errors = []
        self.display.set_error_handler(lambda error, request: self.errors.append(error))
        self.screen = self.display.screen()
        self.root = self.screen.root
        self.managed = {}
        self.root.change_attributes(event_mask=Xlib.X.SubstructureRedirectMask)
        self.display.sync()
        if self.errors:
            sys.exit(f"late_framing_wm: another window manager runs: {self.errors[0]}")
        self.announce()

    def atom(self, name):
        return self.display.intern_atom(name)

    def announce(self):
        """Names a check window on the root and on itself, as a window manager
        that runs does, and names _NET_FRAME_EXTENTS as supported."""
        check = self.root.create_window(-1, -1, 1, 1, 0, Xlib.X.CopyFromParent)
        for window in (self.root, check):
            window.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xlib.Xatom.WINDOW, 32,
                                   [check.id])
        supported = [self.atom(name) for name in
                     ("_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS")]
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xlib.Xatom.ATOM, 32, supported)
        self.display.flush()

    def static_gravity(self, client):
        hints = client.get_wm_normal_hints()
        return (hints is not None and hints.flags & Xlib.Xutil.PWinGravity and
                hints.win_gravity == Xlib.X.StaticGravity)

    def frame_at(self, managed, x, y):
        """Where the frame stands for a window asked for at x, y."""
        left, _, top, _ = managed.borders
        if self.static_gravity(managed.client):
            return x - left, y - top
        return x, y

    def place(self, managed, frame_x, frame_y):
        left, right, top, bottom = managed.borders
        managed.frame.configure(x=frame_x, y=frame_y, width=managed.width + left + right,
                                height=managed.height + top + bottom)
        managed.client.configure(x=left, y=top, width=managed.width, height=managed.height)
        notice = Xlib.protocol.event.ConfigureNotify(
            window=managed.client, event=managed.client, x=frame_x + left, y=frame_y + top,
            width=managed.width, height=managed.height, border_width=0,
            above_sibling=Xlib.X.NONE, override=0)
        managed.client.send_event(notice, event_mask=Xlib.X.StructureNotifyMask)

    def map_request(self, event):
        client = event.window
        if client.id not in self.managed:
            geometry = client.get_geometry()
            frame = self.root.create_window(geometry.x, geometry.y, geometry.width,
                                            geometry.height, 0, Xlib.X.CopyFromParent,
                                            background_pixel=self.screen.black_pixel,
                                            event_mask=Xlib.X.SubstructureRedirectMask)
            client.change_save_set(Xlib.X.SetModeInsert)
            client.change_attributes(event_mask=Xlib.X.StructureNotifyMask)
            client.reparent(frame, 0, 0)
            frame.map()
            self.managed[client.id] = Managed(client, frame, geometry.width, geometry.height)
        client.map()

    def configure_request(self, event):
        managed = self.managed.get(event.window.id)
        if managed is None:
            asked = {name: getattr(event, name) for name, bit in
                     (("x", Xlib.X.CWX), ("y", Xlib.X.CWY), ("width", Xlib.X.CWWidth),
                      ("height", Xlib.X.CWHeight)) if event.value_mask & bit}
            event.window.configure(**asked)
            return
        if event.value_mask & Xlib.X.CWWidth:
            managed.width = event.width
        if event.value_mask & Xlib.X.CWHeight:
            managed.height = event.height
        # Each coordinate not asked for stays where the frame has it.
        asked_x, asked_y = self.frame_at(managed, event.x, event.y)
        frame = managed.frame.get_geometry()
        self.place(managed, asked_x if event.value_mask & Xlib.X.CWX else frame.x,
                   asked_y if event.value_mask & Xlib.X.CWY else frame.y)

    def forget(self, event):
        managed = self.managed.pop(event.window.id, None)
        if managed is not None:
            managed.frame.destroy()

    def drawn(self, managed):
        """Whether the window shows more than one colour: it has drawn itself."""
        image = managed.client.get_image(0, 0, managed.width, managed.height, Xlib.X.ZPixmap,
                                         0xFFFFFFFF)
        return image.data != image.data[:4] * (len(image.data) // 4)

    def frame_drawn_windows(self):
        for managed in self.managed.values():
            if managed.borders != (0, 0, 0, 0) or not self.drawn(managed):
                continue
            # Told before the window moves, so that whatever it learns
            # from the move finds the frame.
            frame = managed.frame.get_geometry()
            managed.borders = BORDERS
            managed.client.change_property(self.atom("_NET_FRAME_EXTENTS"),
                                           Xlib.Xatom.CARDINAL, 32, list(BORDERS))
            self.place(managed, *self.frame_at(managed, frame.x, frame.y))

    def run(self):
        handlers = {Xlib.X.MapRequest: self.map_request,
                    Xlib.X.ConfigureRequest: self.configure_request,
                    Xlib.X.DestroyNotify: self.forget}
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                handler = handlers.get(event.type)
                if handler is not None:
                    try:
                        handler(event)
                    except Xlib.error.XError:  # a window gone meanwhile
                        pass
            try:
                self.frame_drawn_windows()
            except Xlib.error.XError:
                pass
            self.display.flush()
            if self.display.pending_events():
                continue
            waiting = any(m.borders == (0, 0, 0, 0) for m in self.managed.values())
            select.select([self.display.fileno()], [], [], 0.05 if waiting else None)


if __name__ == "__main__":
    LateFramingManager().run()
