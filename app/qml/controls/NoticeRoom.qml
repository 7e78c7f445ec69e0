import QtQuick
import QtQuick.Layouts

// Room in a column for a notice that comes and goes (an error banner, a
// message, a cancel). It opens to the notice's height below a gap while the
// notice fades in, so what stands under it slides instead of jumping; closed
// it takes no room (its column puts no spacing around it). A page centres its
// content without `taken`, so nothing above a notice moves.
Item {
    id: room

    property bool shown: false
    // Between what stands above and the notice, once open.
    property real gap: 0
    // What the room adds to the column now: nothing while it is hidden.
    readonly property real taken: visible ? implicitHeight : 0
    default property alias notice: holder.data

    // 0 closed .. 1 open.
    property real openness: shown ? 1 : 0

    Behavior on openness {
        NumberAnimation {
            duration: 180
            easing.type: Easing.OutCubic
        }
    }

    Layout.fillWidth: true
    implicitHeight: Math.round(openness * (gap + holder.implicitHeight))
    // Only while it opens or closes, so a focus ring round the notice shows.
    clip: openness < 1

    // Held at the room's bottom edge, so it slides down into view.
    Item {
        id: holder

        width: parent.width
        implicitHeight: childrenRect.height
        height: implicitHeight
        y: room.height - height
        visible: room.openness > 0
        opacity: room.openness
    }
}
