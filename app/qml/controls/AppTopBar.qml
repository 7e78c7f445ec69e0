import QtQuick
import Velquin

// The top bar of the mobile pages: the brand lock-up at the left and an
// optional trailing element (the children) at the right.
Item {
    id: bar

    required property string brand
    default property alias trailing: trailingSlot.data

    implicitHeight: 56

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        // The mark at 24.
        Rectangle {
            width: 24
            height: 24
            radius: 6
            color: Theme.scheme.accent
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            text: bar.brand
            color: Theme.scheme.text
            font.family: "Manrope"
            font.weight: Font.Bold
            font.pixelSize: 20
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Item {
        id: trailingSlot

        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        width: implicitWidth
        height: implicitHeight
    }
}
