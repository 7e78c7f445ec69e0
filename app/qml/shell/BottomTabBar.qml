pragma ComponentBehavior: Bound

import QtQuick
import Velquin
import Velquin.Controls

// The mobile tab bar: four equal cells, an icon of 22 over its label; the
// current tab in the accent colour with a bold label.
Rectangle {
    id: bar

    required property ViewProviders app

    implicitHeight: 64
    color: Theme.scheme.surface
    Accessible.role: Accessible.PageTabList
    Accessible.name: app.text.pick("标签", "Tabs")

    Rectangle {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.scheme.border
    }

    Row {
        anchors.fill: parent

        Repeater {
            id: cells

            model: bar.app.nav.tabs

            delegate: PressableTab {
                id: cell

                required property int index
                required property string label
                required property string iconName
                required property bool selected

                objectName: "tab-" + index
                width: bar.width / cells.count
                height: bar.height
                text: label
                current: selected
                onClicked: bar.app.nav.goToTab(index)

                background: Rectangle {
                    color: "transparent"
                    border.width: cell.visualFocus ? 2 : 0
                    border.color: Theme.scheme.focusRing
                }

                contentItem: Column {
                    topPadding: 10
                    spacing: 4

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: cell.iconName
                        width: 22
                        height: width
                        color: cell.selected ? Theme.scheme.accent : Theme.scheme.textMuted
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.label
                        color: cell.selected ? Theme.scheme.accent : Theme.scheme.textMuted
                        font.family: "Velquin Manrope"
                        font.pixelSize: 11
                        font.weight: cell.selected ? Font.Bold : Font.Medium
                    }
                }
            }
        }
    }
}
