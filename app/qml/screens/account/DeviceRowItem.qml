import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// One device: icon, name with the "this device" badge, the detail line, the
// online status and the row's menu.
CardRow {
    id: row

    required property ViewProviders app
    required property string uuid
    required property string displayName
    required property string name
    required property bool thisDevice
    required property bool computer
    required property bool online
    required property string detail
    required property string statusText
    required property var menu

    signal renameAsked(string uuid, string name)
    signal confirmAsked(string uuid, bool clear)

    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    Accessible.name: displayName + (thisDevice ? ", " + badgeText.text : "") + ", " + statusText
                     + ", " + detail

    RowLayout {
        id: content
        x: row.leftPadding
        y: row.topPadding
        width: row.availableWidth
        spacing: 12

        IconBox {
            name: row.computer ? "laptop" : "smartphone"
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                VelquinLabel {
                    Layout.fillWidth: true
                    text: row.displayName
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: badge
                    visible: row.thisDevice
                    implicitWidth: badgeText.implicitWidth + 14
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: height / 2
                    color: Theme.scheme.accentSoft

                    VelquinLabel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: row.app.text.pick("本机", "This device")
                        textStyle: VelquinText.caption
                        color: Theme.scheme.accent
                    }
                }
            }

            VelquinLabel {
                Layout.fillWidth: true
                text: row.detail
                textStyle: VelquinText.caption
                color: Theme.scheme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: row.online ? Theme.scheme.success : Theme.scheme.textMuted
                border.width: row.online ? 3 : 0
                border.color: Qt.alpha(Theme.scheme.success, 0.25)
            }
            VelquinLabel {
                text: row.statusText
                textStyle: VelquinText.caption
                color: row.online ? Theme.scheme.success : Theme.scheme.textMuted
            }
        }

        // This device can only be renamed; the entries' texts come from the row.
        // Each button tells a screen reader whose menu it opens.
        AdaptiveMenuButton {
            visible: row.thisDevice
            app: row.app
            iconColor: Theme.scheme.textMuted
            Accessible.description: row.displayName

            AdaptiveMenuItem {
                icon: "pencil"
                label: row.menu[0].label
                onTriggered: row.renameAsked(row.uuid, row.name)
            }
        }
        AdaptiveMenuButton {
            visible: !row.thisDevice
            app: row.app
            iconColor: Theme.scheme.textMuted
            Accessible.description: row.displayName

            AdaptiveMenuItem {
                icon: "pencil"
                label: row.menu[0].label
                onTriggered: row.renameAsked(row.uuid, row.name)
            }
            AdaptiveMenuItem {
                icon: "log-out"
                label: row.menu.length > 1 ? row.menu[1].label : ""
                onTriggered: row.confirmAsked(row.uuid, false)
            }
            AdaptiveMenuItem {
                icon: "trash-2"
                destructive: true
                label: row.menu.length > 2 ? row.menu[2].label : ""
                onTriggered: row.confirmAsked(row.uuid, true)
            }
        }
    }
}
