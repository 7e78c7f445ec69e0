"""One running velquin, seen the way a screen reader sees it: its
accessibility tree over AT-SPI. Elements are found by role name ("push
button", "label", "frame", "dialog", ...) and accessible name, pressed through
their action, typed into with xdotool, and read.

Every wait polls the tree until its deadline: names and nodes change
asynchronously.
"""
import re
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

from deadline import Deadline, Timeout  # noqa: E402
from tray import TrayMenu  # noqa: E402

# Long enough for a loaded CI machine; a passing wait returns at once.
PATIENCE = 30


def _matches(expected, actual):
    if expected is None:
        return True
    if isinstance(expected, re.Pattern):
        return expected.fullmatch(actual or "") is not None
    return expected == actual


def _describe(role, name):
    parts = []
    if role:
        parts.append(role)
    if name is not None:
        parts.append(repr(name.pattern if isinstance(name, re.Pattern) else name))
    return " ".join(parts) or "element"


class VelquinUi:
    def __init__(self, desktop, process):
        self.desktop = desktop
        self.process = process
        self._app = None

    # -- the tree ----------------------------------------------------------

    def application(self, seconds=PATIENCE):
        """The accessible application of this process, once it has registered."""
        if self._app is not None:
            return self._app

        def registered():
            root = pyatspi.Registry.getDesktop(0)
            root.set_cache_mask(Atspi.Cache.NONE)
            for index in range(root.childCount):
                app = root.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == self.process.pid:
                        return app
                except gi.repository.GLib.GError:
                    continue
            if self.process.poll() is not None:
                raise AssertionError(f"velquin ended with {self.process.returncode} before it "
                                     f"showed; it said:\n{self.desktop.output_of(self.process)}")
            return None

        self._app = Deadline(seconds).wait_for(registered, "velquin in the accessibility tree")
        self._app.set_cache_mask(Atspi.Cache.NONE)
        return self._app

    def _shown(self, node):
        try:
            return node.getState().contains(pyatspi.STATE_SHOWING)
        except gi.repository.GLib.GError:
            return False

    def all(self, role=None, name=None, within=None):
        """Every shown element of the role with the name, in tree order, in the
        whole window or below the element within."""
        found = []

        def visit(node):
            for index in range(node.childCount):
                try:
                    child = node.getChildAtIndex(index)
                except gi.repository.GLib.GError:
                    continue
                if child is None or not self._shown(child):
                    continue
                try:
                    if (role is None or child.getRoleName() == role) and _matches(name, child.name):
                        found.append(child)
                except gi.repository.GLib.GError:
                    continue
                visit(child)

        visit(within or self.application())
        return found

    def find(self, role=None, name=None, seconds=PATIENCE, within=None):
        """The first shown element of the role with the name, waited for."""
        return Deadline(seconds).wait_for(
            lambda: next(iter(self.all(role, name, within)), None),
            f"{_describe(role, name)} shown")

    def shows(self, role=None, name=None, within=None):
        return bool(self.all(role, name, within))

    def wait_gone(self, role=None, name=None, seconds=PATIENCE):
        Deadline(seconds).wait_for(lambda: not self.all(role, name),
                                   f"end of {_describe(role, name)}")

    def names(self, role=None):
        """The names of every shown element of the role: what a failure reports."""
        return [node.name for node in self.all(role)]

    # -- acting ------------------------------------------------------------

    def press(self, role=None, name=None, seconds=PATIENCE, within=None):
        """Presses the element through its press action, or its first one."""
        node = self.find(role, name, seconds, within)
        action = node.queryAction()
        if action.nActions < 1:
            raise AssertionError(f"{_describe(role, name)} has no action")
        # A focusable tab lists "SetFocus" before "Press".
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        return node

    def type_into(self, role, name, text, seconds=PATIENCE, replace=False):
        """Focuses the field and types the text as keystrokes, in place of
        what it holds when replace is set."""
        node = self.find(role, name, seconds)
        self.focus_window()
        node.queryComponent().grabFocus()
        Deadline(seconds).wait_for(lambda: self.focused(node),
                                   f"focus in {_describe(role, name)}")
        if replace:
            self.key("ctrl+a")
        self.type_focused(text)
        return node

    def type_focused(self, text):
        """Types the text as keystrokes into whatever has the focus."""
        subprocess.run(["xdotool", "type", "--delay", "5", text], env=self.desktop.env,
                       check=True, timeout=60)

    def key(self, *keys):
        """Presses keys ("Escape", "Tab", "ctrl+a") on the window with the keyboard."""
        subprocess.run(["xdotool", "key", "--delay", "20", *keys], env=self.desktop.env,
                       check=True, timeout=30)

    def scroll_over(self, node, clicks=5):
        """Turns the mouse wheel down over the element, as a user reaching the
        end of a page does."""
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y),
                        "click", "--repeat", str(clicks), "--delay", "30", "5"],
                       env=self.desktop.env, check=True, timeout=30)

    def click_at(self, x, y):
        """A left click at a point of the screen."""
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       env=self.desktop.env, check=True, timeout=30)

    @staticmethod
    def extents(node):
        """Where the element stands on the screen: (x, y, width, height)."""
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)

    def settled_extents(self, node, seconds=PATIENCE):
        """The element's extents once a fade or slide has run: two reads a
        moment apart agree."""
        last = [None]

        def still():
            now = self.extents(node)
            if now == last[0]:
                return now
            last[0] = now
            time.sleep(0.3)
            return None

        return Deadline(seconds).wait_for(still, f"{node.name!r} to stop moving")

    @staticmethod
    def focused(node):
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    @staticmethod
    def checked(node):
        return node.getState().contains(pyatspi.STATE_CHECKED)

    @staticmethod
    def usable(node):
        """Which of "enabled" and "sensitive" the element's state holds: both
        when a screen reader hears it as usable, neither when disabled."""
        states = node.getState()
        return {name for name, state in (("enabled", pyatspi.STATE_ENABLED),
                                         ("sensitive", pyatspi.STATE_SENSITIVE))
                if states.contains(state)}

    @staticmethod
    def focusable(node):
        return node.getState().contains(pyatspi.STATE_FOCUSABLE)

    @staticmethod
    def selected(node):
        return node.getState().contains(pyatspi.STATE_SELECTED)

    # -- the keyboard alone ------------------------------------------------

    def focus_holder(self):
        """The shown element with the keyboard focus (the innermost one), or None."""
        holders = []
        for node in self.all():
            try:
                if self.focused(node):
                    holders.append(node)
            except gi.repository.GLib.GError:
                continue
        return holders[-1] if holders else None

    def _focus_on(self, role, name):
        node = self.focus_holder()
        if node is not None and node.getRoleName() == role and _matches(name, node.name):
            return node
        return None

    def tab_to(self, role, name, presses=30):
        """Presses Tab until the element of the role with the name has the focus;
        yields the (role, name) of every element the focus passed on the way."""
        passed = []
        for _ in range(presses):
            before = self.focus_holder()
            self.key("Tab")

            def moved():
                node = self.focus_holder()
                return node if node is not None and node != before else None

            now = Deadline(5).wait_for(moved, "the focus to move on Tab")
            passed.append((now.getRoleName(), now.name))
            if now.getRoleName() == role and _matches(name, now.name):
                return passed
        raise AssertionError(f"Tab never reached {_describe(role, name)}; passed {passed}")

    def wait_focus(self, role, name, seconds=PATIENCE):
        """Waits until the element of the role with the name has the focus."""
        return Deadline(seconds).wait_for(lambda: self._focus_on(role, name),
                                          f"the focus on {_describe(role, name)}")

    @staticmethod
    def text_of(node):
        """A field's text, or the element's name when it has no text."""
        try:
            return node.queryText().getText(0, -1)
        except NotImplementedError:
            return node.name

    def tray_menu(self, seconds=PATIENCE):
        """The menu of this process's tray icon, as the desktop's panel reads it
        (needs the desktop's status notifier host)."""
        return TrayMenu(self.process.pid, seconds)

    # -- the window --------------------------------------------------------

    def _windows(self):
        screen = self.desktop.screen()
        try:
            return screen, screen.windows_of(self.process.pid)
        except Exception:
            screen.close()
            raise

    def window_shown(self):
        screen, windows = self._windows()
        try:
            return any(screen.is_mapped(w) for w in windows)
        finally:
            screen.close()

    def tray_icon_docked(self):
        """An XEmbed tray (start_tray) has taken in this process's icon."""
        screen = self.desktop.screen()
        try:
            return bool(screen.docked_windows_of(self.process.pid))
        finally:
            screen.close()

    def wait_window(self, shown, seconds=PATIENCE):
        Deadline(seconds).wait_for(lambda: self.window_shown() == shown,
                                   "window shown" if shown else "window hidden")

    def window_luminance(self):
        """How bright the shown window looks: a light appearance is well above
        the middle, a dark one well below."""
        screen, windows = self._windows()
        try:
            mapped = [w for w in windows if screen.is_mapped(w)]
            if not mapped:
                raise AssertionError("no shown window")
            return screen.luminance(mapped[0])
        finally:
            screen.close()

    def close_window(self):
        """Clicks the window's close button, as a window manager passes it on."""
        screen, windows = self._windows()
        try:
            mapped = [w for w in windows if screen.is_mapped(w)]
            if not mapped:
                raise AssertionError("no shown window to close")
            for window in mapped:
                screen.request_close(window)
        finally:
            screen.close()

    def take_keyboard(self):
        """Waits for the window and gives it the keyboard, as a user's click
        on it would: keys reach only an active window."""
        self.wait_window(True)
        self.focus_window()

    def focus_window(self):
        """Gives the shown window the keyboard; under Xvfb no window manager does."""
        screen, windows = self._windows()
        try:
            for window in windows:
                if screen.is_mapped(window):
                    screen.focus(window)
        finally:
            screen.close()


def wait(condition, what, seconds=PATIENCE):
    """Polls any condition, e.g. one on the devserver."""
    return Deadline(seconds).wait_for(condition, what)


__all__ = ["VelquinUi", "PATIENCE", "Timeout", "wait"]
