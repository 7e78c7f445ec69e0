pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// Draws the app's toasts over the window: all at the same place, the later
// on top, 28 px above the bottom edge (and above bottomInset, the mobile tab
// bar, so a toast never sits on content) and centred in the band right of the
// inset (the sidebar's width on desktop, 0 on mobile). It takes no input, so
// clicks reach the controls beneath.
Item {
    id: host

    required property ToastCenter center
    property real inset: 0
    property real bottomInset: 0

    Repeater {
        model: host.center

        delegate: VelquinToast {
            objectName: "toast"
            required property string text

            message: text
            maxWidth: host.center.maxWidth(host.width, host.inset)
            x: host.center.left(host.width, host.inset, width)
            y: host.height - host.bottomInset - 28 - height
        }
    }
}
