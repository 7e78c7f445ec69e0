"""What the tests ask of the X server directly: the windows of a process,
a window manager's close request (there is no window manager under Xvfb),
input focus, and a screenshot as PNG."""
import struct
import zlib

from Xlib import X, Xatom, display as xdisplay, protocol


class Screen:
    def __init__(self, name):
        self._display = xdisplay.Display(name)
        self._root = self._display.screen().root
        self._pid = self._display.intern_atom("_NET_WM_PID")
        self._protocols = self._display.intern_atom("WM_PROTOCOLS")
        self._delete = self._display.intern_atom("WM_DELETE_WINDOW")

    def close(self):
        self._display.close()

    def windows_of(self, pid):
        """The top-level windows of the process, mapped or not."""
        found = []
        for window in self._root.query_tree().children:
            value = window.get_full_property(self._pid, Xatom.CARDINAL)
            if value is not None and pid in value.value:
                found.append(window)
        return found

    def docked_windows_of(self, pid):
        """The windows of the process inside another client's window: its icons
        that an XEmbed tray has taken in."""
        found = []

        def visit(window, top):
            for child in window.query_tree().children:
                value = child.get_full_property(self._pid, Xatom.CARDINAL)
                if not top and value is not None and pid in value.value:
                    found.append(child)
                visit(child, False)

        for window in self._root.query_tree().children:
            visit(window, False)
        return found

    def is_mapped(self, window):
        return window.get_attributes().map_state == X.IsViewable

    def request_close(self, window):
        """What a window manager sends when the user clicks the close button."""
        event = protocol.event.ClientMessage(
            window=window, client_type=self._protocols,
            data=(32, [self._delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        # A round trip: the server has taken the event before this returns.
        self._display.sync()

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self._display.sync()

    def luminance(self, window):
        """The mean brightness of the window's pixels, 0 (black) to 255 (white)."""
        geometry = window.get_geometry()
        image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        # Every 7th pixel is plenty for a mean; blue, green, red, spare.
        blue, green, red = data[0::28], data[1::28], data[2::28]
        count = len(blue)
        return (0.299 * sum(red) + 0.587 * sum(green) + 0.114 * sum(blue)) / count

    def screenshot_png(self):
        geometry = self._root.get_geometry()
        width, height = geometry.width, geometry.height
        image = self._root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = len(data) // height
        rows = bytearray()
        for y in range(height):
            # Xvfb's 24-bit screens hold blue, green, red and a spare byte.
            line = data[y * stride:y * stride + width * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows += b"\x00" + rgb
        return _png(width, height, bytes(rows))


def _png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6))
            + chunk(b"IEND", b""))
