import QtQuick

// The top bar of the mobile pages: the brand lock-up at the left and an
// optional trailing element (the children) at the right.
Item {
    id: bar

    required property string brand
    default property alias trailing: trailingSlot.data

    implicitHeight: 56

    VelquinBrandLockup {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        name: bar.brand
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
