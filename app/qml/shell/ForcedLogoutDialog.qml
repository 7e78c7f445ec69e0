import QtQuick
import QtQuick.Templates as T
import Velquin
import Velquin.Controls

// Tells the user that another device signed this one out. Neither a press
// beside it nor Esc closes it: only its button, after which the root flow
// signs out. A dialog, so that a screen reader hears its title.
T.Dialog {
    id: dialog

    required property ViewProviders app

    title: app.text.pick("此设备已被强制下线", "This device was signed out")

    anchors.centerIn: parent
    width: Math.min(380, (parent?.width ?? 420) - 40)
    padding: 24
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    modal: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    visible: true
    onOpened: confirm.forceActiveFocus(Qt.TabFocusReason)

    T.Overlay.modal: Rectangle {
        color: Theme.scheme.scrim
    }

    background: Rectangle {
        color: Theme.scheme.surface
        radius: 14
        border.width: 1
        border.color: Theme.scheme.border
    }

    Column {
        id: content

        width: dialog.availableWidth
        spacing: 12

        Text {
            width: parent.width
            text: dialog.title
            wrapMode: Text.Wrap
            color: Theme.scheme.text
            font.family: "Velquin Manrope"
            font.weight: Font.Bold
            font.pixelSize: 18
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            width: parent.width
            text: dialog.app.text.pick("你的账号在其他设备上将此设备强制退出,需要重新登录。",
                                       "Your account signed this device out from another device. Please sign in again.")
            wrapMode: Text.Wrap
            color: Theme.scheme.textSecondary
            font.family: "Velquin Manrope"
            font.pixelSize: 14
            lineHeight: 1.4
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            width: parent.width
            height: 8
        }

        VelquinButton {
            id: confirm

            objectName: "forcedLogoutConfirm"
            anchors.right: parent.right
            text: dialog.app.text.pick("重新登录", "Sign in again")
            onClicked: dialog.app.rootFlow.closeForcedLogoutDialog()
        }
    }
}
