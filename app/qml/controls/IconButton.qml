import QtQuick
import Velquin

// A round button that shows one icon; its accessible name says what it does.
Pressable {
    id: control

    property string glyph
    property color iconColor: Theme.scheme.text
    property real iconSize: 18

    implicitWidth: 36
    implicitHeight: 36

    background: Rectangle {
        radius: width / 2
        color: control.down ? Theme.scheme.border
                            : control.hovered ? Theme.scheme.bgSubtle : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.scheme.focusRing
    }

    contentItem: Item {
        Glyph {
            anchors.centerIn: parent
            name: control.glyph
            size: control.iconSize
            color: control.iconColor
        }
    }
}
