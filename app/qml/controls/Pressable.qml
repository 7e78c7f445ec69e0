import QtQuick
import QtQuick.Templates as T

// The base of the app's own pressable items. Tab reaches it; Enter, Return
// and Space press it; a screen reader's press does what a click does (the
// stock controls of Qt 6.4 ignore that action). Subclasses draw the focus
// ring from visualFocus.
T.AbstractButton {
    id: control

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()
}
