import QtQuick
import Velquin

// One notice: the message centred in a box of the page's colours turned
// round, with the middle shadow. It fades in rising from 8 px below its place and takes no input.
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

    // Lifted off whatever lies beneath: the page's colours turned round
    // (dark on a light page, light on a dark one) with the middle shadow, so
    // it never reads as part of the card under it.
    Shadow {
        box: frame
        preset: Shadow.Preset.Md
        radius: 10
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: Theme.scheme.text
    }

    VelquinLabel {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: toast.message
        textStyle: VelquinText.sm
        color: Theme.scheme.bg
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
