import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// One device of the device-limit screen: its platform, name and status, and
// at the right "This device", a spinner while it is being removed, or
// "Remove".
Rectangle {
    id: tile

    required property ViewProviders app
    required property string uuid
    required property string name
    required property string status
    required property bool online
    required property string icon
    required property bool isLocal
    required property bool isRemoving
    // Some removal runs: every "Remove" waits for it.
    property bool busy: false

    signal remove(string uuid)

    implicitHeight: 64
    radius: 14
    Accessible.role: Accessible.ListItem
    Accessible.name: name + ", " + status + (isLocal ? ", " + localLabel.text : "")
    color: Theme.scheme.surface
    border.width: 1
    border.color: Theme.scheme.border

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Rectangle {
            width: 36
            height: 36
            radius: 8
            color: Theme.scheme.bgSubtle

            Icon {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: tile.icon
                color: Theme.scheme.textSecondary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            VelquinLabel {
                Layout.fillWidth: true
                text: tile.name
                font.pixelSize: 15
                font.weight: Font.DemiBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
                elide: Text.ElideRight
            }

            VelquinLabel {
                Layout.fillWidth: true
                text: tile.status
                textStyle: VelquinText.caption
                color: tile.online ? Theme.scheme.success : Theme.scheme.textMuted
                elide: Text.ElideRight
            }
        }

        Rectangle {
            visible: tile.isLocal
            implicitWidth: localLabel.implicitWidth + 20
            implicitHeight: 24
            radius: 12
            color: Theme.scheme.accentSoft

            VelquinLabel {
                id: localLabel

                anchors.centerIn: parent
                text: tile.app.text.pick("本机", "This device")
                textStyle: VelquinText.caption
                font.weight: Font.Bold
                color: Theme.scheme.accent
            }
        }

        Spinner {
            visible: tile.isRemoving
            size: 20
            color: Theme.scheme.danger
            Accessible.name: tile.app.text.pick("正在移除", "Removing")
        }

        Pressable {
            id: removeButton

            objectName: "removeDevice"
            visible: !tile.isLocal && !tile.isRemoving
            enabled: !tile.busy
            implicitWidth: implicitContentWidth + 16
            implicitHeight: 32
            opacity: enabled ? 1 : 0.45
            text: tile.app.text.pick("移除", "Remove")
            Accessible.name: text + " " + tile.name
            onClicked: tile.remove(tile.uuid)

            background: FocusRing {
                visible: removeButton.visualFocus
                controlRadius: 8
            }

            contentItem: VelquinLabel {
                text: removeButton.text
                color: Theme.scheme.danger
                font.pixelSize: 14
                font.weight: Font.DemiBold
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
