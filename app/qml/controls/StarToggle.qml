import QtQuick
import Velquin

// A star that keeps no state: the owner passes `on` and gets the negated
// value from `switched` on a press. A check box underneath, so a screen
// reader hears whether it is on; its owner names it.
RoleButton {
    id: control

    property bool on: false
    signal switched(bool on)

    kind: RoleButton.CheckBox
    checkable: true
    checked: on
    onToggled: checked = Qt.binding(() => control.on)

    implicitWidth: 30
    implicitHeight: 30
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: switched(!on)
    Accessible.onToggleAction: switched(!on)
    Keys.onReturnPressed: switched(!on)
    Keys.onEnterPressed: switched(!on)
    onClicked: switched(!on)

    background: Rectangle {
        radius: 8
        color: control.hovered ? Theme.scheme.bgSubtle : "transparent"

        FocusRing {
            visible: control.visualFocus
            controlRadius: parent.radius
        }
    }

    contentItem: Item {
        LineIcon {
            anchors.centerIn: parent
            name: "star"
            size: 18
            strokeWidth: 1.8
            color: control.on ? Theme.scheme.accent : Theme.scheme.textMuted
            fill: control.on ? Theme.scheme.accent : "transparent"
        }
    }
}
