import QtQuick
import Velquin

// The node a connection uses, as a round badge with its region code.
Rectangle {
    id: badge

    required property ViewProviders app
    property int size: 20
    property bool highlighted: false

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.scheme.bgSubtle
    border.width: highlighted ? 2 : 0
    border.color: Theme.scheme.accentBorder
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: badge.app.connection.region
        color: Theme.scheme.textMuted
        font.family: "Manrope"
        font.weight: Font.Bold
        font.pixelSize: Math.round(badge.size * 0.36)
    }
}
