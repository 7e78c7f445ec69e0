"""A tray icon's menu as a desktop's panel reads it: the StatusNotifierItem
a process registered with the watcher (status_notifier_host.py), and the
menu it exports over D-Bus (dbusmenu)."""
from gi.repository import Gio, GLib

from deadline import Deadline

WATCHER = "org.kde.StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"
DBUSMENU = "com.canonical.dbusmenu"


class TrayMenu:
    def __init__(self, pid, seconds):
        self._bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        self._pid = pid
        self._seconds = seconds

    def _call(self, name, path, interface, method, arguments, reply):
        return self._bus.call_sync(name, path, interface, method, arguments,
                                   GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000,
                                   None).unpack()

    def _property(self, name, path, interface, key):
        return self._call(name, path, PROPERTIES, "Get", GLib.Variant("(ss)", (interface, key)),
                          "(v)")[0]

    def _owner_pid(self, name):
        try:
            return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                              GLib.Variant("(s)", (name,)), "(u)")[0]
        except GLib.Error:  # gone since it registered
            return None

    def _item(self):
        """(bus name, path) of the process's tray icon, once it has registered."""
        for item in self._property(WATCHER, "/StatusNotifierWatcher", WATCHER,
                                   "RegisteredStatusNotifierItems"):
            name, _, path = item.partition("/")
            if self._owner_pid(name) == self._pid:
                return name, "/" + path
        return None

    def _menu(self):
        name, path = Deadline(self._seconds).wait_for(self._item, "a tray icon")
        return name, self._property(name, path, "org.kde.StatusNotifierItem", "Menu")

    def _layout(self):
        name, menu = self._menu()
        _, (_, _, children) = self._call(name, menu, DBUSMENU, "GetLayout",
                                         GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        shown = [(number, properties) for number, properties, _ in children
                 if properties.get("visible", True)]
        return name, menu, shown

    def entries(self):
        """The shown entries in order: each one's label, or None for a separator."""
        _, _, shown = self._layout()
        return [None if properties.get("type") == "separator" else properties.get("label")
                for _, properties in shown]

    def click(self, label):
        """Chooses the entry, as a click on it in the panel's menu does."""
        name, menu, shown = self._layout()
        number = next((n for n, properties in shown if properties.get("label") == label), None)
        if number is None:
            raise AssertionError(f"no tray menu entry {label!r}")
        self._call(name, menu, DBUSMENU, "Event",
                   GLib.Variant("(isvu)", (number, "clicked", GLib.Variant("i", 0), 0)), "()")
