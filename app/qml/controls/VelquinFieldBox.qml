import QtQuick
import QtQuick.Layouts
import Velquin

// The frame around a text input: an optional label above, then a box of
// corner radius 10 holding an optional leading icon and the input, which
// alone sets the box's height. Bordered, the box has a 1.5 px outline,
// accent while focused, and a focus halo; both fade over 160 ms.
Column {
    id: box

    property string label
    property string leadingIcon
    property bool focused: false
    property bool bordered: true
    property color fill: Theme.scheme.surface
    property real inset: 14
    // The input, usually a VelquinInput.
    default property alias input: slot.data

    // 0 unfocused .. 1 focused, animated; the colours follow it.
    property real focusLevel: focused && bordered ? 1 : 0
    Behavior on focusLevel { NumberAnimation { duration: 160 } }

    spacing: 6

    VelquinLabel {
        visible: box.label.length > 0
        text: box.label
        color: Theme.scheme.textSecondary
        font.pixelSize: 12
        font.weight: Font.DemiBold
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
    }

    Item {
        width: box.width
        implicitHeight: slot.childrenRect.height

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 13
            color: Theme.scheme.focusRing
            opacity: box.focusLevel
            visible: opacity > 0
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: box.fill
            border.width: box.bordered ? 1.5 : 0
            border.color: Theme.scheme.borderStrong
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 1.5
            border.color: Theme.scheme.accent
            opacity: box.focusLevel
            visible: opacity > 0
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: box.inset
            anchors.rightMargin: box.inset
            spacing: 10

            Icon {
                visible: box.leadingIcon.length > 0
                name: box.leadingIcon
                color: Theme.scheme.textMuted
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
            }

            Item {
                id: slot
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
