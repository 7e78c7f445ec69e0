import QtQuick
import QtQuick.Controls.Basic
import Velquin
import Velquin.Controls

// A 44-pixel square that runs the page's refresh; while one runs it shows
// a spinner and ignores presses.
AbstractButton {
    id: button

    required property ViewProviders app

    readonly property bool busy: app.nodes.refreshing

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: busy ? app.text.pick("正在刷新", "Refreshing") : app.text.pick("刷新", "Refresh")
    Accessible.onPressAction: if (!busy) clicked()
    Keys.onReturnPressed: if (!busy) clicked()
    Keys.onEnterPressed: if (!busy) clicked()
    onClicked: if (!busy) app.nodes.refresh()

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: 10
        color: button.hovered ? Theme.scheme.border : Theme.scheme.bgSubtle
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.scheme.accent
    }

    Item {
        anchors.fill: parent

        Spinner {
            anchors.centerIn: parent
            visible: button.busy
            size: 18
        }

        LineIcon {
            anchors.centerIn: parent
            visible: !button.busy
            name: "refresh"
            size: 18
            color: Theme.scheme.textSecondary
        }
    }
}
