pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Velquin

// The popup card of a menu button: 208 wide, one row per item (roles
// iconName, label, destructive) plus 10, a surface box with the md shadow. It comes in
// over 130 ms from the side it opens towards, each time it is shown, with
// the keyboard on its first row. Where it stands is the owner's business;
// the card reports a picked row or a request to close.
FocusScope {
    id: card

    required property var model
    property int rowHeight: 44
    property bool opensDown: true
    signal picked(int index)
    signal dismissed()

    width: 208
    height: rows.count * rowHeight + 10
    opacity: 0
    Accessible.role: Accessible.PopupMenu
    Keys.onEscapePressed: card.dismissed()
    onVisibleChanged: if (visible) rows.itemAt(0)?.forceActiveFocus()

    transform: Translate {
        id: entrance
        y: card.opensDown ? -6 : 6
    }

    ParallelAnimation {
        running: card.visible
        NumberAnimation {
            target: card
            property: "opacity"
            from: 0
            to: 1
            duration: 130
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: entrance
            property: "y"
            from: card.opensDown ? -6 : 6
            to: 0
            duration: 130
            easing.type: Easing.OutCubic
        }
    }

    Shadow {
        box: frame
        preset: Shadow.Preset.Md
        radius: 10
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        color: Theme.scheme.surface
        border.width: 1
        border.color: Theme.scheme.border
    }

    Column {
        y: 5
        width: parent.width

        Repeater {
            id: rows
            model: card.model

            // Menu items underneath, because Qt 6.4's controls put their own
            // role over Accessible's when a screen reader starts.
            delegate: T.MenuItem {
                id: row

                required property int index
                required property string iconName
                required property string label
                required property bool destructive
                readonly property color tint: destructive ? Theme.scheme.danger
                                                          : Theme.scheme.textSecondary

                width: card.width
                height: card.rowHeight
                focus: index === 0
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                text: label
                Accessible.name: label
                Accessible.onPressAction: card.picked(index)
                Keys.onReturnPressed: card.picked(index)
                Keys.onEnterPressed: card.picked(index)
                Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
                Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
                onClicked: card.picked(index)

                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 5
                    anchors.rightMargin: 5
                    radius: 6
                    color: Theme.scheme.bgSubtle
                    visible: row.hovered || row.pressed || row.visualFocus
                }

                contentItem: Row {
                    leftPadding: 14
                    spacing: 12

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        name: row.iconName
                        color: row.tint
                    }
                    VelquinLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.label
                        color: row.destructive ? Theme.scheme.danger : Theme.scheme.text
                        font.pixelSize: 14
                        lineHeightMode: Text.ProportionalHeight
                        lineHeight: 1
                    }
                }
            }
        }
    }
}
