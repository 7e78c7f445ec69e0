import QtQuick
import Velquin
import Velquin.Controls

// The desktop content's top bar, 52 high over a hairline: a back arrow when
// the destination has a way back, the title, the connection indicator and
// the appearance switch.
Rectangle {
    id: bar

    required property ViewProviders app

    implicitHeight: 52
    color: Theme.scheme.bg

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.scheme.border
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        IconButton {
            objectName: "backButton"
            visible: bar.app.nav.hasBack
            glyph: "arrow-left"
            text: bar.app.text.pick("返回", "Back")
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.app.nav.back()
        }

        Text {
            objectName: "topBarTitle"
            leftPadding: bar.app.nav.hasBack ? 0 : 8
            anchors.verticalCenter: parent.verticalCenter
            text: bar.app.nav.title
            color: Theme.scheme.text
            font.family: "Velquin Manrope"
            font.weight: Font.Bold
            font.pixelSize: 17
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Text {
            objectName: "connectionIndicator"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.app.indicator.text
            textFormat: Text.PlainText
            color: bar.app.indicator.on ? Theme.scheme.accent : Theme.scheme.textMuted
            font.family: "Velquin Mono"
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: bar.app.indicator.accessibleName
        }

        IconButton {
            objectName: "themeSwitch"
            anchors.verticalCenter: parent.verticalCenter
            glyph: Theme.dark ? "sun" : "moon"
            text: Theme.dark ? bar.app.text.pick("切换到浅色外观", "Switch to light appearance")
                             : bar.app.text.pick("切换到深色外观", "Switch to dark appearance")
            onClicked: bar.app.theme.toggle()
        }
    }
}
