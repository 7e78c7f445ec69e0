import QtQuick
import Velquin
import Velquin.Controls

// Shown while the stored sign-in is read: the brand mark at 56, centred.
Rectangle {
    required property ViewProviders app

    color: Theme.scheme.bg
    Accessible.role: Accessible.Graphic
    Accessible.name: app.text.brand

    VelquinMark {
        anchors.centerIn: parent
        size: 56
    }
}
