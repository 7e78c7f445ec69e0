#!/usr/bin/python3
"""The desktop portal's file chooser as a desktop offers it, answering every
SaveFile at once with the file named on the command line, as a user who
typed that name would. Each question's title and suggested name go to
standard output, one line each.

    file_chooser_portal.py ANSWER

Runs until it is ended; the session bus comes from the environment."""
import sys

from gi.repository import Gio, GLib

SERVICE = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="SaveFile">
      <arg name="parent_window" type="s" direction="in"/>
      <arg name="title" type="s" direction="in"/>
      <arg name="options" type="a{sv}" direction="in"/>
      <arg name="handle" type="o" direction="out"/>
    </method>
  </interface>
</node>
"""


def main():
    answer = sys.argv[1]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(connection, sender, path, interface, method, parameters, invocation):
        _, title, options = parameters.unpack()
        print(f"title: {title}", flush=True)
        print(f"current_name: {options.get('current_name', '')}", flush=True)
        token = options.get("handle_token", "t")
        handle = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        results = {"uris": GLib.Variant("as", [Gio.File.new_for_path(answer).get_uri()])}
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (0, results)))

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object(PATH, node.interfaces[0], call, None, None)
    Gio.bus_own_name_on_connection(bus, SERVICE, Gio.BusNameOwnerFlags.NONE, None, None)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
