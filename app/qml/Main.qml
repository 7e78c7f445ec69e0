import QtQuick

// The main window. Its content is the plain root view until the root flow exists.
Window {
    id: root

    required property QtObject providers

    visible: false
    color: "#F5F7FA"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/assets/tray_icon.png"
            sourceSize: Qt.size(96, 96)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "岚蜥 Velquin"
            font.family: "Noto Sans CJK SC"
            font.pixelSize: 28
            color: "#1A2233"
        }
    }
}
