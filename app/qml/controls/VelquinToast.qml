import QtQuick
import Velquin

// One notice: the message centred in a bordered surface box with the small
// shadow. It fades in rising from 8 px below its place and takes no input.
Item {
    id: toast

    required property string message
    property real maxWidth: 400

    objectName: "toast"

    implicitWidth: Math.min(label.implicitWidth + 32, maxWidth)
    implicitHeight: label.implicitHeight + 24
    width: implicitWidth
    height: implicitHeight
    opacity: 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    transform: Translate {
        id: rise
        y: 8
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: toast
            property: "opacity"
            to: 1
            duration: 240
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: rise
            property: "y"
            to: 0
            duration: 240
            easing.type: Easing.OutCubic
        }
    }

    Shadow {
        box: frame
        radius: 10
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    VelquinLabel {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: toast.message
        textStyle: VelquinText.sm
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
