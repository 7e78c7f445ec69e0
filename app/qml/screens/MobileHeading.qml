import QtQuick
import Velquin

// The head of a page in the mobile layout: the brand bar, then the page's title.
Column {
    id: heading

    required property ViewProviders app
    required property string title

    spacing: 4

    Row {
        height: 56
        leftPadding: 20
        spacing: 10

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 6
            color: Theme.scheme.accent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: heading.app.text.brand
            color: Theme.scheme.text
            font.family: "Manrope"
            font.weight: Font.Bold
            font.pixelSize: 20
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Text {
        leftPadding: 20
        text: heading.title
        color: Theme.scheme.text
        font.family: "Sora"
        font.weight: Font.DemiBold
        font.pixelSize: 30
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
