import QtQuick
import Velquin
import Velquin.Controls

// A node as a bordered card of the grid: flag, name and English name, then
// the star that keeps it among the favourites, latency over signal bars and
// a check when selected. A node out of
// service reads "Unavailable" at 55 % and cannot be chosen. A screen
// reader hears one choice among the nodes and smart select, checked while
// selected.
RoleButton {
    id: tile

    kind: RoleButton.RadioButton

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

    enabled: !isDown
    opacity: isDown ? 0.55 : 1
    focusPolicy: Qt.StrongFocus
    checkable: false
    checked: selected
    implicitHeight: 84
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
    onClicked: app.nodes.chooseNode(index)

    // The card sits 6 inside its cell: the grid's gap.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 6
        z: -1
        radius: 14
        color: tile.selected ? Theme.scheme.accentSoft
                             : tile.hovered ? Theme.scheme.bgSubtle : Theme.scheme.surface
        border.width: tile.visualFocus ? 2 : 1
        border.color: tile.visualFocus ? Theme.scheme.accent
                                       : tile.selected ? Theme.scheme.accentBorder
                                                       : Theme.scheme.border
    }

    Item {
        anchors.fill: parent
        anchors.margins: 6

        CountryCode {
            id: flagBadge

            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            region: tile.region
            flag: tile.flag
            highlighted: tile.selected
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
                text: tile.name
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
                text: tile.subtitle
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

            StarToggle {
                anchors.verticalCenter: parent.verticalCenter
                on: tile.favourite
                Accessible.name: tile.app.text.pick("收藏 " + tile.name, "Favourite " + tile.name)
                onSwitched: on => tile.app.nodes.setFavourite(tile.index, on)
            }

            Text {
                visible: tile.isDown
                anchors.verticalCenter: parent.verticalCenter
                text: tile.app.text.pick("不可用", "Unavailable")
                color: Theme.scheme.danger
                font.family: "Velquin Manrope"
                font.weight: Font.DemiBold
                font.pixelSize: 12
            }

            Column {
                visible: !tile.isDown
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    anchors.right: parent.right
                    text: tile.pingLabel
                    // No lit bar: the latency is not known.
                    color: tile.bars > 0 ? Theme.scheme.textSecondary : Theme.scheme.textMuted
                    font.family: "Velquin Mono"
                    font.pixelSize: 12
                }

                SignalBars {
                    anchors.right: parent.right
                    lit: tile.bars
                }
            }

            LineIcon {
                visible: tile.selected
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 18
                color: Theme.scheme.accent
            }
        }
    }
}
