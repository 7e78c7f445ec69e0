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

            // A long name takes a second line rather than losing its end; the
            // badge goes to the detail line, so it never takes the name's room.
            VelquinLabel {
                Layout.fillWidth: true
                text: row.displayName
                font.pixelSize: 15
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Rectangle {
                    id: badge
                    visible: row.thisDevice
                    Layout.alignment: Qt.AlignTop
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
                VelquinLabel {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: row.detail
                    textStyle: VelquinText.caption
                    color: Theme.scheme.textMuted
                    // When the device was last seen must stay readable.
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
        }

        Row {
            spacing: 6

            // The dot keeps its full 7 px; the halo spreads 3 px around it.
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7

                Rectangle {
                    visible: row.online
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    radius: 6.5
                    color: Qt.alpha(Theme.scheme.success, 0.25)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 3.5
                    color: row.online ? Theme.scheme.success : Theme.scheme.textMuted
                }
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
