import QtQuick
import Velquin
import Velquin.Controls

// The node a connection uses, on the desktop connect page: not tappable.
Rectangle {
    id: pill

    required property ViewProviders app

    implicitWidth: content.implicitWidth + 28
    implicitHeight: 36
    radius: height / 2
    color: Theme.scheme.surface
    border.width: 1
    border.color: Theme.scheme.border
    Accessible.role: Accessible.StaticText
    Accessible.name: pill.app.connection.pillText

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 8

        CountryCode {
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            region: pill.app.connection.region
            flag: pill.app.connection.flagSource(region, 20)
        }

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.app.connection.smartSelect
            width: 14
            height: 14
            name: "activity"
            color: Theme.scheme.accent
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter

            VelquinLabel {
                text: pill.app.connection.pillNode + " · "
                textStyle: VelquinText.sm
                font.weight: Font.DemiBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
                elide: Text.ElideRight
            }

            // An unknown latency ("—") is muted.
            VelquinLabel {
                text: pill.app.connection.pingLabel
                textStyle: VelquinText.sm
                font.weight: Font.DemiBold
                color: pill.app.connection.latencyKnown ? Theme.scheme.text : Theme.scheme.textMuted
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
            }
        }
    }
}
