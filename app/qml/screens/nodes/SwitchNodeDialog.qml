import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// The question before switching node while connected. Cancel answers no,
// Switch answers yes; Esc or a press outside dismisses it, which changes
// nothing. Switching drops the link, so Cancel has the keyboard and Enter
// alone changes nothing. A dialog, so that a screen reader hears its title.
Dialog {
    id: dialog

    required property ViewProviders app

    title: app.nodes.confirmTitle
    header: null
    footer: null

    anchors.centerIn: parent
    width: Math.min(360, (dialog.parent ? dialog.parent.width : 360) - 40)
    modal: true
    focus: true
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: app.nodes.confirming
    onClosed: if (app.nodes.confirming) app.nodes.answerSwitch(false)
    onOpened: cancelButton.forceActiveFocus()

    background: Rectangle {
        radius: 14
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    Column {
        width: dialog.availableWidth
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
            text: dialog.app.text.pick("当前连接将断开并重连到该节点。",
                                       "This disconnects the current link and reconnects to this node.")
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
            x: parent.width - width
            spacing: 4

            DialogButton {
                id: cancelButton

                text: dialog.app.text.pick("取消", "Cancel")
                color: Theme.scheme.textSecondary
                KeyNavigation.right: switchButton
                onClicked: dialog.app.nodes.answerSwitch(false)
            }

            DialogButton {
                id: switchButton

                text: dialog.app.text.pick("切换", "Switch")
                color: Theme.scheme.danger
                strong: true
                onClicked: dialog.app.nodes.answerSwitch(true)
            }
        }
    }
}
