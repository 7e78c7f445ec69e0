pragma ComponentBehavior: Bound

import QtQuick
import Velquin

// Draws every toast the app asks for, each for the toast center's duration,
// 28 above the window's bottom and centred right of the desktop sidebar.
// Later toasts are drawn over earlier ones; none takes input.
Item {
    id: host

    required property ViewProviders app

    Connections {
        target: host.app.toast
        function onShown(text: string) {
            toast.createObject(band, { text: text });
        }
    }

    Item {
        id: band

        anchors.fill: parent
        anchors.leftMargin: host.app.layout.sidebarWidth
        anchors.bottomMargin: 28
    }

    Component {
        id: toast

        Rectangle {
            id: box

            required property string text
            // Rises into place as it fades in.
            property real rise: 0

            objectName: "toast"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height + rise
            width: Math.min(message.implicitWidth + 36, Math.max(0, host.width * 0.8 - host.app.layout.sidebarWidth))
            height: message.implicitHeight + 24
            radius: 10
            color: Theme.scheme.surface
            border.width: 1
            border.color: Theme.scheme.border
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text

            Text {
                id: message

                anchors.fill: parent
                anchors.margins: 12
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                text: box.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.scheme.text
                font.family: "Manrope"
                font.weight: Font.DemiBold
                font.pixelSize: 14
            }

            ParallelAnimation {
                running: true

                NumberAnimation {
                    target: box
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 240
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: box
                    property: "rise"
                    from: 8
                    to: 0
                    duration: 240
                    easing.type: Easing.OutCubic
                }
            }

            Timer {
                running: true
                interval: host.app.toast.duration
                onTriggered: box.destroy()
            }
        }
    }
}
