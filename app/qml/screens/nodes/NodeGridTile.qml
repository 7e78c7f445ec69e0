import QtQuick
import Velquin
import Velquin.Controls

// A node as a bordered card of the grid: flag, name and English name, then
// the star that keeps it among the favourites, latency over signal bars and
// a check when selected. A node out of service reads "Unavailable" at 55 %
// and cannot be chosen, yet its star still works: the star stands beside the
// card's button, not inside it, so the disabled card leaves it enabled. A
// screen reader hears one choice among the nodes and smart select, checked
// while selected, and the star as a check box of its own.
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

    implicitHeight: 84

    RoleButton {
        id: tile

        anchors.fill: parent
        kind: RoleButton.RadioButton
        enabled: !cell.isDown
        opacity: cell.isDown ? 0.55 : 1
        focusPolicy: Qt.StrongFocus
        checkable: false
        checked: cell.selected
        Accessible.name: cell.accessibleName
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
        onClicked: cell.app.nodes.chooseNode(cell.index)

        // The card sits 6 inside its cell: the grid's gap.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            z: -1
            radius: 14
            color: cell.selected ? Theme.scheme.accentSoft
                                 : tile.hovered ? Theme.scheme.bgSubtle : Theme.scheme.surface
            border.width: tile.visualFocus ? 2 : 1
            border.color: tile.visualFocus ? Theme.scheme.accent
                                           : cell.selected ? Theme.scheme.accentBorder
                                                           : Theme.scheme.border
        }

        Item {
            id: face

            anchors.fill: parent
            anchors.margins: 6

            CountryCode {
                id: flagBadge

                anchors.left: parent.left
                anchors.leftMargin: 14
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
                    maximumLineCount: 1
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
                    maximumLineCount: 1
                    color: Theme.scheme.textMuted
                    font.family: "Velquin Manrope"
                    font.weight: Font.Medium
                    font.pixelSize: 12
                }
            }

            Row {
                id: trailing

                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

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

                Column {
                    visible: !cell.isDown
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Text {
                        anchors.right: parent.right
                        text: cell.pingLabel
                        // No lit bar: the latency is not known.
                        color: cell.bars > 0 ? Theme.scheme.textSecondary : Theme.scheme.textMuted
                        font.family: "Velquin Mono"
                        font.pixelSize: 12
                    }

                    SignalBars {
                        anchors.right: parent.right
                        lit: cell.bars
                    }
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
