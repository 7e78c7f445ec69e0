import QtQuick
import Velquin

// The base of the app's own tabs: a screen reader hears a page tab, selected
// while `current`. The owner decides which tab is current; a press only
// asks, so the tab never checks itself. Tab reaches it; Enter, Return and
// Space press it, and so does a screen reader's press or toggle. Qt 6.4
// takes a control's role from its type alone, hence a button of the tab kind.
RoleButton {
    property bool current: false

    kind: RoleButton.PageTab

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    checkable: false
    autoExclusive: false
    Accessible.name: text
    Accessible.selected: current
    Accessible.onPressAction: if (enabled) clicked()
    Accessible.onToggleAction: if (enabled) clicked()

    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
}
