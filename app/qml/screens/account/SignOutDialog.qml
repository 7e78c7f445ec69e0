import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// The question before signing out while a connection is up or being made,
// since signing out ends it. Cancel answers no and has the keyboard, as
// the safe choice; Sign out answers yes; Esc or a press outside dismisses
// it, which changes nothing. A dialog, so that a screen reader hears its
// title.
Dialog {
    id: dialog

    required property ViewProviders app

    title: app.text.pick("退出登录？", "Sign out?")
    header: null
    footer: null

    anchors.centerIn: parent
    width: Math.min(360, (dialog.parent ? dialog.parent.width : 360) - 40)
    modal: true
    focus: true
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: app.account.confirmingSignOut
    onClosed: if (app.account.confirmingSignOut) app.account.answerSignOut(false)
    onOpened: cancelButton.forceActiveFocus()

    background: Rectangle {
        radius: 14
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    Column {
        width: parent.width
        spacing: 10

        Text {
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.scheme.text
            font.family: "Velquin Manrope"
            font.weight: Font.Bold
            font.pixelSize: 17
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            width: parent.width
            text: dialog.app.text.pick("退出登录会断开当前的连接。",
                                       "Signing out ends the current connection.")
            wrapMode: Text.Wrap
            color: Theme.scheme.textSecondary
            font.family: "Velquin Manrope"
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            width: 1
            height: 8
        }

        Row {
            anchors.right: parent.right
            spacing: 10

            VelquinButton {
                id: cancelButton

                text: dialog.app.text.pick("取消", "Cancel")
                variant: VelquinButton.Variant.Outline
                KeyNavigation.right: signOutButton
                onClicked: dialog.app.account.answerSignOut(false)
            }

            VelquinButton {
                id: signOutButton

                text: dialog.app.text.pick("退出登录", "Sign out")
                variant: VelquinButton.Variant.Danger
                KeyNavigation.left: cancelButton
                onClicked: dialog.app.account.answerSignOut(true)
            }
        }
    }
}
