import QtQuick
import Velquin

// The flag badge: a square with corners of radius 10. A known region shows
// its pre-rendered flag (already rounded) inside a hairline, so a white field
// (Japan, Singapore) keeps its edge on a white card, with a 2-pixel accent
// ring instead when highlighted; any other region shows its text as stored.
Item {
    id: badge

    required property string region
    // The flag image for this size, or "" when the region has none.
    required property string flag
    property bool highlighted: false
    property real size: 38

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        visible: badge.flag !== ""
        source: badge.flag
        sourceSize.width: badge.size
        sourceSize.height: badge.size
        asynchronous: false
        smooth: true
    }

    Rectangle {
        anchors.fill: parent
        visible: badge.flag === ""
        radius: Math.min(10, badge.size / 2)
        color: badge.highlighted ? Theme.scheme.accent : Theme.scheme.bgSubtle

        Text {
            anchors.centerIn: parent
            text: badge.region
            textFormat: Text.PlainText
            color: badge.highlighted ? "white" : Theme.scheme.textMuted
            font.family: "Velquin Mono"
            font.weight: Font.DemiBold
            font.pixelSize: Math.max(1, badge.size * 0.31)
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: badge.flag !== ""
        radius: Math.min(10, badge.size / 2)
        color: "transparent"
        border.width: badge.highlighted ? 2 : 1
        border.color: badge.highlighted ? Theme.scheme.accent : Theme.scheme.borderStrong
    }
}
