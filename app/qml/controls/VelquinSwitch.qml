import QtQuick
import Velquin

// A 46 x 28 toggle that keeps no state: the owner passes `on` and gets the
// negated value from `switched` on a press. The knob and the track's colour
// move over 220 ms. A check box to screen readers, because Qt 6.4's
// controls put their own role and checked state over Accessible's when a
// screen reader starts; a press leaves its state alone.
RoleButton {
    id: control

    property bool on: false
    signal switched(bool on)

    kind: RoleButton.CheckBox
    checkable: true
    checked: on
    onToggled: checked = Qt.binding(() => control.on)

    // 0 off .. 1 on, animated; position and colour follow it.
    property real level: on ? 1 : 0
    Behavior on level {
        NumberAnimation {
            duration: 220
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1]
        }
    }

    implicitWidth: 46
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: switched(!on)
    Accessible.onToggleAction: switched(!on)
    Keys.onReturnPressed: switched(!on)
    Keys.onEnterPressed: switched(!on)
    onClicked: switched(!on)

    background: Rectangle {
        radius: height / 2
        color: Theme.scheme.borderStrong

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.scheme.accent
            opacity: control.level
        }

        FocusRing {
            visible: control.visualFocus
            controlRadius: parent.radius
        }
    }

    contentItem: Item {
        Rectangle {
            x: 3 + 18 * control.level
            y: 3
            width: 22
            height: 22
            radius: 11
            color: "white"
        }
    }
    padding: 0
}
