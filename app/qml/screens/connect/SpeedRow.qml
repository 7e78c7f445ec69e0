import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// Download, upload and latency while connected: three equal tiles. The tiles
// stay; only their figures change each second. The row keeps its room while
// hidden and fades in and out, so the page around it never moves.
Item {
    id: room

    required property ViewProviders app
    property bool shown: false

    component SpeedTile: Item {
        id: tile

        required property string icon
        required property string label
        required property string value
        required property string unit

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 76
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value + " " + unit

        Shadow {
            box: card
            radius: 14
        }

        Rectangle {
            id: card

            anchors.fill: parent
            radius: 14
            color: Theme.scheme.surface
            border.width: 1
            border.color: Theme.scheme.border

            Column {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Row {
                    spacing: 6

                    Icon {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: tile.icon
                        color: Theme.scheme.accent
                    }

                    VelquinLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: VelquinText.caption
                        text: tile.label
                        color: Theme.scheme.textMuted
                    }
                }

                Row {
                    spacing: 4

                    Text {
                        id: figure

                        text: tile.value
                        color: Theme.scheme.text
                        font.family: "Velquin Mono"
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                    }

                    Text {
                        anchors.baseline: figure.baseline
                        text: tile.unit
                        color: Theme.scheme.textMuted
                        font.family: "Velquin Mono"
                        font.pixelSize: 11
                    }
                }
            }
        }
    }

    implicitHeight: row.implicitHeight

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10
        opacity: room.shown ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        SpeedTile {
            icon: "arrow-down"
            label: room.app.text.pick("下载", "Down")
            value: room.app.connection.downValue
            unit: room.app.connection.downUnit
        }

        SpeedTile {
            icon: "arrow-up"
            label: room.app.text.pick("上传", "Up")
            value: room.app.connection.upValue
            unit: room.app.connection.upUnit
        }

        SpeedTile {
            icon: "activity"
            label: room.app.text.pick("延迟", "Ping")
            value: room.app.connection.pingValue
            unit: "ms"
        }
    }
}
