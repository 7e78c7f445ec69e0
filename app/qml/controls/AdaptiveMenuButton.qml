pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velquin

// An icon button with a more-options glyph that opens a menu card of its
// items over everything else. With no items a press does nothing.
//
// The card: a row per item, icon and label, the destructive ones in the
// danger colour. It opens at the place the layout computes, in 130 ms from
// the edge next to the button. Choosing a row closes it, then runs the
// item's action; Esc or a press anywhere else closes it, and so does the
// button's disappearance. Up and Down move between the rows.
IconButton {
    id: button

    required property ViewProviders app
    default property list<AdaptiveMenuItem> items
    property menuPlacement placement

    glyph: "ellipsis-vertical"
    text: app.text.pick("更多操作", "More actions")
    Accessible.role: Accessible.ButtonMenu

    onClicked: {
        if (items.length === 0)
            return;
        const at = mapToItem(null, 0, 0);
        placement = app.layout.placeMenu(Qt.rect(at.x, at.y, width, height),
                                         Qt.size(Window.width, Window.height), 0, 0,
                                         items.length);
        card.open();
    }
    onVisibleChanged: if (!visible) card.close()

    T.Popup {
        id: card

        parent: T.Overlay.overlay
        x: button.placement.x
        y: button.placement.y
        width: button.placement.width
        height: button.placement.height
        padding: 5
        modal: true
        dim: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        transformOrigin: button.placement.down ? Item.TopRight : Item.BottomRight

        onOpened: rows.itemAt(0)?.forceActiveFocus(Qt.TabFocusReason)

        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 130
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: 0.94
                to: 1
                duration: 130
                easing.type: Easing.OutCubic
            }
        }

        background: Rectangle {
            color: Theme.scheme.surface
            radius: 10
            border.width: 1
            border.color: Theme.scheme.border
        }

        Column {
            anchors.fill: parent
            Accessible.role: Accessible.PopupMenu
            Accessible.name: button.text

            Repeater {
                id: rows

                model: button.items

                delegate: Pressable {
                    id: row

                    required property AdaptiveMenuItem modelData

                    width: card.availableWidth
                    height: button.placement.rowHeight
                    text: modelData.label
                    Accessible.role: Accessible.MenuItem
                    onClicked: {
                        card.close();
                        row.modelData.triggered();
                    }
                    Keys.onUpPressed: row.nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onDownPressed: row.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

                    background: Rectangle {
                        radius: 6
                        color: row.down || row.hovered || row.visualFocus ? Theme.scheme.bgSubtle
                                                                           : "transparent"
                    }

                    contentItem: Row {
                        leftPadding: 10
                        spacing: 10

                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.icon
                            size: 18
                            color: row.modelData.destructive ? Theme.scheme.danger
                                                             : Theme.scheme.textSecondary
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.text
                            color: row.modelData.destructive ? Theme.scheme.danger
                                                             : Theme.scheme.text
                            font.family: "Manrope"
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
}
