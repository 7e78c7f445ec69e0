import QtQuick
import Velquin

// The frame of a sub-screen. Embedded in the desktop shell it is only its
// body; pushed on the mobile layout it has a back button and a title.
Item {
    id: scaffold

    required property ViewProviders app
    required property bool embedded
    required property string title
    default property alias body: content.data

    Rectangle {
        anchors.fill: parent
        visible: !scaffold.embedded
        color: Theme.scheme.bg
    }

    Row {
        id: header
        visible: !scaffold.embedded
        height: scaffold.embedded ? 0 : 56
        x: 8
        spacing: 4

        IconButton {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "arrow-left"
            Accessible.name: scaffold.app.text.pick("返回", "Back")
            onClicked: scaffold.app.nav.pop()
        }
        VelquinLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: scaffold.title
            font.pixelSize: 20
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.topMargin: header.height
    }
}
