import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Velquin

// Asks before signing another device out or clearing it; anything but the
// action button answers no. Cancel has the keyboard, so Enter alone never
// removes anything.
Dialog {
    id: dialog

    required property ViewProviders app
    property string uuid
    property bool clear
    property var texts: ({})

    signal confirmed(string uuid, bool clear)

    function ask(deviceUuid: string, isClear: bool) {
        uuid = deviceUuid;
        clear = isClear;
        texts = app.devices.confirmation(deviceUuid, isClear);
        open();
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 48 : 400)
    modal: true
    leftPadding: 20
    rightPadding: 20
    title: texts.title ?? ""
    // Screen readers hear a dialog named by its title: Qt's own, as a
    // popup takes no Accessible.
    onAccepted: confirmed(uuid, clear)
    onOpened: cancelButton.forceActiveFocus()

    background: Rectangle {
        radius: 14
        color: Theme.scheme.surface
        border.color: Theme.scheme.border
    }

    header: RowLayout {
        spacing: 12

        Rectangle {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            width: 36
            height: 36
            radius: 18
            color: Theme.scheme.dangerSoft

            Icon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: "circle-alert"
                color: Theme.scheme.danger
            }
        }
        VelquinLabel {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            text: dialog.title
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    VelquinLabel {
        width: parent.width
        text: dialog.texts.body ?? ""
        color: Theme.scheme.textSecondary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        DialogButton {
            id: cancelButton

            Layout.bottomMargin: 12
            text: dialog.app.text.pick("取消", "Cancel")
            color: Theme.scheme.textSecondary
            KeyNavigation.right: actionButton
            onClicked: dialog.reject()
        }
        DialogButton {
            id: actionButton

            Layout.rightMargin: 8
            Layout.bottomMargin: 12
            text: dialog.texts.action ?? ""
            color: Theme.scheme.danger
            strong: true
            onClicked: dialog.accept()
        }
    }
}
