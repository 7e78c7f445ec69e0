import QtQuick
import QtQuick.Templates as T
import Velquin

// A dialog's text button: no fill, the label in its own colour ("Later" in
// the secondary text colour, the action in bold accent or danger), a soft
// wash on hover and press, and the focus ring. Enter presses the button that
// has the keyboard.
T.AbstractButton {
    id: control

    property color color: Theme.scheme.accent
    property bool strong: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitHeight: 40
    implicitWidth: implicitContentWidth + 28
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: control.color
            opacity: control.pressed ? 0.14 : control.hovered ? 0.07 : 0
        }

        FocusRing {
            visible: control.visualFocus
            controlRadius: 10
        }
    }

    contentItem: VelquinLabel {
        text: control.text
        color: control.color
        font.pixelSize: 15
        font.weight: control.strong ? Font.Bold : Font.Medium
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
