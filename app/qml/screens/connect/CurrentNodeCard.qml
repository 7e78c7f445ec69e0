import QtQuick
import Velquin
import Velquin.Controls

// The node a connection uses, on the mobile connect page; a tap opens the
// nodes view.
Item {
    id: card

    required property ViewProviders app

    signal clicked

    implicitHeight: 72

    Shadow {
        box: frame
        radius: 14
    }

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: 14
        color: press.down ? Theme.scheme.bgSubtle : Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    CountryCode {
        id: flag

        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 38
        highlighted: true
        region: card.app.connection.region
        flag: card.app.connection.flagSource(region, 38)
    }

    Column {
        anchors.left: flag.right
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Row {
            spacing: 6

            VelquinLabel {
                text: card.app.connection.cardTitle
                font.pixelSize: 15
                font.weight: Font.DemiBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
            }

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.app.connection.smartSelect
                width: 14
                height: 14
                name: "activity"
                color: Theme.scheme.accent
            }
        }

        VelquinLabel {
            width: parent.width
            text: card.app.connection.cardSubtitle
            textStyle: VelquinText.caption
            color: Theme.scheme.textMuted
            elide: Text.ElideRight
        }
    }

    Icon {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        name: "chevron-right"
        color: Theme.scheme.textMuted
    }

    // The whole card is the button.
    Pressable {
        id: press

        objectName: "currentNodeCard"
        anchors.fill: parent
        text: card.app.connection.cardTitle + ", " + card.app.connection.cardSubtitle
        onClicked: card.clicked()

        background: FocusRing {
            visible: press.visualFocus
            controlRadius: 14
        }
    }
}
