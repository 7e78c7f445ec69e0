import QtQuick
import Velquin
import Velquin.Controls

// One sidebar entry: icon and label in a rounded row; the current one on
// the highlight with the accent colour and a heavier label.
PressableTab {
    id: item

    property string glyph

    implicitHeight: 48

    background: Rectangle {
        radius: 10
        color: item.current ? Theme.scheme.accentSoft
                            : item.hovered ? Theme.scheme.border : "transparent"
        border.width: item.visualFocus ? 2 : 0
        border.color: Theme.scheme.focusRing
    }

    contentItem: Row {
        leftPadding: 14
        spacing: 12

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.glyph
            width: 18
            height: width
            color: item.current ? Theme.scheme.accent : Theme.scheme.textMuted
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            color: item.current ? Theme.scheme.accent : Theme.scheme.textSecondary
            font.family: "Velquin Manrope"
            font.pixelSize: 14
            font.weight: item.current ? Font.Bold : Font.Medium
        }
    }
}
