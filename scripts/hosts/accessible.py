#!/usr/bin/env python3
"""What a GTK 3 host's menus show, read as a screen reader reads them.

A host's pop-up menu is drawn by the toolkit: its entries have no X windows
of their own, and their order depends on what else the machine has
installed. GTK 3 describes every menu it shows on the accessibility bus
(AT-SPI: the names the entries display, and their places on the screen), so
a trial chooses an entry by the name a person reads, and clicks where it
is.

`AccessibilityBus` starts a private D-Bus session bus for one trial (the
accessibility bus is started from it on demand); the host runs with its
address, and this process reads through it. It needs Debian's python3-gi,
gir1.2-atspi-2.0 and at-spi2-core (the trial runs under Debian's python3)."""
import os
import subprocess
import time

import editor_window


class AccessibilityBus:
    def __init__(self, session, folder):
        """A session bus listening in `folder` (which must not be under
        /tmp: a host may run with a /tmp of its own), for the hosts on
        `session`'s display."""
        os.makedirs(folder, mode=0o700, exist_ok=True)
        self.session = session
        socket = os.path.join(folder, "bus")
        self.address = "unix:path=%s" % socket
        # The accessibility bus that this bus starts puts its socket in
        # XDG_RUNTIME_DIR.
        env = dict(session.env, XDG_RUNTIME_DIR=folder)
        self.daemon = session.start(["dbus-daemon", "--session", "--nofork", "--address=" + self.address],
                                    "dbus-session.log", env=env)
        deadline = time.time() + 10
        while not os.path.exists(socket) and time.time() < deadline:
            time.sleep(0.1)
        # What a host started on this bus needs in its environment.
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.address}
        self.atspi = None

    def reader(self):
        """The AT-SPI library, connected to this bus (imported on first use:
        a trial without it still runs its other rows). Raises
        RuntimeError with what is missing."""
        if self.atspi is None:
            # The library finds the accessibility bus through the session
            # bus, or through the display's root window: both must be ours.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
            os.environ["DISPLAY"] = self.session.display
            try:
                import gi

                gi.require_version("Atspi", "2.0")
                from gi.repository import Atspi
            except (ImportError, ValueError) as error:
                raise RuntimeError("no AT-SPI for Python here (%s): the trial runs under Debian's python3 with "
                                   "python3-gi and gir1.2-atspi-2.0" % error)
            self.atspi = Atspi
        return self.atspi

    def close(self):
        """Ends the bus and what it started (the accessibility bus and its
        registry), by their process ids."""
        below = editor_window.descendants(self.daemon.pid)
        for pid in sorted(below, reverse=True):
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        self.daemon.terminate()
        try:
            self.daemon.wait(5)
        except subprocess.TimeoutExpired:
            self.daemon.kill()


class MenuEntry:
    """One entry of a shown menu: its name, whether it opens a submenu, the
    names in that submenu, and the accessible object behind it."""

    def __init__(self, name, submenu, children, accessible):
        self.name = name
        self.submenu = submenu
        self.children = children
        self.accessible = accessible

    def __repr__(self):
        return "%s%s" % (self.name, " > [%s]" % ", ".join(self.children) if self.submenu else "")


class MenuReader:
    """The menus an application shows, by its name on the accessibility
    bus (GTK uses the program's name: "audacity")."""

    def __init__(self, bus, application):
        self.atspi = bus.reader()
        self.application = application

    def app(self):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            if child is not None and child.get_name() == self.application:
                # Names and children change while menus open and close.
                child.clear_cache()
                return child
        return None

    def showing(self, accessible):
        return accessible.get_state_set().contains(self.atspi.StateType.SHOWING)

    def place(self, accessible):
        """(x, y, width, height) on the screen, or None while not shown."""
        r = accessible.get_extents(self.atspi.CoordType.SCREEN)
        return None if r.x < -10000 or r.width < 2 else (r.x, r.y, r.width, r.height)

    def shown_menu(self):
        """The entries of the pop-up menu the application shows now (its
        top level, each submenu's entry names with it), or None. Pop-up
        menus are top-level windows of the application's that hold a menu."""
        app = self.app()
        if app is None:
            return None
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is None or window.get_role_name() != "window" or not self.showing(window):
                continue
            for j in range(window.get_child_count()):
                menu = window.get_child_at_index(j)
                if menu is not None and menu.get_role_name() == "menu":
                    return self.entries(menu)
        return None

    def entries(self, menu):
        found = []
        for k in range(menu.get_child_count()):
            item = menu.get_child_at_index(k)
            if item is None or item.get_role_name() == "separator":
                continue
            submenu = item.get_role_name() == "menu"
            children = [item.get_child_at_index(n).get_name() for n in range(item.get_child_count())] if submenu \
                else []
            found.append(MenuEntry(item.get_name(), submenu, children, item))
        return found

    def shown_child(self, entry, name, timeout):
        """The place of the entry called `name` in `entry`'s submenu once it
        is shown (within `timeout` s), or None."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            entry.accessible.clear_cache()
            for n in range(entry.accessible.get_child_count()):
                child = entry.accessible.get_child_at_index(n)
                if child is not None and child.get_name() == name and self.showing(child):
                    place = self.place(child)
                    if place:
                        return place
            time.sleep(0.2)
        return None
