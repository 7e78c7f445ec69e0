import QtQuick
import Velquin
import Velquin.Controls

// A node as a row of the list card: flag, name and English name, then the
// star that keeps it among the favourites, latency beside signal bars and a
// check when selected. Rows are parts of one card: the first rounds the top
// corners, the last the bottom ones and has no divider. A node out of
// service reads "Unavailable" at 55 % and cannot be chosen, yet its star
// still works: the star stands beside the row's button, not inside it, so
// the disabled row leaves it enabled. A screen reader hears one choice among
// the nodes and smart select, checked while selected, and the star as a
// check box of its own.
Item {
    id: cell

    required property ViewProviders app
    required property int index
    required property string region
    required property string name
    required property string subtitle
    required property string pingLabel
    required property int bars
    required property bool isDown
    required property bool selected
    required property string flag
    required property string accessibleName
    required property bool favourite
    // The number of rows of the card.
    required property int count

    readonly property bool first: index === 0
    readonly property bool last: index === count - 1

    implicitHeight: 68

    RoleButton {
        id: tile

        anchors.fill: parent
        kind: RoleButton.RadioButton
        enabled: !cell.isDown
        focusPolicy: Qt.StrongFocus
        checkable: false
        checked: cell.selected
        Accessible.name: cell.accessibleName
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
        onClicked: cell.app.nodes.chooseNode(cell.index)

        // The card's sides, with its rounded top or bottom on the first and last row.
        Item {
            anchors.fill: parent
            z: -1
            clip: true

            Rectangle {
                x: 0
                y: cell.first ? 0 : -14
                width: parent.width
                height: parent.height + (cell.first ? 0 : 14) + (cell.last ? 0 : 14)
                radius: 14
                color: Theme.scheme.surface
                border.width: 1
                border.color: Theme.scheme.border
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                anchors.topMargin: cell.first ? 1 : 0
                anchors.bottomMargin: cell.last ? 1 : 0
                radius: cell.first || cell.last ? 13 : 0
                visible: cell.selected || tile.hovered || tile.visualFocus
                color: cell.selected ? Theme.scheme.accentSoft : Theme.scheme.bgSubtle
                border.width: tile.visualFocus ? 2 : 0
                border.color: Theme.scheme.accent
            }

            Rectangle {
                visible: !cell.last
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 1
                anchors.rightMargin: 1
                height: 1
                color: Theme.scheme.border
            }
        }

        Item {
            id: face

            anchors.fill: parent
            opacity: cell.isDown ? 0.55 : 1

            CountryCode {
                id: flagBadge

                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                region: cell.region
                flag: cell.flag
                highlighted: cell.selected
            }

            Column {
                anchors.left: flagBadge.right
                anchors.leftMargin: 12
                anchors.right: trailing.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    width: parent.width
                    text: cell.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.scheme.text
                    font.family: "Velquin Manrope"
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                }

                Text {
                    width: parent.width
                    text: cell.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.scheme.textMuted
                    font.family: "Velquin Manrope"
                    font.weight: Font.Medium
                    font.pixelSize: 12
                }
            }

            Row {
                id: trailing

                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                // Room for the star, which lies over it from outside the button.
                Item {
                    id: starPlace

                    anchors.verticalCenter: parent.verticalCenter
                    width: star.width
                    height: star.height
                }

                Text {
                    visible: cell.isDown
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.app.text.pick("不可用", "Unavailable")
                    color: Theme.scheme.danger
                    font.family: "Velquin Manrope"
                    font.weight: Font.DemiBold
                    font.pixelSize: 12
                }

                Text {
                    visible: !cell.isDown
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.pingLabel
                    // No lit bar: the latency is not known.
                    color: cell.bars > 0 ? Theme.scheme.textSecondary : Theme.scheme.textMuted
                    font.family: "Velquin Mono"
                    font.pixelSize: 12
                }

                SignalBars {
                    visible: !cell.isDown
                    anchors.verticalCenter: parent.verticalCenter
                    lit: cell.bars
                }

                LineIcon {
                    visible: cell.selected
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 18
                    color: Theme.scheme.accent
                }
            }
        }
    }

    StarToggle {
        id: star

        x: face.x + trailing.x + starPlace.x
        y: face.y + trailing.y + starPlace.y
        on: cell.favourite
        Accessible.name: cell.app.text.pick("收藏 " + cell.name, "Favourite " + cell.name)
        onSwitched: on => cell.app.nodes.setFavourite(cell.index, on)
    }
}
