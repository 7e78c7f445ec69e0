pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The card's full-width primary button, with a soft accent glow below it
// while it can be used: three static layers, no blur per frame.
Item {
    id: action

    property alias text: button.text
    property alias busy: button.busy
    readonly property alias button: button

    signal clicked

    implicitHeight: button.implicitHeight
    Accessible.ignored: true

    Repeater {
        model: 3

        delegate: Rectangle {
            required property int index

            visible: action.button.enabled
            x: 10 - index * 3
            y: 8 - index * 2
            width: action.width - x * 2
            height: action.height
            radius: height / 2
            color: Theme.scheme.accent
            opacity: 0.07
        }
    }

    VelquinButton {
        id: button

        width: parent.width
        onClicked: action.clicked()
    }
}
