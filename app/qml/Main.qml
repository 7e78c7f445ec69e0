import QtQuick

// The main window. Its content is the plain root view until the root flow exists.
Window {
    id: root

    required property QtObject providers

    visible: false
    color: "#F5F7FA"

    // The logo alone: the window's title carries the name, and the first
    // frame does not wait for the CJK font.
    Image {
        anchors.centerIn: parent
        asynchronous: true
        source: "qrc:/assets/tray_icon.png"
        sourceSize.width: 96
        sourceSize.height: 96
    }
}
