import QtQuick
import Velquin
import Velquin.Controls

// Smart select as one tappable card: the latency icon on the brand
// gradient, the title with its badge, the subtitle, and a check while smart
// select is on (then the border is the accent). A screen reader hears one
// choice among it and the nodes, checked while smart select is on.
RoleButton {
    id: card

    kind: RoleButton.RadioButton

    required property ViewProviders app
    required property bool on

    focusPolicy: Qt.StrongFocus
    checkable: false
    checked: on
    implicitHeight: 76
    Accessible.name: app.text.smartSelect + ", " + app.text.pick("推荐", "Recommended")
    Accessible.description: subtitle.text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: app.nodes.chooseSmart()

    Item {
        anchors.fill: parent
        z: -1
        Shadow {
            box: face
        }

        Rectangle {
            id: face

            anchors.fill: parent
            radius: 14
            color: card.hovered ? Theme.scheme.bgSubtle : Theme.scheme.surface
            border.width: card.visualFocus ? 2 : 1.5
            border.color: card.on || card.visualFocus ? Theme.scheme.accent : Theme.scheme.accentSoft
        }
    }

    Item {
        anchors.fill: parent

        Rectangle {
            id: iconTile

            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 12
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "#B96A3D"
                }
                GradientStop {
                    position: 1
                    color: "#7E4426"
                }
            }

            // The latency icon, as the connect page shows it for smart select.
            Icon {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: "activity"
                color: "white"
            }
        }

        Column {
            anchors.left: iconTile.right
            anchors.leftMargin: 14
            anchors.right: check.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Row {
                spacing: 8

                Text {
                    text: card.app.text.smartSelect
                    color: Theme.scheme.text
                    font.family: "Velquin Manrope"
                    font.weight: Font.Bold
                    font.pixelSize: 15
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 14
                    height: badge.implicitHeight + 4
                    radius: height / 2
                    color: Theme.scheme.accentSoft
                    border.width: 1
                    border.color: Theme.scheme.accentBorder

                    Text {
                        id: badge

                        anchors.centerIn: parent
                        text: card.app.text.pick("推荐", "Recommended")
                        color: Theme.scheme.accent
                        font.family: "Velquin Manrope"
                        font.weight: Font.Bold
                        font.pixelSize: 11
                    }
                }
            }

            Text {
                id: subtitle

                width: parent.width
                text: card.app.text.pick("根据当前网络环境,自动选择最优节点",
                                         "Picks the best node for your network")
                elide: Text.ElideRight
                color: Theme.scheme.textMuted
                font.family: "Velquin Manrope"
                font.weight: Font.Medium
                font.pixelSize: 12
            }
        }

        LineIcon {
            id: check

            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: card.on
            width: card.on ? implicitWidth : 0
            name: "check"
            size: 20
            color: Theme.scheme.accent
        }
    }
}
