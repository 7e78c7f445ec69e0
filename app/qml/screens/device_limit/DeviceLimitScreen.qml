pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// Shown while the account has more devices than its plan allows: remove one,
// remove the least recently used, or sign out. The view (app.deviceLimit)
// clears the notice once the account fits, and the root flow moves on.
Rectangle {
    id: screen

    required property ViewProviders app
    readonly property DeviceLimitView view: app.deviceLimit

    color: Theme.scheme.bg
    Component.onCompleted: view.open()
    Component.onDestruction: view.close()

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 40
        anchors.bottomMargin: 24
        width: Math.min(460, parent.width - 40)
        spacing: 14

        // In a layout the icon's own size would win over width and height.
        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            name: "monitor-smartphone"
            color: Theme.scheme.accent
        }

        VelquinLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: screen.app.text.pick("设备数已达上限", "Device limit reached")
            textStyle: VelquinText.h2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        VelquinLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: screen.view.message
            textStyle: VelquinText.body
            color: Theme.scheme.textSecondary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        VelquinButton {
            objectName: "removeOldest"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: screen.view.hasOthers
            enabled: !screen.view.removing
            variant: VelquinButton.Variant.Outline
            text: screen.app.text.pick("移除最久未用", "Remove least recently used")
            leftPadding: 44
            implicitWidth: implicitContentWidth + 70
            onClicked: screen.view.removeOldest()

            Icon {
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "history"
                color: Theme.scheme.text
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 6

            ListView {
                id: list

                anchors.fill: parent
                visible: !screen.view.loading
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: screen.view.devices

                delegate: DeviceTile {
                    width: list.width
                    app: screen.app
                    busy: screen.view.removing
                    onRemove: uuid => screen.view.remove(uuid)
                }
            }

            Spinner {
                anchors.centerIn: parent
                visible: screen.view.loading
                size: 28
                Accessible.name: screen.app.text.pick("加载中", "Loading")
            }
        }

        VelquinButton {
            objectName: "signOut"
            Layout.alignment: Qt.AlignHCenter
            variant: VelquinButton.Variant.Ghost
            enabled: !screen.view.removing
            text: screen.app.text.pick("退出登录", "Sign out")
            onClicked: screen.view.signOut()
        }
    }
}
