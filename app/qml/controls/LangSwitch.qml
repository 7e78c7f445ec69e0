pragma ComponentBehavior: Bound
import QtQuick
import Velquin

// The language control: "中文" then "EN" in a pill track, the current one
// filled. A press reports its language, also when it is current already.
// The segments are radio buttons, so screen readers hear which one is
// current; the owner decides that, a press does not.
Rectangle {
    id: track

    property bool zh: true
    property real labelSize: 12
    signal picked(bool zh)

    component Segment: RoleButton {
        id: segment

        required property bool forZh
        readonly property bool current: track.zh === forZh

        kind: RoleButton.RadioButton
        checkable: true
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        autoExclusive: false
        checked: current
        onToggled: checked = Qt.binding(() => segment.current)
        focusPolicy: Qt.StrongFocus
        leftPadding: 12
        rightPadding: 12
        topPadding: 5
        bottomPadding: 5
        Accessible.name: text
        Accessible.onPressAction: track.picked(forZh)
        Keys.onReturnPressed: track.picked(forZh)
        Keys.onEnterPressed: track.picked(forZh)
        onClicked: track.picked(forZh)

        background: Rectangle {
            radius: height / 2
            color: segment.current ? Theme.scheme.accent : "transparent"

            FocusRing {
                visible: segment.visualFocus
                controlRadius: parent.radius
            }
        }

        contentItem: VelquinLabel {
            text: segment.text
            color: segment.current ? Theme.scheme.onAccent : Theme.scheme.textMuted
            font.pixelSize: track.labelSize
            font.weight: Font.Bold
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1
            horizontalAlignment: Text.AlignHCenter
        }
    }

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: height / 2
    color: Theme.scheme.bgSubtle
    Accessible.role: Accessible.Grouping

    Row {
        id: segments
        anchors.centerIn: parent
        spacing: 2

        Segment {
            forZh: true
            text: "中文"
        }
        Segment {
            forZh: false
            text: "EN"
        }
    }
}
