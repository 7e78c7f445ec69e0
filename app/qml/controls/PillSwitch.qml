pragma ComponentBehavior: Bound
import QtQuick
import Velquin

// Two choices in a pill track, the current one filled. A press reports
// which one it was (true: the first), also when it is current already. The
// segments are radio buttons, so screen readers hear which one is current;
// the owner decides that, a press does not.
Rectangle {
    id: track

    property bool first: true
    property string firstText
    property string secondText
    property real labelSize: 12
    signal chose(bool isFirst)

    component Segment: RoleButton {
        id: segment

        required property bool isFirst
        readonly property bool current: track.first === isFirst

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
        Accessible.onPressAction: track.chose(isFirst)
        Keys.onReturnPressed: track.chose(isFirst)
        Keys.onEnterPressed: track.chose(isFirst)
        onClicked: track.chose(isFirst)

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
            isFirst: true
            text: track.firstText
        }
        Segment {
            isFirst: false
            text: track.secondText
        }
    }
}
