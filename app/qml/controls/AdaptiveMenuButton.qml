pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velquin

// An icon button with a more-options glyph that opens the menu card of its
// items over everything else, where the layout places it. With no items a
// press does nothing. Choosing a row closes the card, then runs the item's
// action; Esc or a press anywhere else closes it, and so does the button's
// disappearance.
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
                                         Qt.size(Window.width, Window.height), items.length);
        popup.open();
    }
    onVisibleChanged: if (!visible) popup.close()

    T.Popup {
        id: popup

        parent: T.Overlay.overlay
        x: button.placement.x
        y: button.placement.y
        width: button.placement.width
        height: button.placement.height
        padding: 0
        modal: true
        dim: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

        MenuCard {
            focus: true
            rowHeight: button.placement.rowHeight
            opensDown: button.placement.down
            model: button.items
            onDismissed: popup.close()
            onPicked: index => {
                popup.close();
                button.items[index].triggered();
            }
        }
    }
}
