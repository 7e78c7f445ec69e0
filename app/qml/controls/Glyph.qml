import QtQuick
import Velquin

// A stand-in for an icon of the app's icon set: a plain outlined shape that
// marks where the icon goes. The name says which icon is meant.
Item {
    id: glyph

    property string name
    property real size: 18
    property color color: Theme.scheme.text

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.centerIn: parent
        width: glyph.size * 0.78
        height: width
        radius: width * 0.3
        color: "transparent"
        border.width: Math.max(1.5, glyph.size / 12)
        border.color: glyph.color
    }
}
