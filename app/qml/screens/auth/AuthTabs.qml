pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The two tabs of the sign-in card: two halves of a subtle track with an
// accent pill that slides under the selected one.
Rectangle {
    id: tabs

    required property ViewProviders app

    implicitHeight: 44
    radius: height / 2
    color: Theme.scheme.bgSubtle
    Accessible.role: Accessible.PageTabList
    Accessible.name: app.text.pick("登录或注册", "Log in or sign up")

    Rectangle {
        x: 4 + (tabs.app.auth.signUpTab ? (tabs.width - 8) / 2 : 0)
        y: 4
        width: (tabs.width - 8) / 2
        height: tabs.height - 8
        radius: height / 2
        color: Theme.scheme.accent
        Behavior on x { NumberAnimation { duration: 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1.0, 0.36, 1.0, 1, 1] } }
    }

    Row {
        anchors.fill: parent
        anchors.margins: 4

        Repeater {
            model: [
                { signUp: false, label: tabs.app.text.pick("登录", "Log in") },
                { signUp: true, label: tabs.app.text.pick("注册", "Sign up") }
            ]

            // The form decides the selection; a press only asks for it.
            delegate: PressableTab {
                id: tab

                required property var modelData

                objectName: modelData.signUp ? "signUpTab" : "logInTab"
                width: (tabs.width - 8) / 2
                height: tabs.height - 8
                text: modelData.label
                current: tabs.app.auth.signUpTab === modelData.signUp
                onClicked: tabs.app.auth.selectTab(modelData.signUp)

                background: FocusRing {
                    visible: tab.visualFocus
                    controlRadius: tab.height / 2
                }

                contentItem: VelquinLabel {
                    text: tab.text
                    color: tab.current ? Theme.scheme.onAccent : Theme.scheme.textMuted
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
