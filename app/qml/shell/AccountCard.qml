import QtQuick
import Velquin
import Velquin.Controls

// The account card at the foot of the sidebar: a round avatar with a person
// icon, the caption and a chevron; highlighted while the account is shown.
PressableTab {
    id: card

    implicitHeight: 56

    background: Rectangle {
        radius: 12
        color: card.current ? Theme.scheme.accentSoft
                            : card.hovered ? Theme.scheme.border : Theme.scheme.surface
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.scheme.focusRing
                                       : card.current ? Theme.scheme.accentBorder
                                                      : Theme.scheme.border
    }

    Rectangle {
        id: avatar

        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 17
        color: Theme.scheme.accentSoft
        border.width: 1
        border.color: Theme.scheme.accentBorder

        Icon {
            anchors.centerIn: parent
            name: "user"
            width: 16
            height: width
            color: Theme.scheme.accent
        }
    }

    Text {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: chevron.left
        anchors.verticalCenter: parent.verticalCenter
        text: card.text
        elide: Text.ElideRight
        color: card.current ? Theme.scheme.accent : Theme.scheme.text
        font.family: "Velquin Manrope"
        font.pixelSize: 14
        font.weight: card.current ? Font.Bold : Font.DemiBold
    }

    Icon {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-right"
        width: 14
        height: width
        color: Theme.scheme.textMuted
    }
}
