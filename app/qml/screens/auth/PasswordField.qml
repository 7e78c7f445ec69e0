import QtQuick
import Velquin
import Velquin.Controls

// The password field of both tabs: hidden characters unless shown, with the
// eye that shows and hides them.
VelquinFieldBox {
    id: field

    required property ViewProviders app
    property alias placeholder: input.placeholderText
    readonly property alias textInput: input

    signal submitted

    label: app.text.pick("密码", "Password")
    leadingIcon: "lock"
    focused: input.activeFocus

    Item {
        width: parent.width
        implicitHeight: input.implicitHeight

        VelquinInput {
            id: input

            objectName: "passwordInput"
            width: parent.width - eye.width - 6
            text: field.app.auth.password
            echoMode: field.app.auth.showPassword ? TextInput.Normal : TextInput.Password
            passwordCharacter: "\u2022"
            Accessible.name: field.label
            onTextEdited: field.app.auth.password = text
            onAccepted: field.submitted()
        }

        Pressable {
            id: eye

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            text: field.app.auth.showPassword ? field.app.text.pick("隐藏密码", "Hide password")
                                              : field.app.text.pick("显示密码", "Show password")
            onClicked: field.app.auth.toggleShowPassword()

            background: FocusRing {
                visible: eye.visualFocus
                controlRadius: 16
            }

            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: field.app.auth.showPassword ? "eye-off" : "eye"
                    color: Theme.scheme.textMuted
                }
            }
        }
    }
}
