pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// Every device signed in to the account, with its status and a menu to
// rename it or, for other devices, sign it out or clear it. Refreshed
// quietly while shown.
SubScaffold {
    id: screen

    title: app.text.pick("我的设备", "My devices")

    Component.onCompleted: app.devices.shown = true
    Component.onDestruction: app.devices.shown = false

    BusyIndicator {
        anchors.centerIn: parent
        visible: screen.app.devices.status === DevicesView.Loading
        running: visible && Window.window !== null && Window.window.visible
        Accessible.name: screen.app.text.pick("加载中", "Loading")
    }

    VelquinLabel {
        anchors.centerIn: parent
        visible: screen.app.devices.status === DevicesView.Failed
        text: screen.app.text.pick("加载失败,请重试", "Failed to load, retry")
        color: Theme.scheme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    PageColumn {
        anchors.fill: parent
        visible: screen.app.devices.status === DevicesView.Loaded

        VelquinLabel {
            width: parent.width
            text: screen.app.text.pick("同一时间最多 3 台设备在线", "At most 3 devices can be online at the same time")
            textStyle: VelquinText.caption
            color: Theme.scheme.textMuted
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        VelquinLabel {
            visible: list.count === 0
            text: screen.app.text.pick("暂无已登录设备", "No devices yet")
            color: Theme.scheme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListCard {
            width: parent.width
            visible: list.count > 0

            Repeater {
                id: list
                model: screen.app.devices.model

                delegate: DeviceRowItem {
                    app: screen.app
                    onRenameAsked: (uuid, name) => renameDialog.ask(uuid, name)
                    onConfirmAsked: (uuid, clear) => confirmDialog.ask(uuid, clear)
                }
            }
        }
    }

    RenameDialog {
        id: renameDialog
        app: screen.app
        onAccepted: screen.app.devices.rename(uuid, typed)
    }

    ConfirmDialog {
        id: confirmDialog
        app: screen.app
        onConfirmed: (uuid, clear) => clear ? screen.app.devices.clear(uuid)
                                            : screen.app.devices.forceLogout(uuid)
    }
}
