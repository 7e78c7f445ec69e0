import QtQuick
import QtQuick.Controls.Basic

// A scrolling column at most 560 wide, centred, with the page's margins.
Flickable {
    id: page

    default property alias items: column.data
    property int maxWidth: 560
    // For repeated rows, whose parent is not set yet when they are made.
    readonly property alias columnWidth: column.width

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: (page.width - width) / 2
        y: 24
        width: Math.min(page.maxWidth, page.width - 48)
        spacing: 12
    }
}
