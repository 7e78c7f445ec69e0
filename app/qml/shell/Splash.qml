import QtQuick
import Velquin

// Shown while the stored sign-in is read: the brand mark at 56, centred.
Rectangle {
    color: Theme.scheme.bg
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velquin"

    Rectangle {
        anchors.centerIn: parent
        width: 56
        height: 56
        radius: 14
        color: Theme.scheme.accent
    }
}
