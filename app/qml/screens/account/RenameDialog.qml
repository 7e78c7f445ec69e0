import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Velquin
import Velquin.Controls

// Asks for a device's new name, at most 64 characters; Enter saves.
Dialog {
    id: dialog

    required property ViewProviders app
    property string uuid
    readonly property string typed: field.text

    function ask(deviceUuid: string, current: string) {
        uuid = deviceUuid;
        field.text = current;
        open();
        field.forceActiveFocus();
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, parent ? parent.width - 48 : 360)
    modal: true
    title: app.text.pick("重命名", "Rename")
    // Screen readers hear a dialog named by its title: Qt's own, as a
    // popup takes no Accessible.

    background: Rectangle {
        radius: 14
        color: Theme.scheme.surface
        border.color: Theme.scheme.border
    }
    header: VelquinLabel {
        padding: 20
        bottomPadding: 0
        text: dialog.title
        textStyle: VelquinText.h3
    }

    VelquinFieldBox {
        width: parent.width
        focused: field.activeFocus

        VelquinInput {
            id: field
            maximumLength: 64
            placeholderText: dialog.app.text.pick("设备名称", "Device name")
            Accessible.name: placeholderText
            onAccepted: dialog.accept()
        }
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        DialogButton {
            Layout.bottomMargin: 12
            text: dialog.app.text.pick("取消", "Cancel")
            color: Theme.scheme.textSecondary
            onClicked: dialog.reject()
        }
        DialogButton {
            Layout.rightMargin: 8
            Layout.bottomMargin: 12
            text: dialog.app.text.pick("保存", "Save")
            strong: true
            onClicked: dialog.accept()
        }
    }
}
