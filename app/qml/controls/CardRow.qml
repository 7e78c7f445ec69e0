import QtQuick
import QtQuick.Templates as T
import Velquin

// What every row of a ListCard shares: full width, a 1 px divider above it
// unless it is the first, and, when it can be pressed, a highlight that
// follows the card's rounded corners. A row that cannot be pressed takes no
// focus and shows nothing on a press. Screen readers hear a list item, one
// that can be pressed when it is tappable: Qt 6.4's controls put their own
// role over Accessible's when a screen reader starts.
T.ItemDelegate {
    id: row

    property bool tappable: false
    readonly property bool first: y <= 0
    readonly property bool last: !parent || y + height >= parent.height

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: tappable
    Accessible.onPressAction: if (tappable) clicked()
    Keys.onReturnPressed: if (tappable) clicked()
    Keys.onEnterPressed: if (tappable) clicked()

    background: Item {
        clip: true

        // Rounded like the card where the row meets its edge, square inside.
        Rectangle {
            y: row.first ? 0 : -14
            width: parent.width
            height: parent.height + (row.first ? 0 : 14) + (row.last ? 0 : 14)
            radius: 14
            color: Theme.scheme.text
            opacity: row.pressed ? 0.07 : row.hovered || row.visualFocus ? 0.035 : 0
            visible: row.tappable
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.scheme.border
            visible: !row.first
        }
    }
}
