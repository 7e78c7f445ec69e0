import QtQuick
import Velquin

// A column of rows in a surface box with corner radius 14, a hairline
// outline and the sm shadow. Each row draws the divider above it and keeps
// its highlight inside the rounded corners itself.
Item {
    id: card

    default property alias rows: column.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Shadow {
        box: frame
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: Theme.scheme.surface
    }

    Column {
        id: column
        width: card.width
    }

    // The outline on top, so that no row's highlight covers it.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Theme.scheme.border
    }
}
