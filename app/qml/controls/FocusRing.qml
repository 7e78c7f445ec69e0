import QtQuick
import Velquin

// The keyboard focus mark around a control: an accent outline 3 px outside it.
Rectangle {
    property real controlRadius: 0

    anchors.fill: parent
    anchors.margins: -3
    radius: controlRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.scheme.accent
    Accessible.ignored: true
}
